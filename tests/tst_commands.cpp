/*
 * Drives WindowControl through a ControlFixture as a user would. run maps each command name to one
 * of the control's click or timer handlers and calls it through guarded, so a thrown error lands
 * in the view's errors and the next command still runs. The fixture's FakeView records what the
 * control shows: visible panels and buttons, checked menu items, labels, edits, questions, notices
 * and the order of panel changes. Tests read these back together with grid cells, the book's
 * counters and the files in the working folder. Selection and answers to questions are set on the
 * view before the command that needs them.
 */
#include "controlfixture.h"
#include "taktomaterror.h"

#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using View = MainWindowView;
using Edit = View::Edit;

namespace
{

// Runs the named commands one after another, as the user would click them;
// an error is reported as the window's guard does and the next command runs.
void run(ControlFixture &f, const QStringList &commands)
{
    WindowControl &c = *f.control;
    // The map is built anew on each call, and its lambdas capture the control by reference. "tick"
    // calls the timer handler directly, so tests step time without waiting. Names that contain the
    // two-byte escape before "bernehmen" are split because 'b' is a hex digit and would extend the
    // escape.
    const std::map<QString, std::function<void()>> handlers{
        {"starten", [&] { c.MenuStartClick(); }},
        {"auswerten", [&] { c.MValuesClick(); }},
        {"neu", [&] { c.MneuClick(); }},
        {"\xC3\xA4ndern", [&] { c.MaendernClick(); }},
        {"l\xC3\xB6schen", [&] { c.MdeleteClick(); }},
        {"Zeitnahme starten", [&] { c.BWeiterClick(); }},
        {"Projekt l\xC3\xB6schen", [&] { c.BDeleteClick(); }},
        {"Projektwerte \xC3\xA4ndern", [&] { c.BChangeClick(); }},
        {"\xC3\x84nderung(en) \xC3\xBC"
         "bernehmen",
         [&] { c.BChRunClick(); }},
        {"\xC3\xBC"
         "bernehmen u. starten",
         [&] { c.BNeuOKClick(); }},
        {"BREAK", [&] { c.BBreakClick(); }},
        {"stay on top", [&] { c.StayonTopClick(); }},
        {"Hilfe / Info", [&] { c.MHilfeClick(); }},
        {"tick", [&] { c.Timer1Timer(); }},
    };
    for (const QString &command : commands) {
        const auto it = handlers.find(command);
        // An unknown name fails the test. Since QVERIFY2 returns from the function it is in, run
        // ends at once; the calling test carries on but is already marked failed.
        QVERIFY2(it != handlers.end(), qPrintable(command));
        // guarded reports what the handler throws on the view, so one failing command does not
        // stop the rest of the list.
        guarded(*f.view, it->second);
    }
}

// Started on three projects P1..P3, the first selected.
void start(ControlFixture &f)
{
    // The files are written before FormActivate, because activation reads them. failedStart relies
    // on the same order when it changes the grid file first.
    f.writeFiles(3);
    f.control->FormActivate();
}

// Turns the values into '0' and '1' in the given order, so {true, false, true} gives "101". A
// whole row of visibilities then compares in one QCOMPARE and shows a readable difference.
QString flags(std::initializer_list<bool> values)
{
    QString s;
    for (bool v : values)
        s += v ? '1' : '0';
    return s;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void viewModes_data();
    void viewModes();
    void modeCommandBooksRun_data();
    void modeCommandBooksRun();
    void runOnMonitor();
    void failedStart_data();
    void failedStart();
    void deletion_data();
    void deletion();
    void newProjectIsTimed();
    void newProjectWithBadNumber();
    void changeThirdProject();
    void changeWithoutSelection();
    void renameCarriesBillingSection_data();
    void renameCarriesBillingSection();
    void deleteModeSurvivesNewProject();
    void changePanelRemembersNew();
    void onTopAndHelpDuringRun();
    void helpMissing_data();
    void helpMissing();
    void helpNotOpened_data();
    void helpNotOpened();
};

void TestCommands::viewModes_data()
{
    QTest::addColumn<QStringList>("commands");
    // Visible: GNeuGroup GAuswGroup GMonitor
    QTest::addColumn<QString>("panels");
    // Visible: BNeuOK BChRun BChange BValues BWeiter BDelete
    QTest::addColumn<QString>("buttons");
    // The caption of the GNeuGroup panel, which tells the new-project panel from the change panel.
    QTest::addColumn<QString>("caption");
    // Checked: MenuStart Mauswerten Mneu Maendern Mdelete
    QTest::addColumn<QString>("checks");

    const QString neu = " neu ";
    const QString aendern = " Projektwerte \xC3\xA4ndern ";
    // The strings are read by position. Panels "010" shows only GAuswGroup. Buttons "110010" shows
    // BNeuOK, BChRun and BWeiter. Checks "10000" checks only MenuStart.
    QTest::newRow("start-up") << QStringList{} << "010"
                              << "110010" << neu << "10000";
    // auswerten comes first, so the row shows starten bringing back the start-up view rather than
    // merely keeping it.
    QTest::newRow("starten") << QStringList{"auswerten", "starten"} << "010"
                             << "110010" << neu << "10000";
    QTest::newRow("auswerten") << QStringList{"auswerten"} << "010"
                               << "110100" << neu << "01000";
    QTest::newRow("neu") << QStringList{"neu"} << "100"
                         << "100010" << neu << "00100";
    QTest::newRow("\xC3\xA4ndern") << QStringList{"\xC3\xA4ndern"} << "010"
                                   << "011000" << aendern << "00010";
    QTest::newRow("l\xC3\xB6schen") << QStringList{"l\xC3\xB6schen"} << "010"
                                    << "110001" << neu << "00001";
    QTest::newRow("Projektwerte \xC3\xA4ndern")
        << QStringList{"\xC3\xA4ndern", "Projektwerte \xC3\xA4ndern"} << "100"
        << "011000" << aendern << "00010";
    QTest::newRow("\xC3\x84nderung(en) \xC3\xBC"
                  "bernehmen")
        << QStringList{"\xC3\xA4ndern", "Projektwerte \xC3\xA4ndern",
                       "\xC3\x84nderung(en) \xC3\xBC"
                       "bernehmen"}
        << "010"
        << "011000" << aendern << "00010";
    QTest::newRow("\xC3\xBC"
                  "bernehmen u. starten")
        << QStringList{"neu", "\xC3\xBC"
                              "bernehmen u. starten"}
        << "001"
        << "100010" << neu << "00100";
    QTest::newRow("Zeitnahme starten") << QStringList{"Zeitnahme starten"} << "001"
                                       << "110010" << neu << "10000";
    // After BREAK the view returns to the mode chosen before the run, here the one from auswerten.
    QTest::newRow("BREAK") << QStringList{"auswerten", "Zeitnahme starten", "BREAK"} << "010"
                           << "110100" << neu << "01000";
    // These two leave the deletion mode's view exactly as it was.
    QTest::newRow("stay on top and help change no view")
        << QStringList{"l\xC3\xB6schen", "stay on top", "Hilfe / Info"} << "010"
        << "110001" << neu << "00001";
}

void TestCommands::viewModes()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, panels);
    QFETCH(QString, buttons);
    QFETCH(QString, caption);
    QFETCH(QString, checks);

    ControlFixture f;
    start(f);
    run(f, commands);
    FakeView &v = *f.view;
    // No command in any row may report an error.
    QVERIFY(v.errors.empty());
    QCOMPARE(flags({v.panels[View::Panel::GNeuGroup], v.panels[View::Panel::GAuswGroup],
                    v.panels[View::Panel::GMonitor]}),
             panels);
    QCOMPARE(flags({v.buttons[View::Button::BNeuOK], v.buttons[View::Button::BChRun],
                    v.buttons[View::Button::BChange], v.buttons[View::Button::BValues],
                    v.buttons[View::Button::BWeiter], v.buttons[View::Button::BDelete]}),
             buttons);
    QCOMPARE(QString::fromLatin1(v.neuGroupCaption.c_str()), caption);
    QCOMPARE(flags({v.checks[View::MenuItem::MenuStart], v.checks[View::MenuItem::Mauswerten],
                    v.checks[View::MenuItem::Mneu], v.checks[View::MenuItem::Maendern],
                    v.checks[View::MenuItem::Mdelete]}),
             checks);
}

