#include "controlfixture.h"
#include "historycheck.h"
#include "keyboard.h"
#include "modalboxes.h"
#include "runjournal.h"
#include "tform1.h"
#include "verlaufwindow.h"

#include <QtTest>

#include <QAccessible>
#include <QComboBox>
#include <QDateTimeEdit>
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
// answers the next one from the event loop with `steps` (which end by
// closing it); one the steps leave open is cancelled.
class DialogDriver : public QObject
{
public:
    using Steps = std::function<void(QDialog &)>;
    explicit DialogDriver(Steps steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::look);
        m_timer.start(5);
    }
    bool seen = false;
    bool leftOpen = false;

private:
    void look()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (seen || !dialog || dialog->objectName() != "VerlaufDialog" || !dialog->isVisible())
            return;
        seen = true;
        QApplication::setActiveWindow(dialog);
        if (QTest::qWaitForWindowActive(dialog))
            m_steps(*dialog);
        if (dialog->isVisible()) {
            leftOpen = true;
            dialog->reject();
        }
    }
    Steps m_steps;
    QTimer m_timer;
};

QByteArray line(const char *begin, const char *end, const char *kind, int row, const char *name,
                int counted, int before, int after, int takt, int sum)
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
    Program()
    {
        files.restartOn(form);
        form.bind(*files.control, files.opener);
        files.clock.seconds = 1765670400 + 16 * 3600;
        ControlFixture::write(files.iniFile(), "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=2"
                                               "\r\n[ontop]\r\nchecked=1\r\n");
        QByteArray grid("\xE8\x03\x00\x00\x05\x00\x00\x00", 8);
        const QByteArray cells[][5] = {{"1", "P1", "15", "60", "360"},
                                       {"2", "P2", "5", "15", "10"}};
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
                     1, "P1", 0, 0, 105, 15, 60) +
                line("08:00", "08:00",
                     "Er\xC3\xB6"
                     "ffnung",
                     2, "P2", 0, 0, 10, 5, 15) +
                line("11:31", "15:35", "Zeitnahme", 1, "P1", 245, 105, 360, 15, 60));
    }

    bool start()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        if (!QTest::qWaitForWindowActive(&form))
            return false;
        return QTest::qWaitFor([this] { return files.control->started(); }, 5000);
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

QStringList tableRow(const VerlaufWindow *w, int row)
{
    const auto *table = w->findChild<QTableWidget *>("runs");
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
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
    void overlapAsksFirst();
    void waitsWhileProjectValuesShown();
    void deletedProjectReadOnly();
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
    QVERIFY(p.start());
    p.form.setListSelectedIndex(1);
    p.files.control->BWeiterClick(); // P2 from 16:00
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
