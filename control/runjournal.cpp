/*
 * Turns a timing run into the journal text and back. runJournalBytes writes a version 2 text: the
 * version line, one key=value line per entry of keys in that order, and a checksum line over all
 * lines before it. parseRunJournal accepts either version, but needs the keys in the same order
 * and a matching checksum. It converts each value with the helpers above, and any value that fails
 * to convert means the whole text is no journal.
 */
#include "runjournal.h"

#include "numbertext.h"

#include <cstdio>
#include <vector>

namespace
{

// Version 1 held the run's eight values; version 2 adds its note, the
// minutes of its parts before an absence taken out, and an absence not yet
// answered. A journal of version 1 is still read: a run a crash left behind
// is booked by the program that starts next, whichever wrote it.
const char versionLine1[] = "Taktomat-Lauf 1";
const char versionLine2[] = "Taktomat-Lauf 2";

// FNV-1a, 32 bits: enough to tell a torn or edited file from a whole one.
std::uint32_t checksum(const std::string &bytes)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string hex32(std::uint32_t v)
{
    // Eight hex digits and the terminator. %08x pads, so a checksum of 0x1f is written "0000001f"
    // and the checksum line always has the same length.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

std::string toHex(const std::string &bytes)
{
    // Each byte becomes two lowercase digits, high half first: the byte 0xE4 gives "e4". A line
    // feed or '=' in a name or note therefore leaves no special character in its line.
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> fromHex(const std::string &text)
{
    // Only lowercase digits are accepted, as toHex writes them. An odd length, an uppercase digit
    // or any other character makes the value no hex. An empty text gives an empty string.
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[i + k];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                return std::nullopt;
            v = v * 16 + d;
        }
        out += static_cast<char>(v);
    }
    return out;
}

std::optional<std::int64_t> parseTime(const std::string &text)
{
    // At most 18 digits keep v * 10 + digit inside std::int64_t. No sign, blank or empty text is
    // accepted, so "007" reads as 7 but "+7" fails.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<std::int64_t> parseSigned(const std::string &text)
{
    // A single leading minus only: "-" alone or "--5" fails, because the rest must be digits.
    if (!text.empty() && text[0] == '-') {
        const auto v = parseTime(text.substr(1));
        return v ? std::optional<std::int64_t>(-*v) : std::nullopt;
    }
    return parseTime(text);
}

// A key's index is its value's index in runJournalBytes and parseRunJournal. The first eight are
// version 1's, so new keys can only go at the end.
const char *const keys[] = {"zeile",  "name",       "arbeitseinheit", "summenrundung",
                            "bisher", "minzaehler", "start",          "letzter",
                            "notiz",  "davor",      "abwesenheit"};
constexpr int keysOfVersion1 = 8;
constexpr int keysOfVersion2 = 11;

// An absence as one value: "beginn;ende;weg;geschlafen;zaehler;weg|da" with
// the moments and spans in milliseconds; empty for none.
std::string absenceText(const std::optional<Absence> &a)
{
    if (!a)
        return std::string();
    return std::to_string(a->beginMs) + ";" + std::to_string(a->endMs) + ";" +
           std::to_string(a->awayMs) + ";" + std::to_string(a->sleptMs) + ";" +
           intToStr(a->counterAtBegin) + ";" + (a->away ? "weg" : "da");
}

// False for a text that is no absence; `a` stays empty for an empty text.
bool parseAbsence(const std::string &text, std::optional<Absence> &a)
{
    if (text.empty())
        return true;
    // Starts with one empty part so that every ';' opens the next one: "1;2;3;4;5;da" gives six
    // parts. A trailing ';' gives a seventh, empty part, which fails the count.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ';')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 6 || (parts[5] != "weg" && parts[5] != "da"))
        return false;
    // The two moments may be negative; the two spans must not be.
    const auto begin = parseSigned(parts[0]);
    const auto end = parseSigned(parts[1]);
    const auto away = parseTime(parts[2]);
    const auto slept = parseTime(parts[3]);
    const auto counter = tryStrToInt(parts[4]);
    if (!begin || !end || !away || !slept || !counter)
        return false;
    a = Absence{*begin, *end, *away, *slept, *counter, parts[5] == "weg"};
    return true;
}

} // namespace

std::string runJournalBytes(const TimingRun &run)
{
    const std::string values[] = {intToStr(run.row),
                                  toHex(run.name),
                                  intToStr(run.TaktRund),
                                  intToStr(run.SumRund),
                                  intToStr(run.bisher),
                                  intToStr(run.minzaehler),
                                  std::to_string(run.startTime),
                                  std::to_string(run.lastTick),
                                  toHex(run.note),
                                  intToStr(run.countedBefore),
                                  absenceText(run.absence)};
    // The checksum covers the version line and every key line with its line feed, but not the
    // checksum line itself.
    std::string body = std::string(versionLine2) + "\n";
    for (int i = 0; i < keysOfVersion2; ++i)
        body += std::string(keys[i]) + "=" + values[i] + "\n";
    return body + "pruefsumme=" + hex32(checksum(body)) + "\n";
}

std::optional<TimingRun> parseRunJournal(const std::string &bytes)
{
    // A note of 500 characters takes up to 4000 hexadecimal digits.
    if (bytes.size() > 8192)
        return std::nullopt;
    // Splitting needs a line feed after every line, the checksum line included, so a file cut off
    // mid-line is refused.
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        const std::size_t end = bytes.find('\n', begin);
        if (end == std::string::npos)
            return std::nullopt; // every line ends in a line feed
        lines.push_back(bytes.substr(begin, end - begin));
        begin = end + 1;
    }
    if (lines.empty())
        return std::nullopt;
    // The version decides how many key lines follow. A version 2 text has 13 lines: the version
    // line, eleven keys and the checksum line.
    const int count = lines[0] == versionLine1   ? keysOfVersion1
                      : lines[0] == versionLine2 ? keysOfVersion2
                                                 : -1;
    if (count < 0 || lines.size() != static_cast<std::size_t>(count) + 2)
        return std::nullopt;