void TestCommands::modeCommandBooksRun_data()
{
    QTest::addColumn<QString>("command");
    // Every command that leaves a running timing, BREAK included, must book it.
    for (const char *c :
         {"starten", "auswerten", "neu", "\xC3\xA4ndern", "l\xC3\xB6schen", "BREAK"})
        QTest::newRow(c) << QString(c);
}

void TestCommands::modeCommandBooksRun()
{
    QFETCH(QString, command);
    ControlFixture f;
    start(f);
    // Selects P2, whose booked minutes are 10.
    f.view->selected = 1;
    run(f, {"Zeitnahme starten", "tick", "tick", "tick", "tick", "tick", command});
    // Booked 10, counter 11 + 5 ticks = 16: up(16, 5) = 20, on disk at once.
    QCOMPARE(f.cell(Column::PMinuten, 2), std::string("20"));
    // Booking resets the counter to 0 and stops the timer.
    QCOMPARE(f.book->minzaehler(), 0);
    QVERIFY(!f.view->timerOn);
    QVERIFY(!f.view->panels[View::Panel::GMonitor]);
    // The grid file stores the value in the same length-prefixed, '#'-ended form that failedStart
    // writes. The size 4 keeps exactly the bytes of the two joined literals, which are split so
    // the escape does not swallow the digits.
    QVERIFY(ControlFixture::read(f.gridFile())
                .contains(QByteArray("\x03"
                                     "20#",
                                     4)));
    // Another command books nothing more.
    run(f, {"starten"});
    QCOMPARE(f.cell(Column::PMinuten, 2), std::string("20"));
}

