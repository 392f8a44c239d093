#pragma once

#include "billingfile.h"
#include "historyline.h"
#include "historyorder.h"
#include "localdatetime.h"
#include "money.h"
#include "runlist.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The time sheet "Zeitnachweis": from the run history alone, for a range of
// days and optionally one project, the minutes worked and booked per project
// and day, and per project the billing time of the range.
//
// The lines that stand for runs count as time worked and booked: "Zeitnahme"
// and "Nachbuchung", a forgotten run's "Nachtrag", a corrected run's
// "Korrektur", and the "Storno" that takes a run back off, with its negative
// count and booked minutes on the very days the run stood on. The minutes a
// project was given by hand in the range ("Neu", "Änderung") are shown apart,
// and the lines that open or mend the history ("Eröffnung", "Abgleich") not
// at all. A run's worked minutes
// are its counted minutes, split over the days it covers by the clock minutes
// it spent in each (23:30 to 00:30 with 60 counted: 30 and 30); its booked
// minutes (nachher − vorher) are spread over its days in the month it ended,
// in proportion to those worked minutes (runDays), so the month it ends in
// books them all. A day whose figures come to nothing (a run and its
// "Storno") is not shown.
//
// The billing time of a project is up(up(booked sum, work unit), sum-rounding
// step) with the unit and step of its last line that ends by the range's last
// day (a change by hand sets them for what follows); a project whose first
// line ends after the range takes that line's. The lines of a correction
// ("Storno", "Korrektur", "Nachtrag") carry the unit and step the run was
// booked with, which may be older than the project's: they set them only for
// a project no other line has told them for.
//
// A project is followed through the history by its table row, not by its
// name (ProjectTrail, projecttrail.h): a renamed project keeps its minutes
// together under its newest name in the range, with its earlier names
// beside it, and two projects of the same name stay apart under their
// labels ("Müller & Söhne", "Müller & Söhne (2)").
//
// The whole history is read, every line from the first: a project's row and
// name in the range depend on every line before it. Memory grows with the
// projects the history has known and the (project, day) pairs of the range
// (with the Einzelnachweis, the runs of the range), never with the number of
// lines. It reads the history and writes nothing.

struct TimeSheetRequest {
    CivilDate from;
    CivilDate to; // inclusive
    // One project: the project whose label (ProjectTrail::label: "Ölwerk",
    // "Ölwerk (2)", under any name it bore) this is, exactly, and no other of
    // its name; it is not found where it has no line in the range. Only what
    // is no label of the history picks every project of the range that has
    // it among its names or labels there apart from case and accents
    // (foldedName).
    bool oneProject = false;
    std::string project; // Windows-1252, as in the table
    // "Einzelnachweis": every run of the range listed as well, as it stands
    // after its corrections.
    bool eachRun = false;
    // The client's copy of one project's sheet: without what is internal
    // (work unit, sum step, minutes set by hand, notes on damaged lines).
    bool clientCopy = false;
};

// Two runs of one client timed on two machines at once (several machine
// histories only): the minutes both cover, and the two machines, the one
// whose run began first named first.
struct RunOverlap {
    LocalDateTime from;
    LocalDateTime to;
    std::string firstMachine;
    std::string secondMachine;
};

struct DayFigures {
    std::int64_t worked = 0;
    std::int64_t booked = 0;
};

// A run of the Einzelnachweis as the range holds it: a run across the
// month's end (or the range's edge) has there only its share of the minutes,
// as its days show them.
struct RunShare {
    std::int64_t worked = 0;
    std::int64_t booked = 0;
    bool partial = false; // some of its minutes lie outside the range
};

