#pragma once

#include "historyline.h"
#include "historyorder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Brings a history that a spreadsheet saved back into this program's own
// form, once, before anything is appended to it; and moves a file that is no
// history at all out of the way. Lines in the own form are never appended to
// a file in another form: they would stand there in a form none of its other
// lines has.

// What the history file says of itself, read through.
struct HistoryFileCheck {
    bool exists = false;
    HistoryForm form;
    bool unreadable = false;   // no Taktomat history: never appended to
    bool namesColumns = false; // its header names the history's columns
    // Lines in the own form may be appended: the own form, in order.
    bool appendable = true;
    OutOfOrderLine outOfOrder; // a history sorted: never appended to
};
// TaktomatError when the file cannot be read. `onLine` gets every good line
// as the reader hands it on (readHistory's lines), for a caller that needs
// them as well.
HistoryFileCheck
checkHistoryFile(const std::string &path,
                 const std::function<void(const HistoryLine &, std::uint64_t)> &onLine = {});

// What tells whether the history is still the file last appended to: a
// spreadsheet that saves it writes a new file (another inode) or the old one
// anew (another size, another time of change), and heads it with its own
// header row. Compared before each append, so a file saved over meanwhile is
// judged again before a line goes into it.
struct HistoryFileState {
    bool exists = false;
    bool ownHeader = false; // its first line is the own header row, or it is empty
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const HistoryFileState &o) const;
};
// Nothing when the file cannot be looked at (the append then says why).
std::optional<HistoryFileState> historyFileState(const std::string &path);

// The first name of "taktomat-verlauf.csv.bak", "taktomat-verlauf.csv.1.bak",
// "taktomat-verlauf.csv.2.bak", … that nothing stands under: a file kept
// aside is never overwritten.
std::string freeBackupName(const std::string &path);

// The steps of a conversion, for the tests that stop it after each one as
// a kill would.
enum class ConversionStep {
    NewFileBegun,   // the first piece of the new file written to its temporary file
    NewFileFlushed, // the new file whole and on disk, not yet in place
    OldFileKept,    // the old file hard-linked to the backup name
    Replaced,       // the new file renamed over the old one, the folder flushed
};

struct ConversionResult {
    std::uint64_t linesKept = 0;
    std::uint64_t linesDamaged = 0; // left out; the backup holds them
    std::string backupPath;
};

// Writes every good line of the history at `path` anew in the own form (the
// byte-order mark and the header first) to a temporary file beside it,
// flushed to disk; hard-links the old file to freeBackupName(); renames the
// new one over it and flushes the folder (AtomicFile::replace). A kill at any
// step leaves the history whole, in its old or its new form, and the old
// bytes under one of the two names. A backup name that already holds the
// very same file (a conversion killed after that step) is taken again.
// TaktomatError (German, naming the history) on failure; the old file is
// then where it was. `afterStep` is for tests.
ConversionResult convertHistoryFile(const std::string &path,
                                    const std::function<void(ConversionStep)> &afterStep = {});

// Renames the file at `path` to freeBackupName() and flushes the folder.
// Returns the new name; TaktomatError (German) on failure.
std::string moveHistoryAside(const std::string &path);
