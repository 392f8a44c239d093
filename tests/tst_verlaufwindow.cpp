#include "controlfixture.h"
#include "historycheck.h"
#include "keyboard.h"
#include "modalboxes.h"
#include "runjournal.h"
#include "tform1.h"
#include "timesheet.h"
#include "verlaufwindow.h"

#include <QtTest>

#include <QAccessible>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <functional>

// The "Verlauf" window, driven by keyboard: opened from the Projekt menu,
// each action once, checking the lines it appends and the table's minutes.

namespace
{

// A date-time field's whole text replaced, as typed.
void retype(const QString &text)
{
    press(Qt::Key_A, Qt::ControlModifier);
    type(text);
}

// The dialogs of the window's actions run modal inside a key press: this
// answers each time one is shown with the next of `steps` (which end by
// closing it), as long as there are steps; one the steps leave open is
// cancelled.
class DialogDriver : public QObject
{
public:
    using Steps = std::function<void(QDialog &)>;
    explicit DialogDriver(Steps steps) : DialogDriver(std::vector<Steps>{std::move(steps)}) {}
    explicit DialogDriver(std::vector<Steps> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::look);
        m_timer.start(5);
    }
    bool seen = false;
    int shown = 0;
    bool leftOpen = false;

private:
    void look()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "VerlaufDialog" || !dialog->isVisible()) {
            m_answering = false;
            return;
        }
        if (m_answering || static_cast<std::size_t>(shown) >= m_steps.size())
            return;
        m_answering = true;
        seen = true;
        const std::size_t next = static_cast<std::size_t>(shown++);
        QApplication::setActiveWindow(dialog);
        if (QTest::qWaitForWindowActive(dialog))
            m_steps[next](*dialog);
        if (dialog->isVisible()) {
            leftOpen = true;
            dialog->reject();
        }
    }
    std::vector<Steps> m_steps;
    QTimer m_timer;
    bool m_answering = false; // the dialog shown now has had its steps
};

QByteArray line(const char *begin, const char *end, const char *kind, int row,
                const QByteArray &name, int counted, int before, int after, int takt, int sum)
{
    return QByteArray("2025-12-14 ") + begin + ";2025-12-14 " + end + ';' + kind + ';' +
           QByteArray::number(row) + ';' + name + ';' + QByteArray::number(counted) + ';' +
           QByteArray::number(before) + ';' + QByteArray::number(after) + ';' +
           QByteArray::number(takt) + ';' + QByteArray::number(sum) + "\r\n";
}

// The program with the window, on a table of P1 (unit 15, step 60, 360
// minutes) and P2 (5, 15, 10) whose history holds one run of P1 on
// 2025-12-14, 11:31–15:35 (245 counted, 105 → 360). The clock stands at 16:00.
struct Program {
    explicit Program(const QByteArray &first = "P1", const QByteArray &second = "P2")
    {
        files.restartOn(form);
        form.bind(*files.control, files.opener);
        files.clock.seconds = 1765670400 + 16 * 3600;
        ControlFixture::write(files.iniFile(), "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=2"
                                               "\r\n[ontop]\r\nchecked=1\r\n");
        QByteArray grid("\xE8\x03\x00\x00\x05\x00\x00\x00", 8);
        const QByteArray cells[][5] = {{"1", first, "15", "60", "360"},
                                       {"2", second, "5", "15", "10"}};
        for (const auto &row : cells)
            for (const QByteArray &c : row)
                grid += char(c.size() + 1) + c + '#';
        ControlFixture::write(files.gridFile(), grid);
        ControlFixture::write(
            QString::fromStdString(files.control->historyPath()),
            QByteArray::fromStdString(historyHeader()) +
                line("08:00", "08:00",
                     "Er\xC3\xB6"
                     "ffnung",
                     1, first, 0, 0, 105, 15, 60) +
                line("08:00", "08:00",
                     "Er\xC3\xB6"
                     "ffnung",
                     2, second, 0, 0, 10, 5, 15) +
                line("11:31", "15:35", "Zeitnahme", 1, first, 245, 105, 360, 15, 60));
    }