// The monitor panel of a run: the project's figures at the start, the run's
// minutes and billing time at every tick, the clock only at those moments.
void TestCommands::runOnMonitor()
{
    ControlFixture f;
    start(f);
    f.view->selected = 1;
    // The label shows the clock cut to hours and minutes: "09:05:12 MEZ" becomes "09:05", and a
    // short "1:02" later stays whole.
    f.view->clock = "09:05:12 MEZ";
    // Cleared so panelLog holds only the panel changes caused by starting the run.
    f.view->panelLog.clear();
    run(f, {"Zeitnahme starten"});
    FakeView &v = *f.view;
    QCOMPARE(v.labels[View::Label::LPName], std::string("P2"));
    QCOMPARE(v.labels[View::Label::bisher], std::string("10"));
    QCOMPARE(v.labels[View::Label::Takte], std::string("5"));
    QCOMPARE(v.labels[View::Label::LSumRund], std::string("15"));
    QCOMPARE(v.labels[View::Label::ActTime], std::string("1"));
    QCOMPARE(v.labels[View::Label::SumTime], std::string("15"));
    QCOMPARE(v.labels[View::Label::Uhrzeit], std::string("09:05"));
    QVERIFY(v.timerOn);
    // Panel changes come in this order: GNeuGroup hidden, GMonitor shown, GAuswGroup hidden.
    QCOMPARE(v.panelLog, std::vector<std::string>({"-GNeuGroup", "+GMonitor", "-GAuswGroup"}));

    // The clock label follows the clock only at ticks.
    v.clock = "10:00:00";
    // Changing the clock alone does not touch the label.
    QCOMPARE(v.labels[View::Label::Uhrzeit], std::string("09:05"));
    v.clock = "1:02";
    run(f, {"tick", "tick", "tick", "tick", "tick"});
    QCOMPARE(v.labels[View::Label::Uhrzeit], std::string("1:02"));
    QCOMPARE(v.labels[View::Label::ActTime], std::string("5"));
    QCOMPARE(v.labels[View::Label::SumTime], std::string("30")); // counter 16
    QCOMPARE(v.labels[View::Label::bisher], std::string("10"));
}

// A start stops at its failing step; the steps before it stay done.
void TestCommands::failedStart_data()
{
    // The text that replaces the stored work unit of the one project in the grid file.
    QTest::addColumn<QByteArray>("taktRund");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("nameShown");
    QTest::newRow("work unit not a number")
        << QByteArray("abc") << "'abc' is not a valid integer value"
        << "Projektname";
    // With 0, the name is already on the label when the division fails. With "abc", the failure
    // comes before that, so the label still reads "Projektname".
    QTest::newRow("work unit 0") << QByteArray("0") << "Division by zero"
                                 << "P1";
}