    const std::string sumLine = lines.back();
    // The body is everything before the checksum line: the total less that line and its line feed.
    const std::string body = bytes.substr(0, bytes.size() - sumLine.size() - 1);
    if (sumLine != "pruefsumme=" + hex32(checksum(body)))
        return std::nullopt;

    // Sized for version 2. For version 1 the note, the counted minutes and the absence stay empty,
    // and below they read as no note, 0 and no absence.
    std::string values[keysOfVersion2];
    for (int i = 0; i < count; ++i) {
        const std::string prefix = std::string(keys[i]) + "=";
        // The keys must come in the written order; a missing, renamed or reordered line refuses
        // the text.
        if (lines[i + 1].compare(0, prefix.size(), prefix) != 0)
            return std::nullopt;
        values[i] = lines[i + 1].substr(prefix.size());
    }

    const auto row = tryStrToInt(values[0]);
    const auto name = fromHex(values[1]);
    const auto takt = tryStrToInt(values[2]);
    const auto sum = tryStrToInt(values[3]);
    const auto bisher = tryStrToInt(values[4]);
    const auto zaehler = tryStrToInt(values[5]);
    const auto start = parseTime(values[6]);
    const auto last = parseTime(values[7]);
    const auto note = fromHex(values[8]);
    const auto before = count > 9 ? tryStrToInt(values[9]) : std::optional<std::int32_t>(0);
    std::optional<Absence> absence;
    if (!row || !name || !takt || !sum || !bisher || !zaehler || !start || !last || !note ||
        !before || !parseAbsence(values[10], absence))
        return std::nullopt;
    // The run is built only once every value has converted, so a half-read run is never returned.
    TimingRun run;
    run.row = *row;
    run.name = *name;
    run.TaktRund = *takt;
    run.SumRund = *sum;
    run.bisher = *bisher;
    run.minzaehler = *zaehler;
    run.startTime = *start;
    run.lastTick = *last;
    run.note = *note;
    run.countedBefore = *before;
    run.absence = absence;
    return run;
}