    bool start()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        if (!QTest::qWaitForWindowActive(&form))
            return false;
        return QTest::qWaitFor([this] { return files.control->started(); }, 5000);
    }

    // Started, with a run of P2 going from 16:00.
    bool startP2()
    {
        if (!start())
            return false;
        form.setListSelectedIndex(1);
        files.control->BWeiterClick();
        return true;
    }

    // "Projekt", then "Verlauf…", by their access keys.
    VerlaufWindow *open()
    {
        QApplication::setActiveWindow(&form);
        if (!QTest::qWaitForWindowActive(&form))
            return nullptr;
        QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            return nullptr;
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
        VerlaufWindow *w = form.verlaufWindow();
        if (!w || !QTest::qWaitForWindowExposed(w))
            return nullptr;
        QApplication::setActiveWindow(w);
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }

    std::vector<HistoryLine> lines() const
    {
        return readHistoryContents(files.control->historyPath()).lines;
    }
    int minutes(int row) const { return std::stoi(files.cell(Column::PMinuten, row)); }

    TForm1 form;
    ControlFixture files;
};

QString describe(const HistoryLine &l)
{
    return QString::fromUtf8(kindWord(l.kind)) + ' ' +
           QString::asprintf("%02d:%02d", l.begin.hour, l.begin.minute) + '-' +
           QString::asprintf("%02d:%02d", l.end.hour, l.end.minute) + ' ' +
           QString::number(l.counted) + ' ' + QString::number(l.before) + '>' +
           QString::number(l.after) +
           (l.note.empty() ? "" : " \"" + QString::fromStdString(l.note) + '"');
}

QString added(const std::vector<HistoryLine> &lines, std::size_t from)
{
    QStringList parts;
    for (std::size_t i = from; i < lines.size(); ++i)
        parts << describe(lines[i]);
    return parts.join("; ");
}

// The cells of a row as shown: in the order of the columns on screen, the
// hidden ones left out.
QStringList tableRow(const VerlaufWindow *w, int row)
{
    const auto *table = w->findChild<QTableWidget *>("runs");
    QStringList cells;
    for (int v = 0; v < table->columnCount(); ++v) {
        const int c = table->horizontalHeader()->logicalIndex(v);
        if (!table->isColumnHidden(c))
            cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
    }
    return cells;
}

using Steps = std::function<void(Program &, VerlaufWindow &)>;

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestVerlaufWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensFromMenu();
    void actions_data();
    void actions();
    void runningRun();
    void runningRowAfterAnAbsenceTakenOut_data();
    void runningRowAfterAnAbsenceTakenOut();
    void minuteTickReadsOnlyOnANewDay();
    void overlapAsksFirst();
    void waitsWhileProjectValuesShown();
    void deletedProjectReadOnly();
    void otherMachinesReadOnly();
    void sameNameLabels();
    void typedAsWritten_data();
    void typedAsWritten();
    void longRunAsks_data();
    void longRunAsks();
    void controlsNamed();
};

void TestVerlaufWindow::opensFromMenu()
{
    Program p;
    QVERIFY(p.start());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    QVERIFY(!w->isModal());
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w->isWindow());
    QCOMPARE(w->day(), QDate(2025, 12, 14));
    QCOMPARE(tableRow(w, 0), (QStringList{"11:31", "15:35", "P1", "245", "255", ""}));
    // The week of the day, a Sunday: its one run.
    const QString week =
        "KW 50, 08.12.\u201314.12.: 4:05 (4,08 h) gearbeitet, 4:15 (4,25 h) gebucht";
    QCOMPARE(w->findChild<QLabel *>("week")->text(), week);
    // The day before has no run, but its week has; back to the day with its
    // button's key.
    accessKey(Qt::Key_V);
    QCOMPARE(w->day(), QDate(2025, 12, 13));
    QCOMPARE(w->findChild<QTableWidget *>("runs")->rowCount(), 0);
    QCOMPARE(w->findChild<QLabel *>("week")->text(), week);
    accessKey(Qt::Key_C);
    accessKey(Qt::Key_C);
    QCOMPARE(w->findChild<QLabel *>("week")->text(),
             "KW 51, 15.12.\u201321.12.: 0:00 (0,00 h) gearbeitet, 0:00 (0,00 h) gebucht");
    accessKey(Qt::Key_V);
    accessKey(Qt::Key_V);
    accessKey(Qt::Key_C);
    QCOMPARE(w->findChild<QTableWidget *>("runs")->rowCount(), 1);
    // The mode check marks stay as they were.
    QVERIFY(p.form.isChecked(MainWindowView::MenuItem::MenuStart));
}