void TestCommands::failedStart()
{
    QFETCH(QByteArray, taktRund);
    QFETCH(QString, message);
    QFETCH(QString, nameShown);
    ControlFixture f;
    f.writeFiles(1);
    QByteArray grid = ControlFixture::read(f.gridFile());
    // The stored 5 is replaced by taktRund in the same form: a byte holding the length plus one,
    // the value, then '#'. For "abc", that is a byte of 4, then "abc#".
    grid.replace("\x02"
                 "5#",
                 char(taktRund.size() + 1) + taktRund + '#');
    ControlFixture::write(f.gridFile(), grid);
    // Activation comes after the rewrite, so it reads the changed value.
    f.control->FormActivate();
    // Cleared so the empty check below covers only the failed start.
    f.view->panelLog.clear();

    run(f, {"Zeitnahme starten"});
    FakeView &v = *f.view;
    QCOMPARE(v.errors, std::vector<std::string>{message.toStdString()});
    QCOMPARE(QString::fromStdString(v.labels[View::Label::LPName]), nameShown);
    // The labels keep their "00:00" because the run never got as far as setting them.
    QCOMPARE(v.labels[View::Label::SumTime], std::string("00:00"));
    QCOMPARE(v.labels[View::Label::Uhrzeit], std::string("00:00"));
    QVERIFY(!v.timerOn);
    QVERIFY(v.panelLog.empty());
    QVERIFY(!f.book->runActive());
    // The failed start leaves no run file in the working folder.
    QVERIFY(!QFile::exists(f.workFolder + "taktomat.lauf"));
    // Nothing to book: stopping, saving and closing go on working.
    run(f, {"starten"});
    // starten adds no second error to the one from the failed start.
    QCOMPARE(v.errors.size(), std::size_t(1));
    // P1's minutes stay at 10, because nothing was booked.
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("10"));
    // FormClose returns true, so closing is still allowed.
    QVERIFY(f.control->FormClose());
}

// "Projekt löschen": the question first, then the deletion of the selected
// project; the list comes back with no selection.
void TestCommands::deletion_data()
{
    // -1 means no row is selected, and then no question is asked.
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("OK") << 1 << true << true << QStringList{"P1", "P3"};
    QTest::newRow("Cancel") << 1 << false << true << QStringList{"P1", "P2", "P3"};
    QTest::newRow("no selection") << -1 << true << false << QStringList{"P1", "P2", "P3"};
}

void TestCommands::deletion()
{
    QFETCH(int, selected);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(QStringList, remaining);

    ControlFixture f;
    start(f);
    // Deletion mode comes first, so the deletion button is in place.
    run(f, {"l\xC3\xB6schen"});
    f.view->selected = selected;
    // answers holds the replies, in order, for the questions the view will be asked.
    f.view->answers = {answer};
    run(f, {"Projekt l\xC3\xB6schen"});
    FakeView &v = *f.view;
    QCOMPARE(v.questions.size(), std::size_t(asked ? 1 : 0));
    if (asked) {
        QCOMPARE(v.questions[0].caption, std::string("Anfrage"));
        QCOMPARE(v.questions[0].text, std::string("Projekt \"P2\" l\xF6schen?"));
        QCOMPARE(v.questions[0].byDefault, View::DefaultAnswer::Ok); // Enter deletes
    }
    QCOMPARE(listNames(v), remaining);
    QCOMPARE(f.book->projectCount(), remaining.size());
    const bool deleted = remaining.size() < 3;
    // After a deletion the selection is cleared to -1; otherwise it stays where it was.
    QCOMPARE(v.selected, deleted ? -1 : selected);
    // The deletion reaches the table file with the next save only.
    QVERIFY(ControlFixture::read(f.gridFile()).contains("P2"));
    run(f, {"starten"});
    // After the save, P2 is missing from the file exactly when it was deleted.
    QCOMPARE(ControlFixture::read(f.gridFile()).contains("P2"), !deleted);
}

