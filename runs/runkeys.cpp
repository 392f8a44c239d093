#include "runkeys.h"

#include "historyreader.h"

RunKey runKeyOf(const LocalDateTime &begin, std::int32_t row)
{
    return RunKey{begin.minuteNumber(), row};
}

RunKey runKeyOf(const HistoryLine &line)
{
    return runKeyOf(line.begin, line.row);
}

RunKeySet readRunKeys(const std::string &path)
{
    RunKeySet keys;
    readHistory(path, [&keys](const HistoryLine &line, std::uint64_t) {
        if (isRunKind(line.kind))
            keys.insert(runKeyOf(line));
    });
    return keys;
}

bool historyHasRun(const std::string &path, const LocalDateTime &begin, std::int32_t row)
{
    const RunKey wanted = runKeyOf(begin, row);
    bool found = false;
    HistoryReader reader(
        [&](const HistoryLine &line, std::uint64_t) {
            if (isRunKind(line.kind) && runKeyOf(line) == wanted)
                found = true;
        },
        {});
    // Only lines that can hold a run begun at that minute need decoding.
    reader.setWindow(wanted.beginMinute, wanted.beginMinute);
    readHistoryFile(path, reader);
    return found;
}
