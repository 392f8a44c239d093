#include "controlfixture.h"
#include "dialogdriver.h"
#include "historyline.h"
#include "keyboard.h"
#include "modalboxes.h"
#include "settingsfile.h"
#include "tform1.h"
#include "timesheetdialog.h"

#include <QtTest>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTimeZone>

#include <algorithm>
#include <functional>

// "Zeitnachweis…" from the window, driven by keyboard: the save point first,
// the dialog's choices, the file beside the history and its opening.
class TestTimeSheetDialog : public QObject
{
    Q_OBJECT

private slots:
    void fileNames_data();
    void fileNames();
    void months_data();
    void months();
    void projectsOffered();
    void sameNameProjects();
    void eachRunChosen();
    void controlsNamed();
    void written_data();
    void written();
    void escapeWritesNothing();
    void sharedFolder();
    void pdf_data();
    void pdf();
    void runGoing_data();
    void runGoing();
    void failures_data();
    void failures();
};

namespace
{

// A dialog of its own, shown and active, for the tests of its choices.
struct ShownDialog {
    ShownDialog(const std::vector<std::string> &projects, bool runGoing, QDate today)
        : dialog(projects, runGoing, today)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ok = QTest::qWaitForWindowActive(&dialog);
    }
    TimeSheetDialog dialog;
    bool ok = false;
};

// The dialog runs modal inside the menu's key press: answered from the event
// loop, once, with steps that end by closing it.
using Driver = DialogDriver<TimeSheetDialog>;

// The program as main() builds it, on a temporary folder: the window bound
// to the control and to an opener that records what it is given.
struct Program {
    Program()
    {
        files.restartOn(form);
        form.bind(*files.control, files.opener);
    }

    // A table of these projects (Windows-1252 names) and the history of
    // tests/data beside it.
    void writeTable(const std::vector<QByteArray> &names)
    {
        ControlFixture::write(files.iniFile(), "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=" +
                                                   QByteArray::number(qsizetype(names.size())) +
                                                   "\r\n[ontop]\r\nchecked=1\r\n");
        QByteArray grid;
        for (const qint32 v : {qint32(1000), qint32(5)})
            for (int i = 0; i < 4; ++i)
                grid += char((v >> (8 * i)) & 0xFF);
        for (std::size_t r = 0; r < names.size(); ++r) {
            const QByteArray cells[] = {QByteArray::number(qsizetype(r + 1)), names[r], "15", "60",
                                        "0"};
            for (const auto &c : cells)
                grid += char(c.size() + 1) + c + '#';
        }
        ControlFixture::write(files.gridFile(), grid);
        QFile::remove(historyFile());
        QVERIFY(QFile::copy(TAKTOMAT_TEST_DATA "/verlauf-monat.csv", historyFile()));
        // After the history's last line, as a clock goes on: lines written
        // years before the ones above them would make it a sorted history.
        files.clock.seconds = 1803891600; // 2027-03-01 09:00 UTC
    }

    void start()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(files.control->started());
    }

    // "Projekt", then "Zeitnachweis…", by their access keys.
    void chooseTimeSheet()
    {
        QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Z);
    }

    QString historyFile() const { return files.workFolder + "taktomat-verlauf.csv"; }
    QStringList sheetsWritten() const
    {
        return QDir(files.workFolder).entryList({"zeitnachweis-*"}, QDir::Files | QDir::Dirs);
    }

    TForm1 form; // outlives the control bound to it
    ControlFixture files;
};

TimeSheetRequest month(int year, int monthOfYear, const std::string &project = std::string())
{
    TimeSheetRequest r;
    r.from = {year, monthOfYear, 1};
    r.to = {year, monthOfYear, daysInMonth(year, monthOfYear)};
    r.oneProject = !project.empty();
    r.project = project;
    return r;
}

} // namespace

Q_DECLARE_METATYPE(TimeSheetRequest)
Q_DECLARE_METATYPE(TimeSheetFileForm)

