#pragma once

#include <cstdint>
#include <string>

// One project as the program handles it while timing, creating or changing it.
// The field order is not the table's column order: each field's column is
// the one of its name in `Column` (projecttable.h).
struct projekt {
    std::string PName;         // project name
    std::int32_t PMinuten = 0; // minutes booked so far
    std::int32_t TaktRund = 0; // work unit in minutes
    std::int32_t SumRund = 0;  // sum-rounding step in minutes
    std::int32_t PNr = 0;      // the project's table row, also its number
};
