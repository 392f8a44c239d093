#include "controlfixture.h"
#include "historycheck.h"
#include "numbertext.h"
#include "taktomaterror.h"

#include <QtTest>

#include <array>
#include <optional>
#include <random>

// Thousands of random sessions at the window: every command and button, list
// selections, typed texts, minute ticks, answers to the delete question, a
// save that fails, closing, a crash and the next start. A model of the
// project table runs beside the program and says after every step what the
// table must hold, so a lost, doubled or misplaced minute shows at the step
// that caused it.
//
// Only what a real window allows is done: a button is clicked only while its
// panel and the button itself are shown, the timer ticks only while it is on,
// the edits are typed into only while their panel is shown, the list is
// clicked only while its panel is shown and only on an item it has (or
// nowhere: -1). The name edit takes at most 254 characters, as the window's
// does; a longer paste arrives cut.
//
// A crash ends the program without closing it: the next start finds the files
// as the last save left them, and the run journal.
//
// The run history goes along: after every step its lines, with those still
// due, book per row what the table holds, and every run booked into the table
// appears in it exactly once (from the window's showing on: now and then a
// start shows it only after the first step). The clock moves a minute a
// step, so every run has a start minute of its own. Numbers are read from the
// edits with the program's one conversion (tryStrToInt, tested on its own).

using View = MainWindowView;
using Edit = View::Edit;
using Panel = View::Panel;
using Button = View::Button;
using MenuItem = View::MenuItem;

namespace
{

using Row = std::array<std::string, 5>;

std::int32_t wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// x rounded up to a multiple of d in the program's 32-bit arithmetic, worked
// out here on its own: ((x + d - 1) div d) * d, wrapping, division truncating.
std::int32_t roundUp(std::int32_t x, std::int32_t d)
{
    const std::int32_t sum = wrap(std::int64_t(x) + wrap(std::int64_t(d) - 1));
    return wrap(std::int64_t(wrap(std::int64_t(sum) / d)) * d);
}

std::string str(std::int32_t v)
{
    return std::to_string(v);
}

std::string invalid(const std::string &text)
{
    return "'" + text + "' is not a valid integer value";
}

const Row sampleRow{"1", "Muster Projekt", "5", "15", "1"};

// A timing run whose minutes are not in the table file yet: it is running,
// or a save point booked it in memory and then could not save, or a start
// booked it from the run journal.
struct PendingRun {
    int row = 0;
    std::string name;
    std::int32_t takt = 0;
    std::int32_t sum = 0;
    std::int32_t bisher = 0;  // the minutes booked in the row when the run started
    std::int32_t counter = 0; // minzaehler at the last tick (or the start)

    std::int32_t booked() const { return counter > 0 ? roundUp(counter, takt) : bisher; }
};

// The table as it must be, and what is on disk.
struct Model {
    std::vector<Row> rows{Row{}}; // rows[0]: the header row, always empty
    bool running = false;
    int runRow = 0;
    std::int32_t runTakt = 0;
    std::int32_t counter = 0;
    std::vector<PendingRun> pending; // in the order they started
    // The run journal on disk: the last run started, until a save completes.
    std::optional<PendingRun> journal;
    int changeRow = 0; // the row "Projektwerte ändern" loaded, 0 for none
    int aktPNr = 0;
    bool onTop = true;

    bool saved = false; // both files written at least once
    std::vector<Row> savedRows;
    // Runs booked into the rows (that booked a minute), and into the saved ones.
    long bookedRuns = 0;
    long savedBookedRuns = 0;
    bool savedOnTop = true;
    int savedTop = 20, savedLeft = 10; // the settings' defaults

