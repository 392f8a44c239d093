#pragma once

#include "historyline.h"
#include "regularfile.h"

#include <cstddef>
#include <string>

// Appends lines to the run history: the file is opened with O_APPEND when
// the first bytes are due, lines go out whole in pieces of at least
// `pieceBytes` (one write each), and finish() writes the rest and flushes the
// file to disk. A file that does not end in CRLF ends in a line cut off by a
// crash: the first write starts with ";" and CRLF, so the new lines stand on
// their own and the cut-off one, its last field now empty, is skipped by
// every reader even when only its CRLF was missing. A new or empty file gets
// the byte-order mark and the header row first, in the same write.
//
// With onePiece, everything added goes out in one write at finish(); with a
// smaller piece, a table of any size meets the history without its lines
// held in memory, and a crash part way leaves whole lines and at most one
// cut off.
class HistoryAppender
{
public:
    static constexpr std::size_t onePiece = static_cast<std::size_t>(-1);

    HistoryAppender(std::string path, std::size_t pieceBytes);
    HistoryAppender(const HistoryAppender &) = delete;
    HistoryAppender &operator=(const HistoryAppender &) = delete;

    // Raise TaktomatError with a German message naming the file when the
    // lines cannot be stored.
    void add(const HistoryLine &line);
    void finish();

private:
    void open();
    void writeOut();
    [[noreturn]] void fail(int err) const;

    std::string path_;
    std::size_t pieceBytes_;
    std::string bytes_;
    FileDescriptor file_;
    bool created_ = false;
};