void TestVerlaufWindow::actions_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("minutes"); // P1's

    QTest::newRow("change the end by Enter") << Steps([](Program &, VerlaufWindow &w) {
        DialogDriver driver([](QDialog &) {
            accessKey(Qt::Key_E);
            retype("14.12.2025 13:35");
            press(Qt::Key_Return);
        });
        QTest::keyClick(w.findChild<QTableWidget *>("runs"), Qt::Key_Return);
        QVERIFY(driver.seen && !driver.leftOpen);
    }) << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-13:35 125 105>240"
                                             << 240;
    QTest::newRow("delete by the Delete key") << Steps([](Program &, VerlaufWindow &w) {
        ModalBoxes boxes({ModalBoxes::click(QMessageBox::Ok)});
        QTest::keyClick(w.findChild<QTableWidget *>("runs"), Qt::Key_Delete);
        QCOMPARE(boxes.seen.size(), std::size_t(1));
        QVERIFY(boxes.seen[0].text.contains("11:31"));
    }) << "Storno 11:31-15:35 -245 360>105" << 105;
    QTest::newRow("delete cancelled") << Steps([](Program &, VerlaufWindow &w) {
        ModalBoxes boxes({ModalBoxes::key(Qt::Key_Escape)});
        QTest::keyClick(w.findChild<QTableWidget *>("runs"), Qt::Key_Delete);
        QCOMPARE(boxes.seen.size(), std::size_t(1));
    }) << "" << 360;
    QTest::newRow("add a forgotten run with a note") << Steps([](Program &, VerlaufWindow &) {
        DialogDriver driver([](QDialog &) {
            accessKey(Qt::Key_V);
            retype("14.12.2025 08:00");
            accessKey(Qt::Key_B);
            retype("14.12.2025 09:00");
            accessKey(Qt::Key_O);
            type("Telefonat");
            press(Qt::Key_Return, Qt::ControlModifier);
        });
        accessKey(Qt::Key_A);
        QVERIFY(driver.seen && !driver.leftOpen);
    }) << "Nachtrag 08:00-09:00 60 360>420 \"Telefonat\""
                                                     << 420;
    QTest::newRow("split") << Steps([](Program &, VerlaufWindow &) {
        DialogDriver driver([](QDialog &) {
            retype("14.12.2025 12:00");
            accessKey(Qt::Key_B);
            retype("14.12.2025 13:00");
            press(Qt::Key_Return);
        });
        accessKey(Qt::Key_P);
        QVERIFY(driver.seen && !driver.leftOpen);
    })
                           << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-12:00 29 105>135; "
                              "Korrektur 13:00-15:35 156 135>300"
                           << 300;
    QTest::newRow("note later") << Steps([](Program &, VerlaufWindow &) {
        DialogDriver driver([](QDialog &) {
            type("Angebot");
            press(Qt::Key_Return, Qt::ControlModifier);
        });
        accessKey(Qt::Key_O);
        QVERIFY(driver.seen && !driver.leftOpen);
    }) << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-15:35 245 105>360 \"Angebot\""
                                << 360;
    QTest::newRow("change, then undo")
        << Steps([](Program &, VerlaufWindow &w) {
               DialogDriver driver([](QDialog &) {
                   accessKey(Qt::Key_E);
                   retype("14.12.2025 13:35");
                   press(Qt::Key_Return);
               });
               QTest::keyClick(w.findChild<QTableWidget *>("runs"), Qt::Key_Return);
               QVERIFY(w.findChild<QPushButton *>("undo")->isEnabled());
               // The dialog gave back no active window under offscreen.
               QApplication::setActiveWindow(&w);
               QVERIFY(QTest::qWaitForWindowActive(&w));
               accessKey(Qt::Key_R);
               QVERIFY(!w.findChild<QPushButton *>("undo")->isEnabled());
           })
        << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-13:35 125 105>240; "
           "Storno 11:31-13:35 -125 240>105; Korrektur 11:31-15:35 245 105>360"
        << 360;
}