struct ProjectSheet {
    std::string name;                      // Windows-1252: its newest name in the range
    std::vector<std::string> earlierNames; // its other names in the range, as met
    // 2, 3, … for the second, third … project that bore this name in the
    // whole history (ProjectTrail::sameNameNumber), the same in every month;
    // 1 for the first.
    int sameNameNumber = 1;
    std::map<std::int64_t, DayFigures> days; // by CivilDate::dayNumber
    std::int64_t worked = 0;
    std::int64_t booked = 0;
    std::int32_t taktRund = 0;
    std::int32_t sumRund = 0;
    bool billingKnown = false; // false for a work unit or step of 0
    std::int64_t billing = 0;
    // Minutes set by hand in the range ("Neu" with starting minutes, an
    // "Änderung" of the minutes): in the project list, not worked or booked
    // here; shown on a line of their own so the two can be told apart.
    std::int64_t handChanged = 0;
    // With the Einzelnachweis: the runs that have a line in the range, as
    // they stand after their corrections (runlist.h), by Beginn, then in the
    // order of the file. A run's Beginn, Ende, count, booked minutes and
    // note are those of its line.
    std::vector<HistoryLine> runs;
    // From several machine histories: runs[i] was timed on runMachines[i];
    // empty for one history.
    std::vector<std::string> runMachines;
    // From several machine histories: the times it was timed on two
    // machines at once, by their start.
    std::vector<RunOverlap> overlaps;
    std::vector<RunShare> runShares; // one per run

    // Hours as every form shows them, in hundredths: the projects' sums add
    // up to "Gesamt", the days' to their project's sum (largest remainder).
    std::int64_t workedShown = 0;
    std::int64_t bookedShown = 0;
    std::int64_t billingShown = 0;

    // From the billing file (addAmounts, timesheetamounts.h).
    bool hasRate = false;
    std::int64_t rate = 0;   // cents an hour
    std::int64_t amount = 0; // cents: billing minutes × rate ÷ 60
    std::string badRate;     // a rate in the file that is no rate (UTF-8)
    // A run of the billed month was corrected after the client's copy.
    bool changedAfterBilling = false;
};

// "Ölwerk", "Ölwerk (2)" (Windows-1252), as the sheet heads the project.
std::string projectLabel(const ProjectSheet &project);
// "früher: ölwerk, Oelwerk" (UTF-8), or "" for a project of one name.
std::string earlierNamesText(const ProjectSheet &project);
// "überschneidet sich: 10.11.2026 10:30–11:00, Laptop und Buero" (UTF-8).
std::string overlapText(const RunOverlap &overlap);
// "nicht gelesen: taktomat-verlauf-Laptop.sync-conflict-20261110-103000-ABCDEFG.csv"
std::string notReadText(const std::string &fileName);
// "von Hand geändert: −120 min" (UTF-8, with a minus sign; "+10 min").
std::string handChangedText(const ProjectSheet &project);

struct TimeSheet {
    TimeSheetRequest request;
    bool historyExists = false;
    bool historyUnreadable = false; // no header known, or mostly damaged
    // A history not in the order this program writes it (HistoryOrder): a
    // sorted file bills wrongly, so the sheet holds no figures at all.
    OutOfOrderLine outOfOrder;
    bool refused() const { return outOfOrder.line != 0; }
    std::vector<ProjectSheet> projects; // by name (germanNameLess), then sameNameNumber
    std::int64_t worked = 0;
    std::int64_t booked = 0;
    std::int64_t billing = 0;     // sum of the known billing times
    std::int64_t workedShown = 0; // in hundredths of an hour
    std::int64_t bookedShown = 0;
    std::int64_t billingShown = 0;
    // With one project asked for and a history to look in: whether a project
    // of the range has that name; when none has, the range's projects are
    // kept here (without their days) for the message that lists their names.
    bool projectFound = true;
    std::vector<ProjectSheet> rangeProjects;
    std::uint64_t linesDamaged = 0;
    std::vector<std::uint64_t> damagedLines; // the first maxDamagedListed
    static constexpr std::size_t maxDamagedListed = 100;
    // From a shared folder (sharedtimesheet.h): the machine histories read,
    // by file name, and the other "taktomat-verlauf…" files there, never
    // read (a sync tool's conflict copies). Both empty for one history.
    std::vector<std::string> sources;
    std::vector<std::string> notRead;
    // The sheet's runs come from two or more machines: the Einzelnachweis
    // names each run's machine ("Rechner").
    bool byMachine = false;

    // Amounts, where the billing file gives a project of the sheet a rate.
    BillingData billingData;
    bool withAmounts = false;
    bool someWithoutRate = false;   // a project of the sheet without a rate
    std::int64_t taxPercent = 1900; // hundredths of a percent
    std::string badTaxRate;         // "satz" in the file that is no number (UTF-8)
    InvoiceTotals totals;
    // The day the sheet is made, for "erstellt am" at the page's head; none
    // where the caller gives none (the tests' fixed bytes).
    std::optional<CivilDate> createdOn;
};

