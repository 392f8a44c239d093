/*
 * Builds the error box's text, ending it in a full stop where needed, and its caption from the
 * program path.
 */
#include "errorreport.h"

std::string errorReportText(const std::string &message)
{
    // Compared as unsigned, so a last byte of 128 or more also counts as above '.' and gets the
    // stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string applicationTitle(const std::string &programPath)
{
    const auto slash = programPath.find_last_of('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] >= 'A' && name[i] <= 'Z')
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }
    return name;
}