void TestCommands::newProjectIsTimed()
{
    ControlFixture f;
    start(f);
    run(f, {"neu"});
    // neu puts the focus on the name edit.
    QVERIFY(f.view->hasFocus);
    QCOMPARE(f.view->focus, Edit::EditPName);
    run(f, {"\xC3\xBC"
            "bernehmen u. starten"});
    QCOMPARE(f.book->projectCount(), 4);
    // The new project's five grid cells, in column order 0 to 4, in row 4 after the three existing
    // projects.
    const char *row[] = {"4", " hier eintragen", "10", "30", "1"};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(f.cell(c, 4), std::string(row[c]));
    // List index 3 is grid row 4. Grid rows here count from 1 (P2 is row 2 in the other tests),
    // while list indices count from 0.
    QCOMPARE(f.view->selected, 3);
    QVERIFY(f.book->runActive());
    QCOMPARE(f.book->minzaehler(), 2);
    QCOMPARE(f.view->labels[View::Label::SumTime], std::string("30"));
    // BREAK follows the start without a tick, and the minutes stay at 10.
    run(f, {"BREAK"});
    QCOMPARE(f.cell(Column::PMinuten, 4), std::string("10"));
    QCOMPARE(f.view->selected, 3);
}

void TestCommands::newProjectWithBadNumber()
{
    ControlFixture f;
    start(f);
    run(f, {"neu"});
    // The bad number is typed before taking the entries, so the failure leaves the panel open with
    // the entries kept, as checked below.
    f.view->edits[Edit::EditTaktRund] = "abc";
    run(f, {"\xC3\xBC"
            "bernehmen u. starten"});
    QCOMPARE(f.view->errors, std::vector<std::string>{"'abc' is not a valid integer value"});
    QCOMPARE(f.book->projectCount(), 3);
    QCOMPARE(listNames(*f.view), QStringList({"P1", "P2", "P3"}));
    QVERIFY(f.view->panels[View::Panel::GNeuGroup]);
    QVERIFY(!f.book->runActive());
    QCOMPARE(f.view->edits[Edit::EditPName], std::string(" hier eintragen"));

    // "$A" is accepted, and the cell below holds 10 for it.
    f.view->edits[Edit::EditTaktRund] = "$A";
    run(f, {"\xC3\xBC"
            "bernehmen u. starten"});
    // The name was never edited, so the new row carries the default " hier eintragen".
    QCOMPARE(listNames(*f.view), QStringList({"P1", "P2", "P3", " hier eintragen"}));
    QCOMPARE(f.cell(Column::TaktRund, 4), std::string("10"));
    QVERIFY(f.book->runActive());
}

void TestCommands::changeThirdProject()
{
    ControlFixture f;
    start(f);
    run(f, {"\xC3\xA4ndern"});
    // A snapshot taken after switching mode and before any change, to prove the change alone
    // writes nothing.
    const QByteArray onDisk = ControlFixture::read(f.gridFile());
    f.view->selected = 2;
    run(f, {"Projektwerte \xC3\xA4ndern"});
    QCOMPARE(f.view->edits[Edit::EditPName], std::string("P3"));
    QCOMPARE(f.view->edits[Edit::EditBegMin], std::string("10"));
    // Loading the values puts the focus on the minutes edit.
    QCOMPARE(f.view->focus, Edit::EditBegMin);
    f.view->edits[Edit::EditPName] = "Dritter";
    f.view->edits[Edit::EditBegMin] = "45";
    run(f, {"\xC3\x84nderung(en) \xC3\xBC"
            "bernehmen"});
    QVERIFY(f.view->errors.empty());
    QCOMPARE(f.cell(Column::PName, 3), std::string("Dritter"));
    QCOMPARE(f.cell(Column::PMinuten, 3), std::string("45"));
    QCOMPARE(listNames(*f.view), QStringList({"P1", "P2", "Dritter"}));
    // The selection stays on the changed row.
    QCOMPARE(f.view->selected, 2);
    QCOMPARE(ControlFixture::read(f.gridFile()), onDisk); // written at the next save only
    run(f, {"starten"});
    QVERIFY(ControlFixture::read(f.gridFile()).contains("Dritter"));
}

