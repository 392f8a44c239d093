#pragma once

#include <string>

// Hands a document to the program the system associates with it (the help
// page to the browser, the report to the text editor) without waiting for it.
// The path is passed as a path, never through a shell. The outcome is not
// reported: a missing page or editor is the system's business.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    virtual void open(const std::string &path) = 0;
};