    int n() const { return static_cast<int>(rows.size()) - 1; }
};

enum class Act {
    Tick,
    Select,
    Type,
    Weiter,
    NeuOK,
    Change,
    ChRun,
    Delete,
    Values,
    Break,
    MStart,
    MValues,
    MNeu,
    MAendern,
    MDelete,
    OnTop,
    Help,
    Ende,
    Close,
    Crash,
    Activate,
    Move
};

const char *actName(Act a)
{
    static const char *names[] = {"tick",
                                  "select",
                                  "type",
                                  "Zeitnahme starten",
                                  "\xFC"
                                  "bernehmen u. starten",
                                  "Projektwerte \xE4ndern",
                                  "\xC4nderung(en) \xFC"
                                  "bernehmen",
                                  "Projekt l\xF6schen",
                                  "Werte in Notepad \xFC"
                                  "bernehmen",
                                  "BREAK",
                                  "starten",
                                  "auswerten",
                                  "neu",
                                  "\xE4ndern",
                                  "l\xF6schen",
                                  "stay on top",
                                  "Hilfe / Info",
                                  "beenden",
                                  "close",
                                  "crash",
                                  "activate again",
                                  "move window"};
    return names[static_cast<int>(a)];
}

struct Stats {
    long sequences = 0, steps = 0, runsStarted = 0, runsBooked = 0, ticks = 0, restarts = 0,
         crashes = 0, recovered = 0, recoveredWithNewProject = 0, lostWithNewProject = 0,
         failedSaves = 0, deletions = 0, errors = 0, lostSavedProject = 0;
    std::vector<std::string> lostAt; // where a run on a saved project was lost first
};

// A printable Windows-1252 text of the given length.
std::string cp1252Text(std::mt19937 &rng, std::size_t length)
{
    static const std::string bytes = [] {
        std::string s;
        for (int c = 0x20; c <= 0x7E; ++c)
            s += static_cast<char>(c);
        s += '\x80';
        for (int c = 0xA0; c <= 0xFF; ++c)
            s += static_cast<char>(c);
        return s;
    }();
    std::uniform_int_distribution<std::size_t> pick(0, bytes.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += bytes[pick(rng)];
    return text;
}

class Session
{
public:
    Session(unsigned seed, Stats &stats, bool verbose)
        : m_seed(seed), m_rng(seed), m_stats(stats), m_verbose(verbose)
    {
    }

    // Runs the session; an empty result means every step kept every rule.
    std::string run(int steps)
    {
        ++m_stats.sequences;
        if (auto e = startUp(); !e.empty())
            return where("start-up") + e;
        for (m_step = 1; m_step <= steps; ++m_step) {
            ++m_stats.steps;
            if (auto e = step(); !e.empty())
                return e;
        }
        // Closing at the end: the next start holds everything.
        m_log.push_back("close (end of session)");
        std::string e = close(false);
        if (e.empty() && m_restartDue)
            e = restart();
        return e.empty() ? std::string() : where("close (end of session)") + e + history();
    }

private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int percent) { return uniform(1, 100) <= percent; }

    std::string where(const std::string &action) const
    {
        std::string text = "seed " + std::to_string(m_seed) + ", step " + std::to_string(m_step) +
                           " (" + action + "): ";
        return text;
    }

    std::string history() const
    {
        std::string text = "\nsteps so far:";
        for (std::size_t i = 0; i < m_log.size(); ++i)
            text += "\n  " + std::to_string(i + 1) + ": " + m_log[i];
        return text;
    }

    FakeView &view() { return *m_f.view; }
    WindowControl &control() { return *m_f.control; }
    bool shown(Panel p) { return view().panels[p]; }
    bool clickable(Panel p, Button b) { return shown(p) && view().buttons[b]; }

    // --- one step ---

    std::string step()
    {
        struct Choice {
            Act act;
            int weight;
        };
        std::vector<Choice> choices;
        auto offer = [&](Act a, int weight, bool possible) {
            if (possible)
                choices.push_back({a, weight});
        };
        const bool ausw = shown(Panel::GAuswGroup), neu = shown(Panel::GNeuGroup);
        offer(Act::Tick, 60, view().timerOn);
        offer(Act::Select, 12, ausw);
        offer(Act::Type, 14, neu);
        offer(Act::Weiter, 10, clickable(Panel::GAuswGroup, Button::BWeiter));
        offer(Act::Change, 10, clickable(Panel::GAuswGroup, Button::BChange));
        offer(Act::Delete, 10, clickable(Panel::GAuswGroup, Button::BDelete));
        offer(Act::Values, 6, clickable(Panel::GAuswGroup, Button::BValues));
        offer(Act::NeuOK, 10, clickable(Panel::GNeuGroup, Button::BNeuOK));
        offer(Act::ChRun, 10, clickable(Panel::GNeuGroup, Button::BChRun));
        offer(Act::Break, 12, shown(Panel::GMonitor));
        offer(Act::MStart, 4, true);
        offer(Act::MValues, 2, true);
        offer(Act::MNeu, 5, true);
        offer(Act::MAendern, 3, true);
        offer(Act::MDelete, 3, true);
        offer(Act::OnTop, 1, true);
        offer(Act::Help, 1, true);
        offer(Act::Ende, 1, true);
        offer(Act::Close, 1, true);
        offer(Act::Crash, 1, true);
        offer(Act::Activate, 1, true);
        offer(Act::Move, 1, true);
        int total = 0;
        for (const auto &c : choices)
            total += c.weight;
        int pick = uniform(1, total);
        Act act = choices.front().act;
        for (const auto &c : choices) {
            if ((pick -= c.weight) <= 0) {
                act = c.act;
                break;
            }
        }

        // Now and then the table file cannot be written during a step that
        // saves (a folder stands where it belongs).
        const bool saves = act == Act::Break || act == Act::MStart || act == Act::MValues ||
                           act == Act::MNeu || act == Act::MAendern || act == Act::MDelete ||
                           act == Act::Ende || act == Act::Close;
        const bool fault = saves && chance(10);
        std::string label = actName(act);
        const std::string detail = prepare(act);
        if (!detail.empty())
            label += " " + detail;
        if (fault)
            label += " [table file cannot be written]";
        m_f.clock.seconds += 60;
        m_log.push_back(label);
        if (m_verbose)
            qInfo("step %d: %s", m_step, qPrintable(QString::fromLatin1(label.c_str())));

        const QByteArray keptTable = fault ? breakTableFile() : QByteArray();
        std::string error = perform(act, fault);
        if (fault)
            repairTableFile(keptTable);
        if (error.empty() && m_restartDue)
            error = restart();
        m_restartDue = false;
        if (error.empty() && m_showAtStep == m_step) {
            m_showAtStep = 0;
            control().afterShown();
        }
        if (error.empty())
            error = checkState();
        return error.empty() ? std::string() : where(label) + error + history();
    }

    // Chooses the input of a step: a selection, a typed text, an answer.
    std::string prepare(Act act)
    {
        view().answers.clear();
        switch (act) {
        case Act::Select: {
            const int index = uniform(-1, view().listCount() - 1);
            view().setListSelectedIndex(index);
            return std::to_string(index);
        }
        case Act::Type: {
            const Edit edit = static_cast<Edit>(uniform(0, 3));
            std::string text = edit == Edit::EditPName ? nameText() : numberText();
            if (edit == Edit::EditPName && text.size() > 254)
                text.resize(254); // the window's name edit takes no more
            view().edits[edit] = text;
            static const char *editNames[] = {"EditPName", "EditTaktRund", "EditSumRund",
                                              "EditBegMin"};
            return std::string(editNames[static_cast<int>(edit)]) + " = \"" +
                   (text.size() > 20
                        ? text.substr(0, 20) + "...(" + std::to_string(text.size()) + " bytes)"
                        : text) +
                   "\"";
        }
        case Act::Delete:
        case Act::Values:
        case Act::Close: {
            const bool ok = chance(60);
            view().answers = {ok};
            return ok ? "(answer OK)" : "(answer Cancel)";
        }
        case Act::Move:
            view().top = uniform(-300, 2000);
            view().left = uniform(-300, 3000);
            return std::to_string(view().top) + "," + std::to_string(view().left);
        default:
            return {};
        }
    }

    std::string nameText()
    {
        // The empty name comes often: a row that moves up turns it into " ".
        static const char *fixed[] = {
            "",  "",    "",     " ",          "abc", "Projekt A", "&",  "&&x",
            "#", "#1#", "\xF6", "l\xF6schen", "$1F", "0",         "-5", " hier eintragen"};
        const int k = uniform(0, 18);
        if (k < 16)
            return fixed[k];
        if (k == 16)
            return cp1252Text(m_rng, static_cast<std::size_t>(uniform(1, 30)));
        return cp1252Text(m_rng, k == 17 ? 254 : 300);
    }

    std::string numberText()
    {
        static const char *usual[] = {"1",   "2",   "5",  "10",  "15",   "30", "60",
                                      " 10", "  1", "+7", "$1F", "0x1E", "x5"};
        static const char *edge[] = {"0",         "-0",         "-1",          "-5",
                                     "-30",       "2147483647", "-2147483648", "2147483646",
                                     "$FFFFFFFF", "$80000000",  "-2147483647"};
        static const char *bad[] = {
            "",  " ",  "abc", "2147483648", "-2147483649", "99999999999", "1 ",   "12abc",
            "$", "0x", "-",   "&",          "#",           "\xF6",        "5\xF6"};
        const int k = uniform(1, 100);
        if (k <= 65)
            return usual[uniform(0, int(std::size(usual)) - 1)];
        if (k <= 82)
            return edge[uniform(0, int(std::size(edge)) - 1)];
        if (k <= 84)
            return std::string(300, '1');
        if (k <= 85)
            return " " + std::string(253, '0') + "7"; // 254 bytes, a valid 7
        return bad[uniform(0, int(std::size(bad)) - 1)];
    }

    QByteArray breakTableFile()
    {
        const QByteArray bytes = ControlFixture::read(m_f.gridFile());
        QFile::remove(m_f.gridFile());
        QDir(m_f.workFolder).mkdir("gridsave.txt");
        m_hadTableFile = !bytes.isEmpty();
        return bytes;
    }

    void repairTableFile(const QByteArray &bytes)
    {
        QDir(m_f.workFolder).rmdir("gridsave.txt");
        if (m_hadTableFile)
            ControlFixture::write(m_f.gridFile(), bytes);
    }

    // Runs one handler as the window's guard does; returns the message of a
    // TaktomatError, or nullopt. Any other exception is a failure.
    template <typename F> std::optional<std::string> guarded(F handler, std::string &failure)
    {
        try {
            handler();
        } catch (const TaktomatError &e) {
            ++m_stats.errors;
            return e.message();
        } catch (const std::exception &e) {
            failure = std::string("unexpected exception: ") + e.what();
        }
        return std::nullopt;
    }

    static std::string compareError(const std::optional<std::string> &got,
                                    const std::optional<std::string> &expected)
    {
        if (got == expected)
            return {};
        return "error \"" + got.value_or("(none)") + "\", expected \"" +
               expected.value_or("(none)") + "\"";
    }

    // --- the model's side of each command ---

    // The save point: books a running run, then writes both files unless the
    // table file cannot be written. Returns whether it completed.
    bool modelSave(bool fault)
    {
        if (m_m.running) {
            if (m_m.counter > 0) {
                m_m.rows[m_m.runRow][4] = str(roundUp(m_m.counter, m_m.runTakt));
                ++m_m.bookedRuns;
            }
            m_m.running = false;
            m_m.counter = 0;
            ++m_stats.runsBooked;
        }
        if (fault) {
            ++m_stats.failedSaves;
            return false;
        }
        m_m.saved = true;
        m_m.savedRows = m_m.rows;
        m_m.savedOnTop = view().checks[MenuItem::StayonTop];
        m_m.savedTop = view().top;
        m_m.savedLeft = view().left;
        m_m.savedBookedRuns = m_m.bookedRuns;
        m_m.journal.reset();
        m_m.pending.clear();
        return true;
    }

    // Starting a run on row r; the expected error, if any.
    std::optional<std::string> modelStart(int r)
    {
        if (r == 0)
            return invalid(""); // the header row holds no numbers
        const Row &row = m_m.rows[r];
        const std::int32_t takt = strToInt(row[2]), sum = strToInt(row[3]);
        const std::int32_t booked = strToInt(row[4]);
        m_m.aktPNr = r; // taken before the billing time fails on a step of 0
        if (takt == 0 || sum == 0)
            return std::string("Division by zero");
        m_m.running = true;
        m_m.runRow = r;
        m_m.runTakt = takt;
        m_m.counter = wrap(std::int64_t(booked) + 1);
        m_m.pending.push_back({r, row[1], takt, sum, booked, m_m.counter});
        m_m.journal = m_m.pending.back();
        ++m_stats.runsStarted;
        return std::nullopt;
    }

    void modelDelete(int r)
    {
        m_m.rows.erase(m_m.rows.begin() + r);
        for (int k = r; k <= m_m.n(); ++k) {
            for (auto &cell : m_m.rows[k]) {
                if (cell.empty())
                    cell = " "; // a row that moves up brings blanks for empty cells
            }
        }
        for (int k = 1; k <= m_m.n(); ++k)
            m_m.rows[k][0] = str(k);
        ++m_stats.deletions;
    }

    // The three numbers of the edits in the order they are converted.
    std::optional<std::string> editNumbers(std::int32_t &takt, std::int32_t &sum,
                                           std::int32_t &minutes)
    {
        const Edit order[] = {Edit::EditTaktRund, Edit::EditSumRund, Edit::EditBegMin};
        std::int32_t *into[] = {&takt, &sum, &minutes};
        for (int i = 0; i < 3; ++i) {
            const auto v = tryStrToInt(view().edits[order[i]]);
            if (!v)
                return invalid(view().edits[order[i]]);
            *into[i] = *v;
        }
        return std::nullopt;
    }

    std::string perform(Act act, bool fault)
    {
        std::string failure;
        std::optional<std::string> expected;
        std::optional<std::string> got;
        WindowControl &c = control();
        const int sel = view().listSelectedIndex();
        const int r = sel + 1;

        switch (act) {
        case Act::Tick:
            if (m_m.running) {
                m_m.counter = wrap(std::int64_t(m_m.counter) + 1);
                m_m.pending.back().counter = m_m.counter;
                m_m.journal->counter = m_m.counter;
                ++m_stats.ticks;
            }
            got = guarded([&] { c.Timer1Timer(); }, failure);
            break;
        case Act::Select:
        case Act::Type:
        case Act::Move:
            break;
        case Act::Weiter:
            expected = modelStart(r);
            got = guarded([&] { c.BWeiterClick(); }, failure);
            break;
        case Act::NeuOK: {
            std::int32_t takt = 0, sum = 0, minutes = 0;
            expected = editNumbers(takt, sum, minutes);
            if (!expected) {
                const int row = m_m.n() + 1;
                m_m.rows.push_back(
                    {str(row), view().edits[Edit::EditPName], str(takt), str(sum), str(minutes)});
                m_m.aktPNr = row;
                expected = modelStart(row);
            }
            got = guarded([&] { c.BNeuOKClick(); }, failure);
            break;
        }
        case Act::Change:
            m_m.changeRow = 0;
            if (r == 0) {
                expected = invalid("");
            } else {
                m_m.changeRow = r;
                m_m.aktPNr = r;
            }
            got = guarded([&] { c.BChangeClick(); }, failure);
            if (!got && failure.empty()) {
                const Row &row = m_m.rows[r];
                const Edit edits[] = {Edit::EditPName, Edit::EditTaktRund, Edit::EditSumRund,
                                      Edit::EditBegMin};
                for (int i = 0; i < 4; ++i) {
                    if (view().edits[edits[i]] != row[i + 1])
                        failure = "the change panel does not show row " + std::to_string(r);
                }
            }
            break;
        case Act::ChRun:
            // After a failed "Projektwerte ändern" the edits belong to no row:
            // the change goes nowhere.
            if (m_m.changeRow != 0 && m_m.changeRow == m_m.aktPNr) {
                std::int32_t takt = 0, sum = 0, minutes = 0;
                expected = editNumbers(takt, sum, minutes);
                if (!expected)
                    m_m.rows[m_m.changeRow] = {str(m_m.changeRow), view().edits[Edit::EditPName],
                                               str(takt), str(sum), str(minutes)};
            }
            got = guarded([&] { c.BChRunClick(); }, failure);
            break;
        case Act::Delete:
        case Act::Values: {
            const std::size_t asked = view().questions.size();
            const bool ok = view().answers.front();
            const bool valid = r >= 1 && r <= m_m.n();
            if (valid && ok)
                modelDelete(r);
            if (act == Act::Delete)
                got = guarded([&] { c.BDeleteClick(); }, failure);
            else
                got = guarded([&] { c.BGetValuesClick(); }, failure);
            if (view().questions.size() != asked + (valid ? 1 : 0))
                failure = valid ? "no delete question" : "a delete question without a project";
            break;
        }
        case Act::Break:
        case Act::MStart:
        case Act::MValues:
        case Act::MNeu:
        case Act::MAendern:
        case Act::MDelete: {
            if (!modelSave(fault))
                expected = "(save failed)";
            got = guarded(
                [&] {
                    switch (act) {
                    case Act::Break:
                        c.BBreakClick();
                        break;
                    case Act::MStart:
                        c.MenuStartClick();
                        break;
                    case Act::MValues:
                        c.MValuesClick();
                        break;
                    case Act::MNeu:
                        c.MneuClick();
                        break;
                    case Act::MAendern:
                        c.MaendernClick();
                        break;
                    default:
                        c.MdeleteClick();
                        break;
                    }
                },
                failure);
            // Which file error a save meets is the system's business.
            if (expected && got)
                got = expected;
            break;
        }
        case Act::OnTop:
            m_m.onTop = !m_m.onTop;
            got = guarded([&] { c.StayonTopClick(); }, failure);
            break;
        case Act::Help:
            got = guarded([&] { c.MHilfeClick(); }, failure);
            break;
        case Act::Activate:
            got = guarded([&] { c.FormActivate(); }, failure);
            break;
        case Act::Ende: {
            // "beenden": the save point, then the close request, which closes
            // the window through FormClose (a second save that books nothing).
            const int closes = view().closeRequests;
            const bool savedNow = modelSave(fault);
            if (!savedNow)
                expected = "(save failed)";
            got = guarded([&] { c.MEndeClick(); }, failure);
            if (expected && got)
                got = expected;
            if (view().closeRequests != closes + (savedNow ? 1 : 0))
                failure =
                    "close request " + std::string(savedNow ? "missing" : "after a failed save");
            if (savedNow && failure.empty() && !got)
                return close(false);
            break;
        }
        case Act::Close:
            return close(fault);
        case Act::Crash:
            ++m_stats.crashes;
            m_restartDue = true;
            break;
        }

        if (!failure.empty())
            return failure;
        return compareError(got, expected);
    }

    // The window's close request. It saves; when the save fails the user is
    // asked whether to end all the same.
    std::string close(bool fault)
    {
        const std::size_t errors = view().errors.size();
        const bool savedNow = modelSave(fault);
        const bool endAnyway = !savedNow && !view().answers.empty() && view().answers.front();
        bool closes = false;
        std::string failure;
        guarded([&] { closes = control().FormClose(); }, failure);
        if (!failure.empty())
            return failure;
        if (closes != (savedNow || endAnyway))
            return closes ? "closed although nothing was saved" : "refused to close";
        if (view().errors.size() != errors + (savedNow ? 0 : 1))
            return "the failed save was not reported";
        if (closes)
            m_restartDue = true;
        return {};
    }

    // --- start-up ---

    std::string startUp()
    {
        std::string failure;
        const auto got = guarded([&] { control().FormActivate(); }, failure);
        if (!failure.empty())
            return failure;
        if (got)
            return "start-up failed: " + *got;
        // The window is shown right after start-up. Now and then the first
        // step comes before it: its save point brings the history in step.
        if (chance(80))
            control().afterShown();
        else
            m_showAtStep = m_step + 1;

        // What the files hold, or the sample project when they hold no project.
        const std::vector<Row> base = m_m.saved && m_m.savedRows.size() > 1
                                          ? m_m.savedRows
                                          : std::vector<Row>{Row{}, sampleRow};
        m_m.onTop = m_m.saved ? m_m.savedOnTop : true;
        m_m.running = false;
        m_m.counter = 0;
        m_m.changeRow = 0;
        m_m.aktPNr = 0;

        // No minute is lost: every run since the last save whose project is
        // in the table file is booked into it, in the order the runs started.
        // A run on a project entered since then (the row after the saved
        // ones; row 1 in place of the sample project) brings its project back
        // from the journal.
        const int savedCount = m_m.saved ? static_cast<int>(m_m.savedRows.size()) - 1 : 0;
        std::vector<Row> whole = base;
        std::vector<PendingRun> booked;
        long bookedRuns = m_m.savedBookedRuns;
        for (const PendingRun &run : m_m.pending) {
            if (run.row == savedCount + 1 && whole.size() == base.size()) {
                whole.resize(run.row);
                whole.push_back(recreated(run));
                ++m_stats.recoveredWithNewProject;
            }
            if (run.row >= 1 && run.row < static_cast<int>(whole.size()) &&
                whole[run.row][1] == run.name &&
                (whole[run.row][4] == str(run.bisher) || whole[run.row][4] == str(run.booked()))) {
                whole[run.row][4] = str(run.booked());
                booked.push_back(run);
                if (run.counter > 0)
                    ++bookedRuns;
            } else {
                ++m_stats.lostWithNewProject;
            }
        }

        // What the run journal alone gives: the last run, booked as long as
        // its row still holds that project with the minutes it started from
        // (or already the booked ones).
        std::vector<Row> fromJournal = base;
        bool recovered = false;
        if (m_m.journal && m_m.journal->row == savedCount + 1) {
            fromJournal.resize(m_m.journal->row);
            fromJournal.push_back(recreated(*m_m.journal));
        }
        if (const auto &j = m_m.journal; j && j->row >= 1 &&
                                         j->row < static_cast<int>(fromJournal.size()) &&
                                         fromJournal[j->row][1] == j->name &&
                                         (fromJournal[j->row][4] == str(j->bisher) ||
                                          fromJournal[j->row][4] == str(j->booked()))) {
            fromJournal[j->row][4] = str(j->booked());
            recovered = true;
            ++m_stats.recovered;
        }

        if (tableDiff(whole).empty()) {
            m_m.rows = whole;
            m_m.pending = booked;
            m_m.bookedRuns = bookedRuns;
        } else if (tableDiff(fromJournal).empty() && booked.size() > (recovered ? 1u : 0u)) {
            // Runs on saved projects that the start did not book: counted and
            // reported at the end.
            m_stats.lostSavedProject += static_cast<long>(booked.size()) - (recovered ? 1 : 0);
            if (m_stats.lostAt.size() < 5)
                m_stats.lostAt.push_back("seed " + std::to_string(m_seed) + " step " +
                                         std::to_string(m_step));
            m_m.rows = fromJournal;
            m_m.bookedRuns = m_m.savedBookedRuns + (recovered && m_m.journal->counter > 0 ? 1 : 0);
            m_m.pending.clear();
            if (recovered)
                m_m.pending.push_back(*m_m.journal);
        } else {
            return "after the start: " + tableDiff(whole);
        }
        // The journal stays until the next save completes; one that books
        // nothing is put aside.
        if (!recovered)
            m_m.journal.reset();

        if (view().top != m_m.savedTop || view().left != m_m.savedLeft)
            return "window placed at " + std::to_string(view().top) + "," +
                   std::to_string(view().left) + " after the start, saved " +
                   std::to_string(m_m.savedTop) + "," + std::to_string(m_m.savedLeft);
        if (view().selected != (m_m.n() > 0 ? 0 : -1))
            return "the first project is not selected after the start";
        return checkState();
    }

    // The project of a run as the journal brings it back.
    static Row recreated(const PendingRun &run)
    {
        return {str(run.row), run.name, str(run.takt), str(run.sum), str(run.bisher)};
    }

    // A new process on the files as they are: it must find what was saved
    // last (and a crashed run booked from its journal).
    std::string restart()
    {
        ++m_stats.restarts;
        m_f.restart();
        return startUp();
    }

    // --- the rules that hold after every step ---

    // Where the program's table differs from `rows` (rows 0..panzahl, all five
    // columns); empty when it does not.
    std::string tableDiff(const std::vector<Row> &rows) const
    {
        const ProjectBook &b = *m_f.book;
        const int n = static_cast<int>(rows.size()) - 1;
        if (b.projectCount() != n)
            return "panzahl " + str(b.projectCount()) + ", expected " + str(n);
        for (int r = 0; r <= n; ++r) {
            for (int c = 0; c < 5; ++c) {
                if (b.table().cell(c, r) != rows[r][c])
                    return "cell (" + str(c) + ", " + str(r) + ") holds \"" + b.table().cell(c, r) +
                           "\", expected \"" + rows[r][c] + "\"";
            }
        }
        return {};
    }

    std::string checkState()
    {
        const ProjectBook &b = *m_f.book;
        const FakeView &v = *m_f.view;
        if (b.projectCount() < 0)
            return "panzahl " + str(b.projectCount());
        for (int r = 1; r <= b.projectCount(); ++r) {
            if (b.table().cell(Column::PNr, r) != str(r))
                return "row " + str(r) + " has the number \"" + b.table().cell(Column::PNr, r) +
                       "\"";
        }
        if (auto diff = tableDiff(m_m.rows); !diff.empty())
            return diff;
        if (v.list.size() != static_cast<std::size_t>(b.projectCount()))
            return "the list has " + std::to_string(v.list.size()) + " entries for " +
                   str(b.projectCount()) + " projects";
        for (int r = 1; r <= b.projectCount(); ++r) {
            if (v.list[r - 1] != b.table().cell(Column::PName, r))
                return "list entry " + str(r - 1) + " is not the name of row " + str(r);
        }
        if (b.runActive() != m_m.running)
            return m_m.running ? "the run is not going" : "a run is going";
        if (v.timerOn != m_m.running)
            return v.timerOn ? "the timer is on without a run" : "the timer is off during a run";
        if (b.minzaehler() != (m_m.running ? m_m.counter : 0))
            return "minzaehler " + str(b.minzaehler()) + ", expected " +
                   str(m_m.running ? m_m.counter : 0);
        if (m_m.running && (!v.panels.at(Panel::GMonitor) || v.panels.at(Panel::GAuswGroup) ||
                            v.panels.at(Panel::GNeuGroup)))
            return "a run without the monitor panel alone";
        if (v.checks.at(MenuItem::StayonTop) != m_m.onTop)
            return "the check mark of \"stay on top\" is wrong";
        return checkHistory();
    }

    // The history's file and the lines still due describe the table.
    std::string checkHistory()
    {
        // Before the window is shown, the history may lag behind the table.
        if (m_showAtStep != 0)
            return {};
        HistoryContents h = readHistoryContents(m_f.control->historyPath());
        if (h.damaged != 0)
            return std::to_string(h.damaged) + " damaged history lines";
        const auto &due = m_f.control->history().due();
        h.lines.insert(h.lines.end(), due.begin(), due.end());
        if (auto diff = historyDiff(h.lines, *m_f.book); !diff.empty())
            return "history: " + diff;
        const long runs = runLineCount(h.lines);
        if (runs < 0)
            return "history: a run appears twice";
        if (runs != m_m.bookedRuns)
            return "history: " + std::to_string(runs) + " run lines for " +
                   std::to_string(m_m.bookedRuns) + " runs booked";
        return {};
    }

    unsigned m_seed;
    std::mt19937 m_rng;
    Stats &m_stats;
    bool m_verbose;
    ControlFixture m_f;
    Model m_m;
    int m_step = 0;
    bool m_restartDue = false;
    // The step after which the window is shown; 0: it is shown.
    int m_showAtStep = 0;
    bool m_hadTableFile = false;
    std::vector<std::string> m_log;
};

} // namespace

class TestRandomCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomSessions();
};

// Every minute tick rewrites the run journal and every save rewrites two
// files, each flushed to disk with its folder: milliseconds apiece on a disk.
// Where the system has a folder in memory, the temporary folders go there; the
// program does the same things either way.
void TestRandomCommands::initTestCase()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

// Sessions with the seeds 1..2000, 50 steps each. TAKTOMAT_SEED=n runs only
// the session with seed n and prints its steps, to follow a failure.
void TestRandomCommands::randomSessions()
{
    const int steps = 50;
    std::vector<unsigned> seeds;
    bool single = false;
    const unsigned chosen = qEnvironmentVariable("TAKTOMAT_SEED").toUInt(&single);
    if (single) {
        seeds.push_back(chosen);
    } else {
        for (unsigned s = 1; s <= 2000; ++s)
            seeds.push_back(s);
    }

    Stats stats;
    for (unsigned seed : seeds) {
        Session session(seed, stats, single);
        const std::string failure = session.run(steps);
        if (!failure.empty())
            QFAIL(qPrintable(QString::fromLatin1(failure.c_str())));
    }
    qInfo("%ld sequences, %ld steps: %ld runs started, %ld booked at a save point, %ld ticks, "
          "%ld deletions, %ld failed saves, %ld restarts (%ld after a crash), %ld runs booked "
          "from the journal at a start (%ld with their new project), %ld runs lost at a crash "
          "with their new project, "
          "%ld runs on saved projects lost at a crash, %ld errors reported",
          stats.sequences, stats.steps, stats.runsStarted, stats.runsBooked, stats.ticks,
          stats.deletions, stats.failedSaves, stats.restarts, stats.crashes, stats.recovered,
          stats.recoveredWithNewProject, stats.lostWithNewProject, stats.lostSavedProject,
          stats.errors);
    // A generator that stopped reaching the interesting paths would pass
    // without testing them.
    if (!single) {
        QVERIFY(stats.runsBooked > 1000);
        QVERIFY(stats.deletions > 100);
        QVERIFY(stats.failedSaves > 100);
        QVERIFY(stats.recovered > 10);
        QVERIFY(stats.recoveredWithNewProject > 10);
    }
    // A run on a project entered since the last save comes back with it.
    QCOMPARE(stats.lostWithNewProject, 0L);

    // A run booked from the journal at a start is saved at once, so a
    // second crash before any other save loses neither run.
    std::string where;
    for (const auto &at : stats.lostAt)
        where += "\n  " + at;
    if (!where.empty())
        qInfo("runs on saved projects lost at a crash, first at:%s", where.c_str());
    QVERIFY2(stats.lostSavedProject == 0,
             qPrintable(QString("%1 runs on saved projects lost at a crash, first at:%2")
                            .arg(stats.lostSavedProject)
                            .arg(QString::fromStdString(where))));
}

QTEST_GUILESS_MAIN(TestRandomCommands)
#include "tst_randomcommands.moc"
