#pragma once

#include <string>

// What the default error report shows: the box's text and its caption.

// The message with a full stop appended when its last character has a code
// above that of "." ("File not found" -> "File not found.", "I/O error 5." stays).
std::string errorReportText(const std::string &message);

// The application title: the program file's name without its folder, cut
// before its first ".", every character after the first in lower case
// ("/opt/TAKTOMAT.bin" -> "Taktomat").
std::string applicationTitle(const std::string &programPath);
