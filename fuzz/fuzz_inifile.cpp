// The INI text of the settings file on arbitrary bytes. Beyond the sanitizers
// it checks the editing promises: an unchanged file gives back its own bytes,
// a written value is read back, writing it again changes nothing, and the
// lines that were not written survive. The billing file's use as well:
// sections told apart byte for byte, a name holding "]" written and renamed
// reads back.
#include "inifile.h"
#include "numbertext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The lines of a text, each with its line end.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

// Whether `after` is `before` with at most `maxInserted` lines added and at
// most `maxChanged` lines changed in place, every other line kept in order.
// Aligned with a small table: line i of `before` stands at i + k in `after`.
bool keepsLines(const std::vector<std::string> &before, const std::vector<std::string> &after,
                std::size_t maxInserted, std::size_t maxChanged)
{
    const std::size_t n = before.size();
    if (after.size() < n || after.size() - n > maxInserted)
        return false;
    const std::size_t inserted = after.size() - n;
    const std::size_t none = SIZE_MAX / 2;
    // changed[k]: fewest changed lines aligning before[0..i) with after[0..i+k).
    std::vector<std::size_t> changed(inserted + 1, none);
    changed[0] = 0;
    for (std::size_t k = 1; k <= inserted; ++k)
        changed[k] = changed[k - 1];
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::size_t> next(inserted + 1, none);
        for (std::size_t k = 0; k <= inserted; ++k) {
            if (changed[k] != none)
                next[k] = changed[k] + (before[i] != after[i + k] ? 1 : 0);
            if (k > 0)
                next[k] = std::min(next[k], next[k - 1]);
        }
        changed.swap(next);
    }
    return changed[inserted] <= maxChanged;
}

struct Key {
    const char *section;
    const char *key;
    const char *value;
};

const Key keys[] = {{"pos", "top", "-50"},
                    {"pos", "left", "1024"},
                    {"panzahl", "anz", "0"},
                    {"ontop", "checked", "1"}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    IniFile ini(text);
    if (ini.text() != text)
        std::abort();
    for (const auto &k : keys) {
        if (const auto v = ini.value(k.section, k.key))
            tryStrToInt(*v);
    }

    for (const auto &k : keys)
        ini.setValue(k.section, k.key, k.value);
    const std::string written = ini.text();
    const IniFile reread(written);
    for (const auto &k : keys) {
        if (reread.value(k.section, k.key) != std::string(k.value))
            std::abort();
    }
    IniFile twice(written);
    for (const auto &k : keys)
        twice.setValue(k.section, k.key, k.value);
    if (twice.text() != written)
        std::abort();

    // Every other line survives: at most three section lines and four key
    // lines are added, and at most the four values and the line end of a last
    // line without one are changed.
    if (!keepsLines(linesOf(text), linesOf(written), 7, 5))
        std::abort();

    IniFile billing(text, IniFile::SectionNames::Exact);
    const std::string project = "projekt B]ro (2)";
    billing.setValue(project, "stundensatz", "85,00");
    const IniFile billed(billing.text(), IniFile::SectionNames::Exact);
    const auto listed = billed.sections();
    if (billed.value(project, "stundensatz") != std::string("85,00") ||
        std::find(listed.begin(), listed.end(), project) == listed.end())
        std::abort();
    const std::string renamed = "projekt b]ro (2)";
    if (!billing.hasSection(renamed)) {
        if (!billing.renameSection(project, renamed))
            std::abort();
        const IniFile after(billing.text(), IniFile::SectionNames::Exact);
        if (after.value(renamed, "stundensatz") != std::string("85,00") ||
            after.hasSection(project))
            std::abort();
    }
    return 0;
}