void TestVerlaufWindow::actions()
{
    QFETCH(Steps, steps);
    QFETCH(QString, lines);
    QFETCH(int, minutes);

    Program p;
    QVERIFY(p.start());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    const std::size_t before = p.lines().size();
    steps(p, *w);
    QCOMPARE(added(p.lines(), before), lines);
    QCOMPARE(p.minutes(1), minutes);
    // Saved at once: the table file holds it.
    p.files.restart();
    p.files.control->FormActivate();
    QCOMPARE(p.files.cell(Column::PMinuten, 1), std::to_string(minutes));
}

// The running run is shown, marked; "Beginn vorverlegen" and its note.
void TestVerlaufWindow::runningRun()
{
    Program p;
    QVERIFY(p.startP2());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    auto *table = w->findChild<QTableWidget *>("runs");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(tableRow(w, 1), (QStringList{"16:00", QString("l\u00e4uft"), "P2", "1", "", ""}));
    table->selectRow(1);
    DialogDriver driver([](QDialog &dialog) {
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QSpinBox *>("minutes"));
        type("25");
        QCOMPARE(dialog.findChild<QDateTimeEdit *>("begin")->dateTime().time(), QTime(15, 35));
        press(Qt::Key_Return);
    });
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(driver.seen && !driver.leftOpen);
    QCOMPARE(p.files.control->runningRun()->minzaehler, 10 + 1 + 25);
    QCOMPARE(tableRow(w, 1).mid(0, 4), (QStringList{"15:35", QString("l\u00e4uft"), "P2", "26"}));

    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    DialogDriver noteDriver([](QDialog &) {
        type("Skizze");
        press(Qt::Key_Return, Qt::ControlModifier);
    });
    accessKey(Qt::Key_O);
    QVERIFY(noteDriver.seen);
    QCOMPARE(p.files.control->runningRun()->note, std::string("Skizze"));
    const auto journal = parseRunJournal(
        ControlFixture::read(QString::fromStdString(p.files.control->journalPath())).toStdString());
    QVERIFY(journal);
    QCOMPARE(journal->note, std::string("Skizze"));
    QCOMPARE(journal->minzaehler, 36);
}

// After "Nicht zählen" the part before the absence is a line of its own; the
// running row counts only what came after, so the day's rows add up to what
// the sheet shows once the run is booked. Open from the start, the window
// follows the form's minute ticks, reads the new line after the answer and
// the booked run after BREAK; opened afterwards, it shows the same.
void TestVerlaufWindow::runningRowAfterAnAbsenceTakenOut_data()
{
    QTest::addColumn<bool>("openFirst");
    QTest::newRow("open all along") << true;
    QTest::newRow("opened after the answer") << false;
}

