#pragma once

#include <string>
#include <string_view>

// Project names (Windows-1252 bytes, as the table and the sheet's records
// hold them) as a German reader looks them up: in order, and by a name typed
// without care for case and accents.
//
// No locale and no collation library: the few hundred names of a sheet are
// ordered by the rules of a German index (DIN 5007, variant 1), which is all
// a list of clients needs.

// The name with case and accents taken off: letters as lower-case base letters
// ("Ö" and "ö" → "o", "É" → "e"), "ß" → "ss", "Æ" → "ae", "Œ" → "oe"; every
// other byte as it is. "Bäckerei Nord GmbH" → "backerei nord gmbh".
std::string foldedName(std::string_view cp1252);

// The order of the sheet: names compared by their folded form, a run of
// digits by its value ("Kunde 2" before "Kunde 10"), spaces and punctuation
// before digits and digits before letters; names equal so far ("Olwerk" and
// "Ölwerk", "Kunde 02" and "Kunde 2") by their bytes, so the order is total
// and the same on every machine.
bool germanNameLess(std::string_view a, std::string_view b);

// The name as a part of a file name: letters and digits of ASCII, German
// umlauts written out ("Ä" → "Ae", "ß" → "ss"), other accented letters as
// their base letters, everything else as one "-" between them; at most 60
// bytes. "Bäckerei; Nord (2)" → "Baeckerei-Nord-2"; "projekt" where no letter
// or digit is left.
std::string fileNamePart(std::string_view cp1252);
