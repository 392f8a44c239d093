#pragma once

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