void TestVerlaufWindow::runningRowAfterAnAbsenceTakenOut()
{
    QFETCH(bool, openFirst);
    Program p;
    ControlFixture::write(p.files.iniFile(), ControlFixture::read(p.files.iniFile()) +
                                                 "\r\n[abwesenheit]\r\nan=1\r\nminuten=10\r\n");
    p.files.control->awayTime().setAwayTime(
        60000, [](std::string *) { return std::unique_ptr<IdleSource>(); });
    // The form's minute tick, after `n` minutes awake or asleep.
    const auto minutes = [&](int n, bool asleep) {
        p.files.clock.seconds += 60 * n;
        p.files.clock.boot += 60000 * n;
        if (!asleep)
            p.files.clock.monotonic += 60000 * n;
        p.form.minuteTick();
    };
    QVERIFY(p.startP2());
    VerlaufWindow *w = openFirst ? p.open() : nullptr;
    QVERIFY(w || !openFirst);
    for (int i = 0; i < 10; ++i)
        minutes(1, false);
    p.files.clock.seconds += 30 * 60; // asleep 16:10–16:40
    p.files.clock.boot += 30 * 60000;
    minutes(1, false);
    auto *drop = p.form.findChild<QPushButton *>("BNichtZaehlen");
    QVERIFY(drop && drop->isVisible());
    QTest::mouseClick(drop, Qt::LeftButton);
    for (int i = 0; i < 4; ++i)
        minutes(1, false);

    if (!openFirst)
        w = p.open();
    QVERIFY(w);
    auto *table = w->findChild<QTableWidget *>("runs");
    const auto shownMinutes = [&] {
        int shown = 0;
        for (int r = 0; r < table->rowCount(); ++r)
            if (tableRow(w, r)[2] == "P2")
                shown += tableRow(w, r)[3].toInt();
        return shown;
    };
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(tableRow(w, 2).mid(0, 4), (QStringList{"16:40", QString("l\u00e4uft"), "P2", "5"}));
    const int whileRunning = shownMinutes();

    QTest::mouseClick(p.form.findChild<QPushButton *>("BBreak"), Qt::LeftButton);
    QVERIFY(!p.files.control->runningRun());
    TimeSheetRequest request;
    request.from = request.to = CivilDate{2025, 12, 14};
    const TimeSheet sheet = computeTimeSheet(p.files.control->historyPath(), request);
    const auto p2 = std::find_if(sheet.projects.begin(), sheet.projects.end(),
                                 [](const ProjectSheet &s) { return s.name == "P2"; });
    QVERIFY(p2 != sheet.projects.end());
    QCOMPARE(whileRunning, int(p2->worked));
    QCOMPARE(whileRunning, 11 + 5); // 16:00–16:10 with its first minute, 16:40–16:45
    // Booked, the run is a line of the window's day like the part before it.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(tableRow(w, 2)[1], QString("16:45"));
    QCOMPARE(shownMinutes(), whileRunning);
}

// The minute tick counts the running row on without reading the history;
// the first tick of a new day reads it again.
void TestVerlaufWindow::minuteTickReadsOnlyOnANewDay()
{
    Program p;
    QVERIFY(p.startP2());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    auto *table = w->findChild<QTableWidget *>("runs");
    QCOMPARE(table->rowCount(), 2);

    // A line the window has not read: written by hand behind its back.
    const QString history = QString::fromStdString(p.files.control->historyPath());
    ControlFixture::write(history,
                          ControlFixture::read(history) +
                              line("12:00", "12:10", "Zeitnahme", 2, "P2", 11, 10, 15, 5, 15));
    p.files.clock.seconds += 60;
    p.form.minuteTick();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(tableRow(w, 1).mid(0, 4), (QStringList{"16:00", QString("l\u00e4uft"), "P2", "2"}));

    p.files.clock.seconds = 1765670400 + 86400 + 60; // 00:01 the next day
    p.form.minuteTick();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(tableRow(w, 1).mid(0, 3), (QStringList{"12:00", "12:10", "P2"}));
    QCOMPARE(tableRow(w, 2).mid(0, 4), (QStringList{"16:00", QString("l\u00e4uft"), "P2", "3"}));
}

