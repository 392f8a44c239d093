#pragma once

#include "historyline.h"

#include <string>

// The run history "taktomat-verlauf.csv", written only by appending. Each
// append goes to the file whole, in one write on a descriptor opened with
// O_APPEND, and is flushed to disk before append() returns, so a crash leaves
// at most the last line cut off. Earlier lines are never rewritten; see
// HistoryAppender for how a cut-off line is closed off and how a new file
// begins.
//
// It does not decide when a line is due (that is the save point's business)
// and does not read the history back (historyreader.h).
class HistoryFile
{
public:
    explicit HistoryFile(std::string path) : path_(std::move(path)) {}

    const std::string &path() const { return path_; }

    // Raises TaktomatError with a German message naming the file when the
    // line cannot be stored; the file then holds at most a cut-off line.
    void append(const HistoryLine &line) const;

    // Several lines in the one write.
    void append(const std::vector<HistoryLine> &lines) const;

    // The file name in the working folder, beside "gridsave.txt".
    static const char *const fileName;

private:
    std::string path_;
};

// "Der Verlauf /…/taktomat-verlauf.csv kann nicht geschrieben werden:
// Datenträger voll." (UTF-8), and the same for reading.
std::string historyWriteMessage(int err, const std::string &path);
std::string historyReadMessage(int err, const std::string &path);