void TestTimeSheetDialog::fileNames_data()
{
    QTest::addColumn<TimeSheetRequest>("request");
    QTest::addColumn<TimeSheetFileForm>("form");
    QTest::addColumn<QString>("name");

    QTest::newRow("a month") << month(2026, 11) << TimeSheetFileForm::Html
                             << "zeitnachweis-2026-11.html";
    QTest::newRow("February of a leap year, CSV")
        << month(2028, 2) << TimeSheetFileForm::Csv << "zeitnachweis-2028-02.csv";
    TimeSheetRequest days = month(2026, 11);
    days.to.day = 29;
    QTest::newRow("not the whole month")
        << days << TimeSheetFileForm::Html << "zeitnachweis-2026-11-01-bis-2026-11-29.html";
    // Umlauts spelt out, every other run of characters one "-".
    QTest::newRow("one project") << month(2026, 11,
                                          "B\xE4"
                                          "ckerei; Nord \xDF"
                                          ".")
                                 << TimeSheetFileForm::Html
                                 << "zeitnachweis-2026-11-Baeckerei-Nord-ss.html";
    QTest::newRow("capital umlauts, digits")
        << month(2026, 11, "\xC4\xD6\xDC 2") << TimeSheetFileForm::Csv
        << "zeitnachweis-2026-11-AeOeUe-2.csv";
    QTest::newRow("a name of signs only")
        << month(2026, 11, "<&>") << TimeSheetFileForm::Csv << "zeitnachweis-2026-11-projekt.csv";
}

// Clients' sheets of one month never overwrite each other nor the sheet of
// all projects.
void TestTimeSheetDialog::fileNames()
{
    QFETCH(TimeSheetRequest, request);
    QFETCH(TimeSheetFileForm, form);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(timeSheetFileName(request, form)), name);
}

void TestTimeSheetDialog::months_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("keys"); // "d", "l", or "a" and the month typed
    QTest::addColumn<QDate>("month");

    QTest::newRow("dieser Monat, as it opens") << QDate(2026, 11, 30) << "" << QDate(2026, 11, 1);
    QTest::newRow("dieser Monat") << QDate(2026, 11, 30) << "d" << QDate(2026, 11, 1);
    QTest::newRow("letzter Monat") << QDate(2026, 11, 30) << "l" << QDate(2026, 10, 1);
    QTest::newRow("letzter Monat in January") << QDate(2027, 1, 1) << "l" << QDate(2026, 12, 1);
    QTest::newRow("letzter Monat from March 31st")
        << QDate(2028, 3, 31) << "l" << QDate(2028, 2, 1);
    QTest::newRow("anderer Monat") << QDate(2026, 11, 30) << "a022028" << QDate(2028, 2, 1);
}

// The month by its access key (the other one typed into its field), the
// whole month as the sheet's days, and the name of the file it gives.
void TestTimeSheetDialog::months()
{
    QFETCH(QDate, today);
    QFETCH(QString, keys);
    QFETCH(QDate, month);

    ShownDialog shown({}, false, today);
    QVERIFY(shown.ok);
    if (!keys.isEmpty()) {
        accessKey(keys.startsWith('d') ? Qt::Key_D : keys.startsWith('l') ? Qt::Key_L : Qt::Key_A);
        if (keys.size() > 1) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), shown.dialog.findChild<QDateEdit *>());
            type(keys.mid(1));
        }
    }
    const TimeSheetRequest r = shown.dialog.request();
    QCOMPARE(QDate(r.from.year, r.from.month, r.from.day), month);
    QCOMPARE(QDate(r.to.year, r.to.month, r.to.day), month.addMonths(1).addDays(-1));
    QVERIFY(!r.oneProject);
    QCOMPARE(shown.dialog.form(), TimeSheetFileForm::Html);
    QCOMPARE(shown.dialog.findChild<QLabel *>("fileName")->text(),
             "Datei: zeitnachweis-" + month.toString("yyyy-MM") + ".html im Arbeitsordner");
}