// A change that makes two runs share minutes asks first; Cancel writes nothing.
void TestVerlaufWindow::overlapAsksFirst()
{
    Program p;
    QVERIFY(p.start());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    const std::size_t before = p.lines().size();
    ModalBoxes boxes({ModalBoxes::key(Qt::Key_Escape)});
    DialogDriver driver([](QDialog &) {
        accessKey(Qt::Key_V);
        retype("14.12.2025 12:00");
        accessKey(Qt::Key_B);
        retype("14.12.2025 13:00");
        press(Qt::Key_Return, Qt::ControlModifier);
    });
    accessKey(Qt::Key_A);
    QVERIFY(driver.seen);
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QVERIFY(boxes.seen[0].text.contains(QString::fromUtf8("überschneidet")));
    QCOMPARE(boxes.seen[0].defaultButton, QMessageBox::Cancel);
    QCOMPARE(p.lines().size(), before);
}

void TestVerlaufWindow::waitsWhileProjectValuesShown()
{
    Program p;
    QVERIFY(p.start());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    QVERIFY(w->findChild<QPushButton *>("change")->isEnabled());
    // "ändern", then "Projektwerte ändern" in the main window.
    p.form.findChild<QAction *>("Maendern")->trigger();
    p.form.setListSelectedIndex(0);
    p.form.findChild<QPushButton *>("BChange")->click();
    QVERIFY(p.files.control->correctionsWait());
    for (const char *name : {"change", "delete", "add", "split", "note"})
        QVERIFY2(!w->findChild<QPushButton *>(name)->isEnabled(), name);
    QVERIFY(w->findChild<QLabel *>("waiting")->isVisibleTo(w));
    p.form.findChild<QPushButton *>("BChRun")->click();
    QVERIFY(w->findChild<QPushButton *>("change")->isEnabled());
}

void TestVerlaufWindow::deletedProjectReadOnly()
{
    Program p;
    QVERIFY(p.start());
    p.form.setListSelectedIndex(0);
    ModalBoxes boxes({ModalBoxes::click(QMessageBox::Ok)});
    p.files.control->BDeleteClick();
    p.files.control->shutdown();
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    QCOMPARE(tableRow(w, 0)[2], QString("P1 (gel\u00f6scht)"));
    for (const char *name : {"change", "delete", "split", "note"})
        QVERIFY2(!w->findChild<QPushButton *>(name)->isEnabled(), name);
    const std::size_t before = p.lines().size();
    QTest::keyClick(w->findChild<QTableWidget *>("runs"), Qt::Key_Delete);
    QCOMPARE(p.lines().size(), before);
}

// With a shared folder the other machines' runs of the day stand among this
// machine's, grey, with their machine's name and a tool tip that says where
// to correct them; no correction takes them, and the week's sums hold their
// minutes. A change of their file shows at the window's next minute.
void TestVerlaufWindow::otherMachinesReadOnly()
{
    Program p;
    const QString shared = p.files.dir.path() + "/shared";
    QVERIFY(QDir(p.files.dir.path()).mkpath("shared"));
    ControlFixture::write(p.files.iniFile(), ControlFixture::read(p.files.iniFile()) +
                                                 "[gemeinsam]\r\nordner=" + shared.toUtf8() +
                                                 "\r\nrechner=Laptop\r\n");
    const QString desk = shared + "/taktomat-verlauf-Buero.csv";
    const QByteArray oelwerk = "\xC3\x96lwerk";
    ControlFixture::write(desk,
                          QByteArray::fromStdString(historyHeader()) +
                              line("08:00", "08:00", "Neu", 1, oelwerk, 0, 0, 0, 15, 60) +
                              line("12:00", "12:40", "Zeitnahme", 1, oelwerk, 40, 0, 45, 15, 60));
    QVERIFY(p.start());
    QVERIFY(p.form.findChild<QAction *>("MUebernehmen")->isVisible());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    auto *table = w->findChild<QTableWidget *>("runs");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(tableRow(w, 0), (QStringList{"11:31", "15:35", "P1", "Laptop", "245", "255", ""}));
    QCOMPARE(tableRow(w, 1),
             (QStringList{"12:00", "12:40", "\u00D6lwerk", "Buero", "40", "45", ""}));
    const QColor grey = w->palette().color(QPalette::PlaceholderText);
    for (int c = 0; c < table->columnCount(); ++c) {
        QCOMPARE(table->item(1, c)->foreground().color(), grey);
        QCOMPARE(table->item(1, c)->toolTip(),
                 QString("Auf dem Rechner Buero zeitgenommen; dort korrigieren."));
        QVERIFY(table->item(0, c)->toolTip().isEmpty());
        QVERIFY(table->item(0, c)->foreground().color() != grey);
    }
    QCOMPARE(w->findChild<QLabel *>("week")->text(),
             "KW 50, 08.12.\u201314.12.: 4:45 (4,75 h) gearbeitet, 5:00 (5,00 h) gebucht");

    table->selectRow(1);
    for (const char *name : {"change", "delete", "split", "note"})
        QVERIFY2(!w->findChild<QPushButton *>(name)->isEnabled(), name);
    QVERIFY(w->findChild<QPushButton *>("add")->isEnabled());
    const std::size_t before = p.lines().size();
    const QByteArray deskBytes = ControlFixture::read(desk);
    QTest::keyClick(table, Qt::Key_Delete);
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(p.lines().size(), before);
    QCOMPARE(ControlFixture::read(desk), deskBytes);
    table->selectRow(0);
    QVERIFY(w->findChild<QPushButton *>("change")->isEnabled());

    // The desk books another run; the window's next minute shows it.
    ControlFixture::write(
        desk, deskBytes + line("16:00", "16:10", "Zeitnahme", 1, oelwerk, 10, 45, 60, 15, 60));
    w->followOtherMachines();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(tableRow(w, 2).mid(0, 4), (QStringList{"16:00", "16:10", "\u00D6lwerk", "Buero"}));
}

