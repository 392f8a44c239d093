#include "runjournal.h"

#include "numbertext.h"

#include <cstdio>
#include <vector>

namespace
{

const char versionLine[] = "Taktomat-Lauf 1";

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
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

std::string toHex(const std::string &bytes)
{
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

const char *const keys[] = {"zeile",  "name",       "arbeitseinheit", "summenrundung",
                            "bisher", "minzaehler", "start",          "letzter"};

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
                                  std::to_string(run.lastTick)};
    std::string body = std::string(versionLine) + "\n";
    for (int i = 0; i < 8; ++i)
        body += std::string(keys[i]) + "=" + values[i] + "\n";
    return body + "pruefsumme=" + hex32(checksum(body)) + "\n";
}

std::optional<TimingRun> parseRunJournal(const std::string &bytes)
{
    if (bytes.size() > 4096)
        return std::nullopt;
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        const std::size_t end = bytes.find('\n', begin);
        if (end == std::string::npos)
            return std::nullopt; // every line ends in a line feed
        lines.push_back(bytes.substr(begin, end - begin));
        begin = end + 1;
    }
    if (lines.size() != 10 || lines[0] != versionLine)
        return std::nullopt;

    const std::string sumLine = lines[9];
    const std::string body = bytes.substr(0, bytes.size() - sumLine.size() - 1);
    if (sumLine != "pruefsumme=" + hex32(checksum(body)))
        return std::nullopt;

    std::string values[8];
    for (int i = 0; i < 8; ++i) {
        const std::string prefix = std::string(keys[i]) + "=";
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
    if (!row || !name || !takt || !sum || !bisher || !zaehler || !start || !last)
        return std::nullopt;
    TimingRun run;
    run.row = *row;
    run.name = *name;
    run.TaktRund = *takt;
    run.SumRund = *sum;
    run.bisher = *bisher;
    run.minzaehler = *zaehler;
    run.startTime = *start;
    run.lastTick = *last;
    return run;
}