// The table's names once each in the sheet's German order (punctuation by
// its bytes, before letters); the one chosen by typing its first letter is
// asked for with its table bytes.
void TestTimeSheetDialog::projectsOffered()
{
    ShownDialog shown(
        {"Kunde 10", "Zeta", "\xD6lwerk", "_intern", "kunde 2", "Apfel", "Zeta", "(intern)", "Oma"},
        false, QDate(2026, 11, 3));
    QVERIFY(shown.ok);
    auto *combo = shown.dialog.findChild<QComboBox *>();
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    QCOMPARE(offered, (QStringList{"alle Projekte", "(intern)", "_intern", "Apfel", "kunde 2",
                                   "Kunde 10", "Ölwerk", "Oma", "Zeta"}));

    accessKey(Qt::Key_P);
    QCOMPARE(QApplication::focusWidget(), combo);
    // A letter beyond ASCII, as a German keyboard sends it.
    QTest::sendKeyEvent(QTest::Click, combo, Qt::Key_Odiaeresis, QStringLiteral("ö"),
                        Qt::NoModifier);
    accessKey(Qt::Key_C);
    const TimeSheetRequest r = shown.dialog.request();
    QVERIFY(r.oneProject);
    QCOMPARE(QByteArray::fromStdString(r.project), QByteArray("\xD6lwerk"));
    QCOMPARE(shown.dialog.form(), TimeSheetFileForm::Csv);
    QCOMPARE(shown.dialog.findChild<QLabel *>("fileName")->text(),
             "Datei: zeitnachweis-2026-11-Oelwerk.csv im Arbeitsordner");
}

// Two clients of one name: the dialog offers each by its label, and the
// second's sheet holds its run alone (worked 31 minutes, not 31 + 61).
void TestTimeSheetDialog::sameNameProjects()
{
    Program p;
    p.writeTable({"Kunde", "Kunde"});
    ControlFixture::write(
        p.historyFile(),
        QByteArray::fromStdString(historyHeader()) +
            "2026-11-01 08:00;2026-11-01 08:00;Er\xC3\xB6"
            "ffnung;1;Kunde;0;0;0;15;60\r\n"
            "2026-11-02 08:00;2026-11-02 08:00;Neu;2;Kunde;0;0;0;15;60\r\n"
            "2026-11-03 09:00;2026-11-03 10:00;Zeitnahme;1;Kunde;61;0;0;15;60\r\n"
            "2026-11-04 09:00;2026-11-04 09:30;Zeitnahme;2;Kunde;31;0;0;15;60\r\n");
    p.start();
    QStringList offered;
    Driver driver([&offered](TimeSheetDialog &dialog) {
        auto *combo = dialog.findChild<QComboBox *>();
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        accessKey(Qt::Key_A);
        press(Qt::Key_Tab);
        type("112026");
        accessKey(Qt::Key_P);
        press(Qt::Key_End);
        press(Qt::Key_Return);
    });
    ModalBoxes boxes;
    p.chooseTimeSheet();
    QVERIFY(driver.seen);
    QVERIFY(!driver.leftOpen);
    QVERIFY(boxes.seen.empty());
    QCOMPARE(offered, (QStringList{"alle Projekte", "Kunde", "Kunde (2)"}));

    QCOMPARE(p.sheetsWritten(), QStringList{"zeitnachweis-2026-11-Kunde-2.html"});
    const TimeSheet sheet =
        computeTimeSheet(p.historyFile().toStdString(), month(2026, 11, "Kunde (2)"));
    QCOMPARE(sheet.projects.size(), std::size_t(1));
    QCOMPARE(sheet.projects[0].worked, std::int64_t(31));
    QCOMPARE(ControlFixture::read(p.files.workFolder + p.sheetsWritten().value(0)),
             QByteArray::fromStdString(timeSheetHtml(sheet)));
}

