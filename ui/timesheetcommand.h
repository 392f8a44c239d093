#pragma once

// The program's command-line side: "taktomat --zeitnachweis [JJJJ-MM | VON BIS]
// [--projekt NAME] [--csv | --html]", "--help" and "--version". It runs on Qt
// Core alone, so it needs no display, opens no window and takes no
// one-instance lock. Only a command line whose first argument is one of
// these three is handled here; every other goes to QApplication untouched,
// so Qt's own options (-platform, -session, ...) keep working.

bool isTimeSheetCommandLine(int argc, char *argv[]);

// Exit status: 0 done, 1 the history or the page could not be read or
// written, 2 a usage error or a --projekt name no project of the range has
// had (German message on standard error).
int runTimeSheetCommand(int argc, char *argv[]);
