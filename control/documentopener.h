#pragma once

#include <string>

// Hands a document to the program the system associates with it (the help
// page to the browser, the report to the text editor) without waiting for it
// to close. The path is passed as a path, never through a shell.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    // False when the opener could not be started or reported a failure, so
    // the user can be told where the file is and open it by hand.
    virtual bool open(const std::string &path) = 0;
};
