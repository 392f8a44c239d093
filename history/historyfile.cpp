/*
 * Builds the German read and write messages for the history, and appends lines through a
 * HistoryAppender that is given the whole batch at once; a single line is wrapped in a vector of
 * one, so every append takes the same path.
 */
#include "historyfile.h"

#include "fileerror.h"
#include "historyappender.h"
#include "taktomaterror.h"

#include <string>

const char *const HistoryFile::fileName = "taktomat-verlauf.csv";

std::string historyWriteMessage(int err, const std::string &path)
{
    return "Der Verlauf " + path + " kann nicht geschrieben werden: " + fileErrorReason(err) + ".";
}

std::string historyReadMessage(int err, const std::string &path)
{
    return "Der Verlauf " + path + " kann nicht gelesen werden: " + fileErrorReason(err) + ".";
}

void HistoryFile::append(const HistoryLine &line) const
{
    append(std::vector<HistoryLine>{line});
}

void HistoryFile::append(const std::vector<HistoryLine> &lines) const
{
    HistoryAppender appender(path_, HistoryAppender::onePiece);
    for (const HistoryLine &line : lines)
        appender.add(line);
    appender.finish();
}
