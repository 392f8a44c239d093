// A process that does nothing but save the project table, for the test that
// kills it in the middle of a save (tst_killsave).
//
//     savelooper FOLDER FIRST
//
// Iteration i = FIRST, FIRST + 1, ... changes the table to looperTable(i),
// writes it to FOLDER/gridsave.txt with datensichern and, once the save has
// returned, writes "i\n" to standard output in one unbuffered write. A number
// on standard output therefore names a save that is complete on disk. Standard
// output carries "start\n" before the first iteration. It runs until killed.
//
// The test compiles this file as well, with SAVELOOPER_TABLE_ONLY defined, to
// get the same looperTable() without main().

#include "projecttable.h"
#include "tablefile.h"
#include "taktomaterror.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The table that iteration i saves. The row count, the names and their lengths
// and the booked minutes all change from one iteration to the next, and a big
// table spans several disk blocks, so a torn or mixed file cannot pass for a
// whole one. Names carry "#", "&" and the byte F6 as real names may.
ProjectTable looperTable(std::int64_t i, std::int32_t &panzahl)
{
    ProjectTable table;
    panzahl = static_cast<std::int32_t>(1 + (i * 37) % 90);
    for (std::int32_t r = 1; r <= panzahl; ++r) {
        std::string name = "Lauf " + std::to_string(i) + " Zeile " + std::to_string(r) + " ";
        const std::size_t fill = static_cast<std::size_t>((i * 13 + r * 7) % 200);
        for (std::size_t k = 0; name.size() < 254 && k < fill; ++k)
            name += "ab#&\xF6 "[(k + static_cast<std::size_t>(i)) % 6];
        table.setCell(Column::PNr, r, std::to_string(r));
        table.setCell(Column::PName, r, name);
        table.setCell(Column::TaktRund, r, std::to_string(1 + (i + r) % 30));
        table.setCell(Column::SumRund, r, std::to_string(15 * (1 + r % 4)));
        table.setCell(Column::PMinuten, r, std::to_string(i * 60 + r));
    }
    return table;
}

#ifndef SAVELOOPER_TABLE_ONLY

namespace
{

void say(const std::string &line)
{
    // One write of a few bytes to a pipe is atomic: the reader sees whole lines.
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::exit(3);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: savelooper FOLDER FIRST\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/gridsave.txt";
    const std::int64_t first = std::strtoll(argv[2], nullptr, 10);

    say("start");
    for (std::int64_t i = first;; ++i) {
        std::int32_t panzahl = 0;
        const ProjectTable table = looperTable(i, panzahl);
        try {
            datensichern(table, panzahl, path);
        } catch (const TaktomatError &e) {
            std::fprintf(stderr, "savelooper: %s\n", e.what());
            return 1;
        }
        say(std::to_string(i));
    }
}

#endif
