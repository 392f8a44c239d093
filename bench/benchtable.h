#pragma once

#include "projecttable.h"

#include <cstdint>
#include <random>
#include <string>

// A table of n projects with names of 10 to 40 bytes, the same on every run:
// letters, digits, blanks and a few Windows-1252 letters (ä ö ü ß), as real
// project names have them. Work units of 1 to 15 minutes, sum-rounding steps
// of 15 to 60, up to 99,999 booked minutes.
inline ProjectTable makeBenchTable(std::int32_t n)
{
    static const std::string alphabet = "abcdefghijklmnopqrstuvwxyz"
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789  -"
                                        "\xE4\xF6\xFC\xDF";
    std::mt19937 random(20260214u);
    ProjectTable table;
    for (std::int32_t r = 1; r <= n; ++r) {
        std::string name(10 + random() % 31, ' ');
        for (auto &c : name)
            c = alphabet[random() % alphabet.size()];
        table.setCell(Column::PNr, r, std::to_string(r));
        table.setCell(Column::PName, r, name);
        table.setCell(Column::TaktRund, r, std::to_string(1 + random() % 15));
        table.setCell(Column::SumRund, r, std::to_string(15 * (1 + random() % 4)));
        table.setCell(Column::PMinuten, r, std::to_string(random() % 100000));
    }
    return table;
}