// The billing file keeps a project's rate under its label: a project renamed
// in the window takes its section along, under the new name in UTF-8.
void TestCommands::renameCarriesBillingSection_data()
{
    QTest::addColumn<QByteArray>("newName"); // Windows-1252, as typed into the table
    QTest::addColumn<QByteArray>("before");  // "" for no billing file
    QTest::addColumn<QByteArray>("after");

    // Only the section label is rewritten. The other section, the comment line and the CRLF line
    // ends stay as they were.
    QTest::newRow("renamed with an umlaut")
        << QByteArray("\xD6l & Co")
        << QByteArray("; Kunden\r\n[projekt P3]\r\nstundensatz=85,00\r\n[projekt P1]\r\n"
                      "stundensatz=10\r\n")
        << QByteArray("; Kunden\r\n[projekt \xC3\x96l & Co]\r\nstundensatz=85,00\r\n"
                      "[projekt P1]\r\nstundensatz=10\r\n");
    // P3 is renamed to P1, which already has a section. Neither section changes, and the file
    // stays the same byte for byte.
    QTest::newRow("the new name's own section stays")
        << QByteArray("P1")
        << QByteArray("[projekt P3]\nstundensatz=1\n[projekt P1]\nstundensatz=2\n")
        << QByteArray("[projekt P3]\nstundensatz=1\n[projekt P1]\nstundensatz=2\n");
    // The name is unchanged and only the minutes differ, so the file is left untouched.
    QTest::newRow("only the minutes changed")
        << QByteArray("P3") << QByteArray("[projekt P3]\nstundensatz=1\n")
        << QByteArray("[projekt P3]\nstundensatz=1\n");
    // With no file before, none exists after either.
    QTest::newRow("no billing file: none made")
        << QByteArray("Dritter") << QByteArray() << QByteArray();
}

void TestCommands::renameCarriesBillingSection()
{
    QFETCH(QByteArray, newName);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    ControlFixture f;
    const QString billing = f.workFolder + "taktomat-abrechnung.ini";
    // Written before start, so the file is there for the whole session.
    if (!before.isEmpty())
        ControlFixture::write(billing, before);
    start(f);
    run(f, {"\xC3\xA4ndern"});
    f.view->selected = 2;
    run(f, {"Projektwerte \xC3\xA4ndern"});
    f.view->edits[Edit::EditPName] = newName.toStdString();
    f.view->edits[Edit::EditBegMin] = "45";
    run(f, {"\xC3\x84nderung(en) \xC3\xBC"
            "bernehmen"});
    QVERIFY(f.view->errors.empty());
    // The grid keeps the typed bytes as they are; only the billing file gets the name in UTF-8.
    QCOMPARE(f.cell(Column::PName, 3), newName.toStdString());
    // An empty after means the file must not exist; reading it is then expected to give an empty
    // array.
    QCOMPARE(QFile::exists(billing), !after.isEmpty());
    QCOMPARE(ControlFixture::read(billing), after);
}

