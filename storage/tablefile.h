#pragma once

#include <cstdint>
#include <string>

class ProjectTable;

// The table file "gridsave.txt": row count and column count (4 bytes each,
// little-endian), then for rows 1..panzahl and columns 0..ColCount-1 one
// record per cell: a length byte L, the L-1 bytes of the text, and "#".

// The exact bytes of the table file for this table and count.
std::string tableFileBytes(const ProjectTable &table, std::int32_t panzahl);

// datensichern: writes the table file at path through AtomicFile.
void datensichern(const ProjectTable &table, std::int32_t panzahl, const std::string &path);

// gridladen: fills an empty table from the table file at path. A file that
// holds more complete project rows than panzahl raises panzahl to that number,
// so the next save drops none of them; a file without a complete row leaves
// panzahl as it is, also at 0 or below. A column count above 255 becomes the
// number of columns that hold texts, at least 5. Row panzahl + 1 is emptied
// at the end. Raises TaktomatError ("File not found", "File access denied" -
// also for a pipe, a device or a folder in the file's place -,
// "Read beyond end of file", "I/O error %d", ...); an error of the file
// system carries its code (TaktomatError::systemError), so a table refused
// for access (isAccessRefused) is told from a damaged one. A table file that
// may not be written is refused too, as the program has always done.
void gridladen(ProjectTable &table, std::int32_t &panzahl, const std::string &path);

// gridladen from the file's bytes held in memory, with the same rules; the
// only error is "Read beyond end of file" for fewer than 8 bytes.
void gridladenBytes(ProjectTable &table, std::int32_t &panzahl, const std::string &bytes);
