#pragma once

#include "taktomaterror.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The behaviour keeps its texts as Windows-1252 bytes (the "ö" of "löschen"
// is the byte F6); Qt works in Unicode. These two conversions are the only
// place where the window crosses between them.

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