// "Einzelnachweis" by its access key, on and off again: the request and the
// file name follow it.
void TestTimeSheetDialog::eachRunChosen()
{
    ShownDialog shown({"A"}, false, QDate(2026, 11, 3));
    QVERIFY(shown.ok);
    auto *label = shown.dialog.findChild<QLabel *>("fileName");
    QVERIFY(!shown.dialog.request().eachRun);
    accessKey(Qt::Key_E);
    QCOMPARE(QApplication::focusWidget(), shown.dialog.findChild<QCheckBox *>("eachRun"));
    QVERIFY(shown.dialog.request().eachRun);
    QCOMPARE(label->text(), "Datei: zeitnachweis-2026-11-einzeln.html im Arbeitsordner");
    accessKey(Qt::Key_E);
    QVERIFY(!shown.dialog.request().eachRun);
    QCOMPARE(label->text(), "Datei: zeitnachweis-2026-11.html im Arbeitsordner");
}

// Every control a key can reach has a name for a screen reader, and Tab
// reaches the month field, the project box and the buttons.
void TestTimeSheetDialog::controlsNamed()
{
    ShownDialog shown({"A"}, true, QDate(2026, 11, 3));
    QVERIFY(shown.ok);
    QSet<QWidget *> reached;
    for (int i = 0; i < 20; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && shown.dialog.isAncestorOf(focus));
        reached.insert(focus);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(focus);
        QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(),
                 qPrintable(focus->metaObject()->className()));
        press(Qt::Key_Tab);
    }
    QVERIFY(reached.contains(shown.dialog.findChild<QDateEdit *>()));
    QVERIFY(reached.contains(shown.dialog.findChild<QComboBox *>()));
    auto *eachRun = shown.dialog.findChild<QCheckBox *>("eachRun");
    QVERIFY(reached.contains(eachRun));
    QCOMPARE(QAccessible::queryAccessibleInterface(eachRun)->text(QAccessible::Name),
             "Einzelnachweis");
    QVERIFY(reached.contains(shown.dialog.findChild<QWidget *>("write")));
    QVERIFY(reached.contains(shown.dialog.findChild<QWidget *>("cancel")));
}

void TestTimeSheetDialog::written_data()
{
    QTest::addColumn<QString>("project"); // its first letter typed, or none
    QTest::addColumn<bool>("csv");
    QTest::addColumn<bool>("byButtonKey"); // Alt+S, else Enter
    QTest::addColumn<bool>("eachRun");     // Alt+E
    QTest::addColumn<TimeSheetRequest>("request");
    QTest::addColumn<QString>("file");

    QTest::newRow("all projects, page, Enter")
        << "" << false << false << false << month(2026, 12) << "zeitnachweis-2026-12.html";
    QTest::newRow("one project, CSV, Alt+S")
        << "m" << true << true << false << month(2026, 12, "M\xFCller & S\xF6hne")
        << "zeitnachweis-2026-12-Mueller-Soehne.csv";
    TimeSheetRequest eachRun = month(2026, 12);
    eachRun.eachRun = true;
    QTest::newRow("Einzelnachweis, page")
        << "" << false << false << true << eachRun << "zeitnachweis-2026-12-einzeln.html";
    eachRun = month(2026, 12, "M\xFCller & S\xF6hne");
    eachRun.eachRun = true;
    QTest::newRow("Einzelnachweis of one project, CSV")
        << "m" << true << true << true << eachRun
        << "zeitnachweis-2026-12-Mueller-Soehne-einzeln.csv";
}

