#pragma once

#include <stdexcept>
#include <string>

// The one error type of the program. It carries the message the user sees
// ("File not found", "'abc' is not a valid integer value", ...). Every event
// handler is run inside one guard that turns it into the error box; no other
// code catches it, so an error ends the running operation at the failing step.
class TaktomatError : public std::runtime_error
{
public:
    explicit TaktomatError(const std::string &message) : std::runtime_error(message) {}

    std::string message() const { return what(); }
};
