#pragma once

#include <optional>
#include <string>

// What an operation of a timing run shows on the monitor panel GMonitor: the
// new text of each label it sets, none for a label it leaves as it is. The
// clock label Uhrzeit is not here: its text is the window's local time.
struct MonitorTexts {
    std::optional<std::string> LPName;
    std::optional<std::string> bisher;
    std::optional<std::string> Takte;
    std::optional<std::string> LSumRund;
    std::optional<std::string> ActTime;
    std::optional<std::string> SumTime;
};