// The other month typed in, a project, a form: the sheet of exactly that
// goes beside the history, and its full path to the opener. (The window's
// own lines, written by the save point, are dated by the test clock in March
// 2027 and fall outside the month.)
void TestTimeSheetDialog::written()
{
    QFETCH(QString, project);
    QFETCH(bool, csv);
    QFETCH(bool, byButtonKey);
    QFETCH(bool, eachRun);
    QFETCH(TimeSheetRequest, request);
    QFETCH(QString, file);

    Program p;
    p.writeTable({"M\xFCller & S\xF6hne", "<Gamma>"});
    p.start();
    Driver driver([&](TimeSheetDialog &) {
        accessKey(Qt::Key_A);
        press(Qt::Key_Tab);
        type("122026");
        if (!project.isEmpty()) {
            accessKey(Qt::Key_P);
            type(project);
        }
        if (csv)
            accessKey(Qt::Key_C);
        if (eachRun)
            accessKey(Qt::Key_E);
        if (byButtonKey)
            accessKey(Qt::Key_S);
        else
            press(Qt::Key_Return);
    });
    ModalBoxes boxes;
    p.chooseTimeSheet();
    QVERIFY(driver.seen);
    QVERIFY(!driver.leftOpen);
    QVERIFY(boxes.seen.empty());

    QCOMPARE(p.sheetsWritten(), QStringList{file});
    const QString path = p.files.workFolder + file;
    const TimeSheet sheet = computeTimeSheet(p.historyFile().toStdString(), request);
    const std::string expected = csv ? timeSheetCsv(sheet) : timeSheetHtml(sheet);
    QCOMPARE(ControlFixture::read(path), QByteArray::fromStdString(expected));
    QVERIFY(ControlFixture::read(path).contains("M\xC3\xBCller &"));
    QCOMPARE(ControlFixture::read(path).contains("Gamma"), project.isEmpty());
    // December's runs one by one: Müller's 22:00 on the 5th to 02:00 on the 7th.
    QCOMPARE(ControlFixture::read(path).contains("2026-12-05 22:00") ||
                 ControlFixture::read(path).contains("Sa 05.12.2026"),
             eachRun);
    QCOMPARE(p.files.opener.opened, std::vector<std::string>{path.toStdString()});
}

// With a shared folder in projzeit.ini the sheet is every machine's, written
// in the working folder; a conflict copy there is named in a box before the
// file opens.
void TestTimeSheetDialog::sharedFolder()
{
    Program p;
    p.writeTable({"M\xFCller & S\xF6hne", "<Gamma>"});
    const QString shared = p.files.workFolder + "../gemeinsam";
    QDir().mkpath(shared);
    QVERIFY(QFile::copy(TAKTOMAT_TEST_DATA "/verlauf-monat.csv",
                        shared + "/taktomat-verlauf-Buero.csv"));
    ControlFixture::write(shared + "/taktomat-verlauf-Laptop.csv",
                          "\xEF\xBB\xBF"
                          "Beginn;Ende;Art;Zeile;Projekt;Minuten gez\xC3\xA4hlt;vorher;nachher;"
                          "Arbeitseinheit;Summenrundung\r\n"
                          "2026-12-02 08:00;2026-12-02 08:45;Zeitnahme;1;Kasse;45;0;45;15;60\r\n");
    const QString copy = "taktomat-verlauf-Laptop (Konflikt).csv";
    QVERIFY(QFile::copy(shared + "/taktomat-verlauf-Laptop.csv", shared + "/" + copy));
    const QByteArray ini = ControlFixture::read(p.files.iniFile());
    ControlFixture::write(p.files.iniFile(),
                          ini + "[gemeinsam]\r\nordner=" + QDir(shared).absolutePath().toUtf8() +
                              "\r\nrechner=Buero\r\n");
    p.start();
    Driver driver([&](TimeSheetDialog &) {
        accessKey(Qt::Key_A);
        press(Qt::Key_Tab);
        type("122026");
        accessKey(Qt::Key_C);
        press(Qt::Key_Return);
    });
    ModalBoxes boxes;
    p.chooseTimeSheet();
    QVERIFY(driver.seen);

    QCOMPARE(p.sheetsWritten(), QStringList{"zeitnachweis-2026-12.csv"});
    QCOMPARE(QDir(shared).entryList(QDir::Files).size(), 3);
    Settings settings;
    settings.sharedFolder = QDir(shared).absolutePath().toStdString();
    settings.machine = "Buero";
    const TimeSheet sheet = computeTimeSheet(
        timeSheetSources("", settings, p.files.workFolder.toStdString()), month(2026, 12));
    // The laptop's "Kasse" beside the desk's projects.
    const TimeSheet desk =
        computeTimeSheet((shared + "/taktomat-verlauf-Buero.csv").toStdString(), month(2026, 12));
    QCOMPARE(sheet.projects.size(), desk.projects.size() + 1);
    QVERIFY(std::any_of(sheet.projects.begin(), sheet.projects.end(),
                        [](const ProjectSheet &c) { return c.name == "Kasse" && c.booked == 45; }));
    const QString path = p.files.workFolder + "zeitnachweis-2026-12.csv";
    QCOMPARE(ControlFixture::read(path), QByteArray::fromStdString(timeSheetCsv(sheet)));
    QCOMPARE(boxes.seen.size(), std::size_t(1));
    QVERIFY2(boxes.seen.front().text.endsWith("nicht):\n" + copy),
             qPrintable(boxes.seen.front().text));
    QCOMPARE(p.files.opener.opened, std::vector<std::string>{path.toStdString()});
}

