#pragma once

// Small helpers shared by the history and time sheet tests: a history line
// from its texts, and a whole history read back from bytes.

#include "historyline.h"
#include "historyreader.h"

#include <QByteArray>
#include <QList>
#include <QTest>

#include <functional>
#include <thread>
#include <vector>

inline LocalDateTime at(const char *iso)
{
    LocalDateTime t;
    if (!parseIsoDateTime(iso, t))
        qFatal("bad test date %s", iso);
    return t;
}

// `name` in Windows-1252, as the table holds it.
inline HistoryLine historyLine(const char *begin, const char *end, HistoryKind kind,
                               std::int32_t row, const QByteArray &name, std::int32_t counted,
                               std::int32_t before, std::int32_t after, std::int32_t taktRund = 15,
                               std::int32_t sumRund = 60)
{
    HistoryLine l;
    l.begin = at(begin);
    l.end = at(end);
    l.kind = kind;
    l.row = row;
    l.name = name.toStdString();
    l.counted = counted;
    l.before = before;
    l.after = after;
    l.taktRund = taktRund;
    l.sumRund = sumRund;
    return l;
}

struct ReadBack {
    std::vector<HistoryLine> lines;
    QList<quint64> lineNumbers;
    QList<quint64> damaged;
    QList<int> reasons; // LineDamage as int
    bool torn = false;
    std::size_t peakHeld = 0;
    quint64 linesRead = 0;
    quint64 linesDamaged = 0;
    bool otherThread = false; // a handler ran on another thread than the caller's
};

// What a reader hands on when `read` gives it the history (bytes fed, or a
// file), after `prepare` (a window, a way of finding line ends) if given.
inline ReadBack readBack(const std::function<void(HistoryReader &)> &read,
                         const std::function<void(HistoryReader &)> &prepare = {})
{
    ReadBack r;
    const auto caller = std::this_thread::get_id();
    HistoryReader reader(
        [&r, caller](const HistoryLine &line, std::uint64_t number) {
            r.otherThread |= std::this_thread::get_id() != caller;
            r.lines.push_back(line);
            r.lineNumbers.append(number);
        },
        [&r, caller](std::uint64_t number, LineDamage damage) {
            r.otherThread |= std::this_thread::get_id() != caller;
            r.damaged.append(number);
            r.reasons.append(static_cast<int>(damage));
        });
    if (prepare)
        prepare(reader);
    read(reader);
    r.torn = reader.tornLastLine();
    r.peakHeld = reader.peakHeld();
    r.linesRead = reader.linesRead();
    r.linesDamaged = reader.linesDamaged();
    return r;
}

// Feeds `bytes` to a reader in pieces of `piece` bytes (0: all at once).
inline ReadBack readBytes(const QByteArray &bytes, int piece = 0,
                          const std::function<void(HistoryReader &)> &prepare = {})
{
    return readBack(
        [&bytes, piece](HistoryReader &reader) {
            const int step = piece > 0 ? piece : qMax<int>(1, static_cast<int>(bytes.size()));
            for (int i = 0; i < bytes.size(); i += step)
                reader.feed(std::string_view(
                    bytes.constData() + i,
                    static_cast<std::size_t>(qMin<qsizetype>(step, bytes.size() - i))));
            reader.finish();
        },
        prepare);
}

inline QByteArray bomAndHeader()
{
    return QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(historyHeader());
}

inline QByteArray encoded(const HistoryLine &line)
{
    return QByteArray::fromStdString(encodeHistoryLine(line));
}
