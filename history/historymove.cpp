#include "historymove.h"

#include "atomicfile.h"
#include "historyconversion.h"
#include "regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "fileerror.h"

void moveHistory(const std::string &from, const std::string &to, OldHistory old,
                 const std::function<void(MoveStep)> &afterStep)
{
    const auto step = [&afterStep](MoveStep s) {
        if (afterStep)
            afterStep(s);
    };
    if (!pathExists(from))
        return;
    if (!pathExists(to)) {
        const FileDescriptor file = openRegularFile(from, O_RDONLY);
        if (!file.isOpen())
            throwFileError(errno, from);
        AtomicFile::write(to, [&](std::string &piece) {
            char buffer[65536];
            for (;;) {
                const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    throwFileError(errno, from);
                piece.append(buffer, static_cast<std::size_t>(got));
                return got > 0;
            }
        });
        step(MoveStep::Copied);
    }
    if (old == OldHistory::KeepAsBackup)
        renameFile(from, freeBackupName(from));
    else
        removeFile(from);
    step(MoveStep::OldGone);
}
