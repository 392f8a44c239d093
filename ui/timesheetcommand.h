#pragma once

#include "commandline.h"

// The program's command-line side: the time sheet "taktomat --zeitnachweis
// [JJJJ-MM | VON BIS] [--projekt NAME] [--csv | --html]", "--help",
// "--version" and the usage message for a command line readCommandLine
// refused. It runs on Qt Core alone, so it needs no display, opens no window
// and takes no one-instance lock.

// Runs a command line whose action is not Window (main() starts the window
// itself). `argc` and `argv` are main()'s, for the QCoreApplication.
// Exit status: 0 done, 1 the history or the page could not be read or
// written, 2 a usage error or a --projekt name no project of the range has
// had (German message on standard error).
int runCommandLine(const CommandLine &commandLine, int argc, char *argv[]);
