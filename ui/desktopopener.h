#pragma once

#include "documentopener.h"

// Opens a document with the desktop's program for its type through
// "xdg-open": the help page in the browser, the report in the text editor.
// The path is the opener's one argument, never passed through a shell.
//
// The opener gets a short while to answer. One that cannot be started, or
// that ends with a failure (no program for the type, a missing file), makes
// open() return false. One still running after the wait counts as opened:
// some desktops run the editor in the opener's own process. It is left
// running and never ended by this program.
class DesktopOpener : public DocumentOpener
{
public:
    explicit DesktopOpener(int waitMs = 2000) : m_waitMs(waitMs) {}
    bool open(const std::string &path) override;

private:
    int m_waitMs;
};
