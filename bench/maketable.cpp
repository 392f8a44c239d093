// Writes the benchmark's table of N projects as FOLDER/gridsave.txt, for the
// start-up and idle benchmarks: bench_maketable N FOLDER

#include "benchtable.h"
#include "tablefile.h"
#include "taktomaterror.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s N FOLDER\n", argv[0]);
        return 2;
    }
    const auto n = static_cast<std::int32_t>(std::atol(argv[1]));
    try {
        datensichern(makeBenchTable(n), n, std::string(argv[2]) + "/gridsave.txt");
    } catch (const TaktomatError &e) {
        std::fprintf(stderr, "%s\n", e.message().c_str());
        return 1;
    }
    return 0;
}
