#pragma once

#include "taktomaterror.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The behaviour keeps its texts as Windows-1252 bytes (the "ö" of "löschen"
// is the byte F6); Qt works in Unicode. These conversions are where the
// window crosses between them; they go through the history's conversion
// (textcodec.h), so the window and the files share one table of the code
// page, its five unassigned bytes included.

QString fromCp1252(const std::string &bytes);
QStringList fromCp1252(const std::vector<std::string> &texts);

// A character that Windows-1252 cannot hold becomes "?" (one byte), so a
// text never grows in bytes beyond its number of characters.
std::string toCp1252(const QString &text);

// A message whose path part (PathSpan) holds the file system's bytes: that
// part is decoded as Qt decodes file names, the rest as Windows-1252, so the
// message shows the path as the file manager does. A span that does not fit
// the text is ignored.
QString fromCp1252(const std::string &text, PathSpan path);