void TestCommands::changeWithoutSelection()
{
    ControlFixture f;
    start(f);
    // A yes for the one question that the deletion asks.
    f.view->answers = {true};
    // P1 is selected at start and gets deleted, leaving no selection. The change command then
    // loads nothing and fails to read an empty number.
    run(f, {"l\xC3\xB6schen", "Projekt l\xC3\xB6schen", "\xC3\xA4ndern",
            "Projektwerte \xC3\xA4ndern"});
    QCOMPARE(f.view->errors, std::vector<std::string>{"'' is not a valid integer value"});
    QVERIFY(f.view->panels[View::Panel::GNeuGroup]);
    // The edits hold no project's values: taking them writes into no row,
    // and the panel stays open with what was typed, after a word why.
    f.view->edits[Edit::EditPName] = "Fremd";
    f.view->panelLog.clear();
    run(f, {"\xC3\x84nderung(en) \xC3\xBC"
            "bernehmen"});
    QCOMPARE(f.view->errors.size(), std::size_t(1)); // only the one of the failed load
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY(f.view->informations[0].text.find("\"Projektwerte \xE4ndern\" konnte kein Projekt") !=
            std::string::npos);
    // No panel is shown or hidden by the refused change.
    QVERIFY(f.view->panelLog.empty());
    QVERIFY(f.view->panels[View::Panel::GNeuGroup]);
    QVERIFY(!f.view->panels[View::Panel::GAuswGroup]);
    QCOMPARE(f.view->edits[Edit::EditPName], std::string("Fremd"));
    QCOMPARE(listNames(*f.view), QStringList({"P2", "P3"}));
    // Rows 0 to 3 are checked, so none of the grid's rows received the typed name.
    for (int r = 0; r <= 3; ++r)
        QVERIFY(f.cell(Column::PName, r) != "Fremd");

    // Loading a project's values works again, and so does taking them.
    f.view->selected = 1;
    run(f, {"Projektwerte \xC3\xA4ndern"});
    f.view->edits[Edit::EditPName] = "Dritter";
    run(f, {"\xC3\x84nderung(en) \xC3\xBC"
            "bernehmen"});
    // Still only one notice, because the successful change adds none.
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QCOMPARE(listNames(*f.view), QStringList({"P2", "Dritter"}));
    // A successful change brings back GAuswGroup.
    QVERIFY(f.view->panels[View::Panel::GAuswGroup]);
}

void TestCommands::deleteModeSurvivesNewProject()
{
    ControlFixture f;
    start(f);
    run(f, {"l\xC3\xB6schen", "neu",
            "\xC3\xBC"
            "bernehmen u. starten",
            "BREAK"});
    // After the new project and BREAK, deletion mode's buttons are back: BDelete is shown and
    // BWeiter is not.
    QVERIFY(f.view->buttons[View::Button::BDelete]);
    QVERIFY(!f.view->buttons[View::Button::BWeiter]);
    QVERIFY(f.view->checks[View::MenuItem::Mneu]);
    // The new project is selected at list index 3.
    QCOMPARE(f.view->selected, 3);
}

void TestCommands::changePanelRemembersNew()
{
    ControlFixture f;
    start(f);
    run(f, {"\xC3\xA4ndern", "neu",
            "\xC3\xBC"
            "bernehmen u. starten",
            "BREAK"});
    f.view->selected = 1;
    run(f, {"Projektwerte \xC3\xA4ndern"});
    // Switching to neu while in change mode leaves the panel in its new-project form. Loading P2's
    // values into it and taking them therefore creates a copy instead of changing P2.
    QCOMPARE(f.view->neuGroupCaption, std::string(" neu "));
    QVERIFY(f.view->buttons[View::Button::BNeuOK]);
    QVERIFY(!f.view->buttons[View::Button::BChRun]);
    QCOMPARE(f.view->edits[Edit::EditPName], std::string("P2"));
    run(f, {"\xC3\xBC"
            "bernehmen u. starten"});
    // The fifth entry is a second P2, next to the new project from before.
    QCOMPARE(listNames(*f.view), QStringList({"P1", "P2", "P3", " hier eintragen", "P2"}));
    QVERIFY(f.book->runActive());
}

void TestCommands::onTopAndHelpDuringRun()
{
    ControlFixture f;
    start(f);
    run(f, {"Zeitnahme starten", "tick"});
    // A snapshot after one tick, to show the commands in between save nothing.
    const QByteArray onDisk = ControlFixture::read(f.gridFile());
    // The help page exists, so the opener is called.
    ControlFixture::write(f.workFolder + "taktomathilfe.html", "<html></html>");
    run(f, {"stay on top", "Hilfe / Info", "stay on top", "tick"});
    QVERIFY(f.book->runActive());
    QVERIFY(f.view->timerOn);
    // helpMissing reaches 12 after one tick; the extra tick here gives 13. So neither stay on top
    // nor help stopped or reset the counter.
    QCOMPARE(f.book->minzaehler(), 13);
    QCOMPARE(ControlFixture::read(f.gridFile()), onDisk);
    // The opener receives the full path of the page in the working folder.
    QCOMPARE(f.opener.opened,
             std::vector<std::string>{(f.workFolder + "taktomathilfe.html").toStdString()});
    QVERIFY(f.view->panels[View::Panel::GMonitor]);
    QVERIFY(f.view->informations.empty()); // an opener that works is not reported
}

