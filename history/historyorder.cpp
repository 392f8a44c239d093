#include "historyorder.h"

namespace
{

// The moment a line of this kind was written, or false for a kind that
// carries the dates of an earlier run.
bool writtenAt(const HistoryLine &line, LocalDateTime &moment)
{
    switch (line.kind) {
    case HistoryKind::Run:
        moment = line.end;
        return true;
    case HistoryKind::Opening:
    case HistoryKind::New:
    case HistoryKind::Change:
    case HistoryKind::Deletion:
    case HistoryKind::Reconciliation:
        moment = line.begin;
        return true;
    case HistoryKind::Recovery:
    case HistoryKind::Cancellation:
    case HistoryKind::Correction:
    case HistoryKind::LateEntry:
        return false;
    }
    return false;
}

} // namespace

void HistoryOrder::add(const HistoryLine &line, std::uint64_t lineNumber)
{
    LocalDateTime moment;
    if (!writtenAt(line, moment))
        return;
    // Most lines come after every line above them: told field by field,
    // without counting the days; only a step back is measured in minutes.
    if (!anyMoment_ || latestMoment_ < moment) {
        anyMoment_ = true;
        latestMoment_ = moment;
        latestLine_ = lineNumber;
        return;
    }
    if (inOrder() && latestMoment_.minuteNumber() - moment.minuteNumber() > maxClockSetBack)
        first_ = {lineNumber, moment, latestLine_, latestMoment_};
}

std::string outOfOrderText(const OutOfOrderLine &outOfOrder, const std::string &fileName)
{
    return "Der Verlauf " + fileName +
           " steht nicht in der Reihenfolge, in der Taktomat ihn schreibt: Zeile " +
           std::to_string(outOfOrder.line) + " (" + outOfOrder.moment.german() +
           ") ist \xC3\xA4lter als Zeile " + std::to_string(outOfOrder.laterLine) + " (" +
           outOfOrder.laterMoment.german() +
           ") dar\xC3\xBC"
           "ber. Wahrscheinlich wurde die Datei sortiert, etwa in einer Tabellenkalkulation. "
           "Eine Sicherung (etwa " +
           fileName +
           ".bak) oder das Sortieren nach \xE2\x80\x9E"
           "Beginn\xE2\x80\x9C stellt die Reihenfolge vielleicht wieder her.";
}