// A project of one history with a line in the range, before the sheet is
// put together: its figures, and what joins it to the projects of other
// machines' histories (sharedtimesheet.h).
struct SheetPart {
    ProjectSheet sheet;                  // name: its newest name in the range
    std::vector<std::string> rangeNames; // its names in the range, as met
    std::vector<std::string> allNames;   // every name it had in the history
    std::int64_t firstMinute = 0;        // Ende of its first line in the range
    std::int64_t nameMinute = 0;         // Ende of its last line in the range
    std::int64_t unitMinute = 0;         // Ende of the line its unit and step are from
    // The project asked for is a label of the history (ProjectTrail::label),
    // and this is its project.
    bool pickedByLabel = false;
};

struct SheetParts {
    std::vector<SheetPart> parts; // in the order first met in the range
    // The project asked for is a label of this history: it picks its
    // project alone, no name is looked up.
    bool requestIsLabel = false;
    std::uint64_t linesDamaged = 0;
    std::vector<std::uint64_t> damagedLines;
};

// The sheet of the projects `shown` (each with its days, runs, unit and
// step, and its same-name number): the one project asked for picked out,
// sorted, billed and added up. `pickedByLabel`, beside `shown`, where the
// project asked for is a label: those projects alone; otherwise every
// project with the name among its names, apart from case and accents.
TimeSheet assembleTimeSheet(const TimeSheetRequest &request, std::vector<ProjectSheet> shown,
                            bool historyExists, const std::vector<bool> &pickedByLabel = {});

// Collects lines one by one, in the file's order; the file reading is kept
// apart so tests and the benchmark can feed lines directly.
class TimeSheetBuilder
{
public:
    // `keepRuns`: the range's runs are kept even without the Einzelnachweis
    // (to find the runs two machines timed at once).
    explicit TimeSheetBuilder(const TimeSheetRequest &request, bool keepRuns = false);

    // `lineNumber`: the line's number in the file (the header is line 1).
    void add(const HistoryLine &line, std::uint64_t lineNumber = 0);
    void damaged(std::uint64_t lineNumber);
    TimeSheet finish(bool historyExists);
    // The projects before the sheet is put together.
    SheetParts finishParts();

    // The minutes [from 00:00, to 24:00) as LocalDateTime::minuteNumber.
    std::int64_t fromMinute() const { return fromDay_ * 1440; }
    std::int64_t toMinute() const { return toDay_ * 1440 + 1439; }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    // A project as the history knows it, in the range or not, by ProjectId.
    struct Project {
        std::string name; // as its last line named it
        std::int32_t taktRund = 0;
        std::int32_t sumRund = 0;
        bool unitKnown = false;
        bool unitOfACorrection = false; // known only from a correction's line
        std::int64_t unitMinute = 0;
        std::size_t inRange = none; // index into inRange_
    };
    // A project with a line in the range, in the order first met there.
    // Shown where it has a figure there, minutes changed by hand or a run.
    struct InRange {
        ProjectSheet sheet;
        std::size_t project;
        std::vector<std::string> names; // as met in the range
        std::int64_t firstMinute = 0;
        std::int64_t nameMinute = 0;
    };

    // `begin` and `end`: the line's minute numbers, counted once in add().
    void addRun(const HistoryLine &line, std::int64_t begin, std::int64_t end,
                ProjectSheet &project);
    RunShare shareOf(const HistoryLine &run) const;

    TimeSheetRequest request_;
    std::int64_t fromDay_;
    std::int64_t toDay_;
    // Follows the projects and, for the Einzelnachweis, keeps the range's
    // runs after their corrections.
    RunListBuilder runs_;
    std::vector<Project> projects_;
    std::vector<InRange> inRange_;
    std::uint64_t linesDamaged_ = 0;
    std::vector<std::uint64_t> damagedLines_;
};

// The time sheet of the history at `path`; TaktomatError when the file
// exists but cannot be read.
TimeSheet computeTimeSheet(const std::string &path, const TimeSheetRequest &request);