void TestCommands::helpMissing_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("no file of that name") << false;
    QTest::newRow("a folder of that name") << true;
}

// Without a help page in the working folder nothing is handed to the opener:
// the notice says there is none and where it was looked for; a run goes on.
void TestCommands::helpMissing()
{
    QFETCH(bool, folder);
    ControlFixture f;
    start(f);
    run(f, {"Zeitnahme starten"});
    // A directory with the page's name must not count as the page.
    if (folder)
        QVERIFY(QDir(f.workFolder).mkdir("taktomathilfe.html"));
    run(f, {"Hilfe / Info", "tick"});

    QVERIFY(f.opener.opened.empty());
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    const auto &notice = f.view->informations[0];
    // The text before path.offset is fixed wording. pathText gives the part that starts at the
    // offset.
    QCOMPARE(QString::fromLatin1(notice.text.substr(0, notice.path.offset)),
             QString("Es gibt keine Hilfeseite: im Arbeitsordner liegt keine Datei "
                     "taktomathilfe.html.\nGesucht wurde:\n"));
    QCOMPARE(notice.pathText(), (f.workFolder + "taktomathilfe.html").toStdString());
    QVERIFY(f.view->errors.empty());
    QVERIFY(f.book->runActive());
    // 12 is one tick after the start, so the notice did not stop the run.
    QCOMPARE(f.book->minzaehler(), 12);
}

void TestCommands::helpNotOpened_data()
{
    QTest::addColumn<bool>("inWorkingDirectory");
    QTest::newRow("working folder given") << false;
    // As the program runs: the page's name alone, looked up in the current
    // working directory; the notice names it with that folder.
    QTest::newRow("current working directory") << true;
}

// An opener that fails is reported with the page's full path, so the user
// can open it by hand; a timing run goes on.
void TestCommands::helpNotOpened()
{
    QFETCH(bool, inWorkingDirectory);
    ControlFixture f;
    start(f);
    run(f, {"Zeitnahme starten"});
    // From here on, the opener reports failure.
    f.opener.fails = true;
    ControlFixture::write(f.workFolder + "taktomathilfe.html", "<html></html>");
    const QString before = QDir::currentPath();
    // inCwd owns the second control only in the working-directory row, and c points at whichever
    // control is clicked.
    std::unique_ptr<WindowControl> inCwd;
    WindowControl *c = f.control.get();
    if (inWorkingDirectory) {
        // Changes the process's current directory. It is restored right after the click, before
        // any check can end the test early.
        QVERIFY(QDir::setCurrent(f.workFolder));
        // A second control shares the fixture's book, view, opener and clock. It is given the
        // program folder, so the page is looked up by its name alone in the current directory.
        inCwd = std::make_unique<WindowControl>(*f.book, *f.view, f.opener, f.clock,
                                                f.programFolder.toStdString());
        c = inCwd.get();
    }
    guarded(*f.view, [c] { c->MHilfeClick(); });
    QDir::setCurrent(before);

    // canonicalPath resolves links and relative parts, because the notice gives the path as the
    // file system holds it.
    const QString page = inWorkingDirectory
                             ? QDir(f.workFolder).canonicalPath() + "/taktomathilfe.html"
                             : f.workFolder + "taktomathilfe.html";
    // The last call to the opener gets the bare name when the current directory is used, and the
    // full path otherwise.
    QCOMPARE(f.opener.opened.back(),
             inWorkingDirectory ? std::string("taktomathilfe.html") : page.toStdString());
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    const auto &notice = f.view->informations[0];
    QVERIFY(notice.text.find("Hilfeseite") != std::string::npos);
    // The path as the file system holds it, at the place the notice names.
    QCOMPARE(notice.pathText(), page.toStdString());
    // The path is the last part of the notice's text.
    QVERIFY(notice.text.size() == notice.path.offset + notice.path.length);
    QVERIFY(f.book->runActive());
    QVERIFY(f.view->timerOn);
    QVERIFY(f.view->errors.empty());
}

// Runs with a core application and no widgets, since the window's side is the fixture's FakeView.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
