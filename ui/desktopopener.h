#pragma once

#include "documentopener.h"

// Opens a document with the desktop's program for its type (QDesktopServices):
// the help page in the browser, the report in the text editor. The path goes
// to the desktop as a file URL, never through a shell.
class DesktopOpener : public DocumentOpener
{
public:
    void open(const std::string &path) override;
};
