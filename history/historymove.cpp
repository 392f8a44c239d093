/*
 * Copies the history to `to` through AtomicFile when it is not there yet, then renames or removes
 * `from`, calling `afterStep` after each step.
 */
#include "historymove.h"

#include "atomicfile.h"
#include "fileerror.h"
#include "historyconversion.h"
#include "regularfile.h"

#include <cerrno>
#include <fcntl.h>

void moveHistory(const std::string &from, const std::string &to, OldHistory old,
                 const std::function<void(MoveStep)> &afterStep)
{
    const auto step = [&afterStep](MoveStep s) {
        if (afterStep)
            afterStep(s);
    };
    // No `from` means the move is already done or there is nothing to move.
    if (!pathExists(from))
        return;
    // A `to` that exists is complete from an earlier run cut off, so copying is skipped.
    if (!pathExists(to)) {
        const FileDescriptor file = openRegularFile(from, O_RDONLY);
        if (!file.isOpen())
            throwFileError(errno, from);
        AtomicFile::write(to,
                          [&](std::string &piece) { return readPiece(file.get(), piece, from); });
        step(MoveStep::Copied);
    }
    // The backup gets the first free name.
    if (old == OldHistory::KeepAsBackup)
        renameFile(from, freeBackupName(from));
    else
        removeFile(from);
    step(MoveStep::OldGone);
}