// A run's minutes on each day of the range. Worked: its counted minutes by
// the clock minutes it spent in each day (23:30 to 00:30 with 60 counted: 30
// and 30). Booked: spread over its days in the month it ended, in proportion
// to its worked minutes there (largest remainder, so the days add up to its
// booked minutes exactly); a run that worked nothing in that month books on
// the day it ended. A run ending after the range books nothing in it.
std::map<std::int64_t, DayFigures> runDays(const HistoryLine &run, std::int64_t fromDay,
                                           std::int64_t toDay);

// A calendar week (KW, ISO 8601) of a project's days: its days within the
// range, its worked and booked minutes.
struct WeekFigures {
    int week = 1;
    std::int64_t firstDay = 0; // CivilDate::dayNumber, within the range
    std::int64_t lastDay = 0;
    std::int64_t worked = 0;
    std::int64_t booked = 0;
};
// The weeks that hold a day of the project, in order; they add up to its sums.
std::vector<WeekFigures> weekFigures(const ProjectSheet &project, const TimeSheetRequest &range);
// The calendar week of `day` over every run of the list (after their
// corrections), each with its minutes on the week's days as the sheet counts
// them (runDays).
WeekFigures weekOfRuns(const RunList &list, const CivilDate &day);
// "KW 45" and "02.11.–08.11." (UTF-8).
std::string weekText(const WeekFigures &week);
std::string weekDaysText(const WeekFigures &week);

// The decimal hours of a project's days, in the order of `days`: each column
// adds up to the project's sum as the sheet shows it (workedShown, bookedShown).
struct DayHours {
    std::vector<std::string> worked;
    std::vector<std::string> booked;
};
DayHours dayHours(const ProjectSheet &project);

// A run of the Einzelnachweis: "Mo 02.11.2026" (the day it began), and
// "11:31–13:35", or for a run that ends on another day "23:30–01.12. 00:30"
// (UTF-8).
std::string runDayText(const HistoryLine &run);
std::string runTimesText(const HistoryLine &run);
// A run with only a share of its minutes in the range: "über den
// Monatswechsel, insgesamt 2:28" (UTF-8), or "über den Zeitraum hinaus, …"
// at an edge of the range within a month; "" for a run all in the range.
std::string runShareMark(const HistoryLine &run, const RunShare &share);
// The note as the Einzelnachweis shows it: "(mark) note", or the note alone.
std::string withMark(const std::string &note, const std::string &mark);

// The three forms, as UTF-8 bytes (pure functions: no file, no clock). With
// the Einzelnachweis asked for, each project's runs follow its days.
std::string timeSheetText(const TimeSheet &sheet);
std::string timeSheetRange(const TimeSheet &sheet); // "01.12.2026 bis 31.12.2026"
std::string timeSheetCsv(const TimeSheet &sheet);
std::string timeSheetHtml(const TimeSheet &sheet);

// The sheet's file name: "zeitnachweis-2026-12.html" for a month,
// "zeitnachweis-2026-12-14-bis-2026-12-15.csv" for other days; with one
// project asked for, its name follows (fileNamePart), so the sheets of two
// clients do not overwrite each other: "zeitnachweis-2026-12-Oelwerk-2.html".
// The Einzelnachweis ends in "-einzeln" ("zeitnachweis-2026-12-einzeln.html"):
// the sheet with and the one without stand side by side; the client's copy
// in "-kunde" after it.
// `extension` with its dot; `project` (Windows-1252) names the one project.
std::string timeSheetFileName(const TimeSheetRequest &request, std::string_view project,
                              std::string_view extension);
// The same for a sheet computed: the project's newest name (with its number)
// where one project was found, else the name asked for.
std::string timeSheetFileName(const TimeSheet &sheet, std::string_view extension);

// What every form says where there is no history yet (UTF-8, no line end):
// "Noch kein Verlauf: taktomat-verlauf.csv gibt es noch nicht."
std::string noHistoryText();
// What every form says at its top where the file is no history that can be
// read (HistoryReader::unreadable()), UTF-8, no line end.
std::string unreadableHistoryText();
// What every form says in place of its figures where the history is out of
// order (outOfOrderText), UTF-8, no line end.
std::string refusedHistoryText(const TimeSheet &sheet);