// Two projects of one name are told apart by their labels: in the runs of
// the day, the running run and the projects of a forgotten run.
void TestVerlaufWindow::sameNameLabels()
{
    Program p("Kunde", "Kunde");
    QVERIFY(p.start());
    p.form.setListSelectedIndex(1);
    p.files.control->BWeiterClick(); // the second from 16:00
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    QCOMPARE(tableRow(w, 0)[2], QString("Kunde"));
    QCOMPARE(tableRow(w, 1)[2], QString("Kunde (2)"));
    QStringList offered;
    DialogDriver driver([&offered](QDialog &dialog) {
        auto *box = dialog.findChild<QComboBox *>("project");
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        press(Qt::Key_Escape);
    });
    accessKey(Qt::Key_A);
    QVERIFY(driver.seen);
    QVERIFY(!driver.leftOpen);
    QCOMPARE(offered, (QStringList{"Kunde", "Kunde (2)"}));
}

// A date and time typed with its dots as written, however the field was
// reached: by its access key, then over the whole text (Ctrl+A) or from its
// start (Home).
void TestVerlaufWindow::typedAsWritten_data()
{
    QTest::addColumn<QString>("before"); // keys after the access key
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime end(QDate(2025, 11, 30), QTime(23, 59));
    QTest::newRow("dots as written") << ""
                                     << "30.11.2025 23:59" << end;
    QTest::newRow("dots as written over the whole text") << "Ctrl+A"
                                                         << "30.11.2025 23:59" << end;
    QTest::newRow("dots as written from the start") << "Home"
                                                    << "30.11.2025 23:59" << end;
    QTest::newRow("parts of one digit")
        << "Ctrl+A"
        << "3.1.2026 9:05" << QDateTime(QDate(2026, 1, 3), QTime(9, 5));
    QTest::newRow("digits alone") << ""
                                  << "30112025 2359" << end;
}

void TestVerlaufWindow::typedAsWritten()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QDateTime, expected);
    Program p;
    QVERIFY(p.start());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    QDateTime got;
    DialogDriver driver([&](QDialog &dialog) {
        accessKey(Qt::Key_E);
        if (before == "Ctrl+A")
            press(Qt::Key_A, Qt::ControlModifier);
        else if (before == "Home")
            press(Qt::Key_Home);
        type(typed);
        got = dialog.findChild<QDateTimeEdit *>("end")->dateTime();
        press(Qt::Key_Escape);
    });
    accessKey(Qt::Key_Z);
    QVERIFY(driver.seen);
    QVERIFY(!driver.leftOpen);
    QCOMPARE(got, expected);
}

