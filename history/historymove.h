#pragma once

#include <functional>
#include <string>

// Moves the history between the working folder and a shared folder so that a
// kill at any moment leaves every line exactly once in the file that counts:
// the file at `from` until the copy stands complete at `to`, the file at
// `to` from then on. The copy goes through a temporary file in the folder of
// `to`, flushed and renamed there (AtomicFile), so `to` either does not exist
// or holds every line. Then the old file goes: into the shared folder,
// `from` is kept in the working folder as "taktomat-verlauf.csv.bak" (the
// first free name, historyconversion.h); back out of it, `from` is removed,
// so nothing but the machine's own file is ever written into the shared
// folder.
//
// Run again after a kill, it finishes what is left: a `to` that exists is
// complete, and only the old file's step remains. Nothing at `from` and
// nothing at `to`: nothing to move. TaktomatError when a step fails; the
// file that counts is then still whole.

enum class OldHistory { KeepAsBackup, Remove };

enum class MoveStep { Copied, OldGone };

void moveHistory(const std::string &from, const std::string &to, OldHistory old,
                 const std::function<void(MoveStep)> &afterStep = {});