void TestTimeSheetDialog::pdf_data()
{
    QTest::addColumn<QString>("project"); // its first letter typed, or none
    QTest::addColumn<bool>("clearClientCopy");
    QTest::addColumn<QString>("file");
    QTest::newRow("one project: the client's copy")
        << "m" << false << "zeitnachweis-2026-12-Mueller-Soehne-kunde.pdf";
    QTest::newRow("one project, the box cleared: the full sheet")
        << "m" << true << "zeitnachweis-2026-12-Mueller-Soehne.pdf";
    QTest::newRow("all projects: the full sheet") << "" << false << "zeitnachweis-2026-12.pdf";
}

// "PDF" by its access key F; for one project the client's copy is ticked
// by default and can be cleared with K.
void TestTimeSheetDialog::pdf()
{
    QFETCH(QString, project);
    QFETCH(bool, clearClientCopy);
    QFETCH(QString, file);
    Program p;
    p.writeTable({"M\xFCller & S\xF6hne", "<Gamma>"});
    p.start();
    bool ticked = false, enabled = false;
    Driver driver([&](TimeSheetDialog &dialog) {
        accessKey(Qt::Key_A);
        press(Qt::Key_Tab);
        type("122026");
        if (!project.isEmpty()) {
            accessKey(Qt::Key_P);
            type(project);
        }
        accessKey(Qt::Key_F);
        auto *clientCopy = dialog.findChild<QCheckBox *>("clientCopy");
        ticked = clientCopy->isChecked();
        enabled = clientCopy->isEnabled();
        if (clearClientCopy)
            accessKey(Qt::Key_K);
        press(Qt::Key_Return);
    });
    p.chooseTimeSheet();
    QVERIFY(driver.seen);
    QVERIFY(!driver.leftOpen);
    QCOMPARE(ticked, !project.isEmpty());
    QCOMPARE(enabled, !project.isEmpty());
    QCOMPARE(p.sheetsWritten(), QStringList{file});
    QVERIFY(ControlFixture::read(p.files.workFolder + file).startsWith("%PDF-"));
    QCOMPARE(p.files.opener.opened,
             std::vector<std::string>{(p.files.workFolder + file).toStdString()});
}

