#pragma once

// Small helpers shared by the history and time sheet tests: a history line
// from its texts and as the file holds it, a whole history read back from
// bytes, and the run list of lines held in memory.

#include "historyline.h"
#include "historyreader.h"
#include "runlist.h"

#include <QByteArray>
#include <QList>
#include <QTest>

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
};

// What a reader hands on when `bytes` are fed to it in pieces of `piece`
// bytes (0: all at once).
inline ReadBack readBytes(const QByteArray &bytes, int piece = 0)
{
    ReadBack r;
    HistoryReader reader(
        [&r](const HistoryLine &line, std::uint64_t number) {
            r.lines.push_back(line);
            r.lineNumbers.append(number);
        },
        [&r](std::uint64_t number, LineDamage damage) {
            r.damaged.append(number);
            r.reasons.append(static_cast<int>(damage));
        });
    const int step = piece > 0 ? piece : qMax<int>(1, static_cast<int>(bytes.size()));
    for (int i = 0; i < bytes.size(); i += step)
        reader.feed(
            std::string_view(bytes.constData() + i,
                             static_cast<std::size_t>(qMin<qsizetype>(step, bytes.size() - i))));
    reader.finish();
    r.torn = reader.tornLastLine();
    return r;
}

inline QByteArray bomAndHeader()
{
    return QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(historyHeader());
}

inline std::string encodeHistoryLine(const HistoryLine &line)
{
    std::string out;
    appendHistoryLine(out, line);
    return out;
}

inline QByteArray encoded(const HistoryLine &line)
{
    return QByteArray::fromStdString(encodeHistoryLine(line));
}

// The run list of `lines`, numbered 2, 3, … as one-line records after the
// header.
inline RunList runListOf(const std::vector<HistoryLine> &lines)
{
    RunListBuilder builder;
    std::uint64_t number = 1;
    for (const HistoryLine &l : lines)
        builder.add(l, ++number);
    return builder.finish();
}
