#pragma once

#include <string>
#include <string_view>

// Project names are Windows-1252 bytes in the table and UTF-8 in the history
// and the time sheet. These conversions are the program's one table of the
// code page: the history's crossing, and the window's (ui/cp1252.h wraps them
// for Qt's strings).
// The five bytes Windows-1252 leaves unassigned (81, 8D, 8F, 90, 9D) map to
// the control characters of the same number, so every name goes there and
// back unchanged.

std::string cp1252ToUtf8(std::string_view bytes);
// The same, appended to `out`.
void appendCp1252AsUtf8(std::string &out, std::string_view bytes);

// False for text that is not well-formed UTF-8 (overlong forms, surrogates,
// code points above U+10FFFF, cut-off sequences; `out` then holds nothing of
// use). A character Windows-1252 cannot hold becomes "?".
bool utf8ToCp1252(std::string_view text, std::string &out);

bool isValidUtf8(std::string_view text);