// Escape cancels: no sheet, nothing opened; the save point before the
// dialog has written the table all the same.
void TestTimeSheetDialog::escapeWritesNothing()
{
    Program p;
    p.start();
    Driver driver([](TimeSheetDialog &) {
        accessKey(Qt::Key_C);
        press(Qt::Key_Escape);
    });
    p.chooseTimeSheet();
    QVERIFY(driver.seen);
    QVERIFY(!driver.leftOpen);
    QVERIFY(p.sheetsWritten().isEmpty());
    QVERIFY(p.files.opener.opened.empty());
    QVERIFY(QFile::exists(p.files.gridFile()));
}

void TestTimeSheetDialog::runGoing_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("no run") << false;
    QTest::newRow("a run going") << true;
}

// The lines due are in the history before the dialog opens (here the
// change of a project's name); a running run goes on, unbooked, and the
// dialog says it is not on the sheet yet.
void TestTimeSheetDialog::runGoing()
{
    QFETCH(bool, running);

    Program p;
    p.start();
    WindowControl &control = *p.files.control;
    control.BChangeClick();
    p.form.setEditText(MainWindowView::Edit::EditPName, "Umbenannt");
    control.BChRunClick();
    if (running)
        control.BWeiterClick();
    QVERIFY(!ControlFixture::read(p.historyFile()).contains("Umbenannt"));
    QByteArray historyWhileOpen;
    bool noticeShown = false;
    Driver driver([&](TimeSheetDialog &dialog) {
        historyWhileOpen = ControlFixture::read(p.historyFile());
        auto *notice = dialog.findChild<QLabel *>("runGoing");
        noticeShown = notice && notice->isVisible();
        if (notice)
            QVERIFY(notice->text().startsWith("Die laufende Zeitnahme steht noch nicht im "
                                              "Zeitnachweis"));
        press(Qt::Key_Escape);
    });
    p.chooseTimeSheet();
    QVERIFY(driver.seen);
    QCOMPARE(noticeShown, running);
    QVERIFY(historyWhileOpen.contains(";\xC3\x84nderung;1;Umbenannt;"));
    QVERIFY(!historyWhileOpen.contains(";Zeitnahme;"));
    QCOMPARE(p.files.book->runActive(), running);
}

void TestTimeSheetDialog::failures_data()
{
    QTest::addColumn<bool>("writeFails"); // a folder stands where the sheet goes
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opened");

    QTest::newRow("not written") << true << QMessageBox::Critical
                                 << "Die Seite %1 kann nicht geschrieben werden: " << false;
    QTest::newRow("not opened") << false << QMessageBox::Information
                                << "Der Zeitnachweis konnte nicht geöffnet werden.\nBitte die "
                                   "Datei von Hand öffnen:\n%1"
                                << true;
}

// A sheet that cannot be written is reported with its path and not opened;
// an opener that fails leaves the user the path to open by hand.
void TestTimeSheetDialog::failures()
{
    QFETCH(bool, writeFails);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, text);
    QFETCH(bool, opened);

    Program p;
    p.start();
    p.files.opener.fails = true;
    // The month of the control's clock (UTC for the fixed clock).
    const QString month =
        QDateTime::fromSecsSinceEpoch(p.files.clock.seconds, QTimeZone::utc()).toString("yyyy-MM");
    const QString path = p.files.workFolder + "zeitnachweis-" + month + ".html";
    if (writeFails)
        QVERIFY(QDir().mkpath(path));
    Driver driver([](TimeSheetDialog &) { press(Qt::Key_Return); });
    ModalBoxes boxes;
    p.chooseTimeSheet();
    QVERIFY(driver.seen);
    QVERIFY(QFileInfo::exists(path));
    QTRY_COMPARE(boxes.seen.size(), std::size_t(1));
    QCOMPARE(boxes.seen[0].icon, icon);
    QVERIFY2(boxes.seen[0].text.startsWith(text.arg(path)), qPrintable(boxes.seen[0].text));
    QCOMPARE(p.files.opener.opened.size(), std::size_t(opened ? 1 : 0));
}

QTEST_MAIN(TestTimeSheetDialog)
#include "tst_timesheetdialog.moc"