// A run typed in that is longer than a day's work asks first, default No;
// No goes back to the dialog with what was typed. The run of the fixture is
// 11:31–15:35 on 14 Dec.
void TestVerlaufWindow::longRunAsks_data()
{
    QTest::addColumn<QString>("action");    // "change": the end typed; "add": Von and Bis
    QTest::addColumn<QStringList>("typed"); // the times typed at first
    QTest::addColumn<bool>("ok");           // the answer to the question
    QTest::addColumn<QStringList>("again"); // typed when back in the dialog; none: Escape
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("lines");

    const QString q25 = "Die Zeitnahme dauert 25:43 Stunden. Trotzdem \u00fcbernehmen?";
    QTest::newRow("changed to 25:43 hours, OK")
        << "change" << QStringList{"15.12.2025 13:14"} << true << QStringList() << q25
        << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-13:14 1544 105>1650";
    QTest::newRow("changed to 25:43 hours, No, then typed right")
        << "change" << QStringList{"15.12.2025 13:14"} << false << QStringList{"14.12.2025 13:14"}
        << q25 << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-13:14 104 105>210";
    QTest::newRow("added over two midnights, No, then cancelled")
        << "add" << QStringList{"12.12.2025 23:00", "14.12.2025 01:00"} << false << QStringList()
        << "Die Zeitnahme dauert 26:00 Stunden. Trotzdem \u00fcbernehmen?"
        << "";
}

void TestVerlaufWindow::longRunAsks()
{
    QFETCH(QString, action);
    QFETCH(QStringList, typed);
    QFETCH(bool, ok);
    QFETCH(QStringList, again);
    QFETCH(QString, question);
    QFETCH(QString, lines);

    Program p;
    QVERIFY(p.start());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    const std::size_t before = p.lines().size();
    const auto typeTimes = [&action](const QStringList &times) {
        accessKey(action == "change" ? Qt::Key_E : Qt::Key_V);
        retype(times.value(0));
        if (action == "add") {
            accessKey(Qt::Key_B);
            retype(times.value(1));
        }
    };
    QString kept;
    DialogDriver driver(std::vector<DialogDriver::Steps>{
        [&](QDialog &) {
            typeTimes(typed);
            press(Qt::Key_Return);
        },
        [&](QDialog &dialog) {
            kept = dialog.findChild<QDateTimeEdit *>(action == "change" ? "end" : "begin")
                       ->dateTime()
                       .toString("dd.MM.yyyy HH:mm");
            if (again.isEmpty()) {
                press(Qt::Key_Escape);
                return;
            }
            typeTimes(again);
            press(Qt::Key_Return);
        }});
    ModalBoxes boxes({ModalBoxes::click(ok ? QMessageBox::Ok : QMessageBox::Cancel)});
    accessKey(action == "change" ? Qt::Key_Z : Qt::Key_A);
    QVERIFY(!driver.leftOpen);
    QCOMPARE(driver.shown, ok ? 1 : 2);
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen[0].text, question);
    if (!ok)
        QCOMPARE(kept, typed.value(0));
    QCOMPARE(added(p.lines(), before), lines);
}

void TestVerlaufWindow::controlsNamed()
{
    Program p;
    QVERIFY(p.start());
    VerlaufWindow *w = p.open();
    QVERIFY(w);
    for (QWidget *child : w->findChildren<QWidget *>()) {
        if (!(child->focusPolicy() & Qt::TabFocus) || child->parentWidget() != w)
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(child);
        QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(), qPrintable(child->objectName()));
    }
    QCOMPARE(w->windowTitle(), QString("Verlauf"));
}

QTEST_MAIN(TestVerlaufWindow)
#include "tst_verlaufwindow.moc"
