#pragma once

#include <cstdint>
#include <string>

// One project as the program handles it while timing, creating or changing it.
// The field order is not the table's column order: PNr is column 0, PName 1,
// TaktRund 2, SumRund 3, PMinuten 4.
struct projekt {
    std::string PName;         // project name (column 1)
    std::int32_t PMinuten = 0; // minutes booked so far (column 4)
    std::int32_t TaktRund = 0; // work unit in minutes (column 2)
    std::int32_t SumRund = 0;  // sum-rounding step in minutes (column 3)
    std::int32_t PNr = 0;      // the project's table row, also its number (column 0)
};
