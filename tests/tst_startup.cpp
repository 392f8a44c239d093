/*
 * Drives the control through start-up, shutdown and closing against real files in a fixture's work
 * folder, then checks what the fake view shows and what is left on disk. Each test builds a
 * ControlFixture, writes the table and settings files it needs, calls FormActivate and then the
 * handlers a user would trigger. It compares the view's list, panels, menu checks, errors and
 * questions with what is expected. restart() brings up a fresh control on the same folder, so a
 * test can see what a shutdown or close left for the next start. Calls that are expected to report
 * an error run inside guarded.
 */
#include "controlfixture.h"
#include "taktomaterror.h"

#include <QtTest>

#include "historycheck.h"
#include "historyfile.h"

#include <sys/mount.h>
#include <sys/stat.h>

using View = MainWindowView;

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void startup_data();
    void startup();
    void startupRunsOnce();
    void moreRowsThanCount();
    void unreadableTableKeptAside();
    void tableRefusedForAccess_data();
    void tableRefusedForAccess();
    void shutdownWritesBothFiles();
    void failedTableSaveSkipsSettings();
    void endDuringRunBooksOnce();
    void closeDuringRun();
    void closeWithFailingSave_data();
    void closeWithFailingSave();
    void onTopChoiceStored();
};

// Each row gives the settings bytes and how many table rows to write, then the list and the single
// error expected after start-up.
void TestStartup::startup_data()
{
    QTest::addColumn<QByteArray>("ini"); // "" for no settings file
    QTest::addColumn<int>("tableRows");  // -1 for no table file
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("error");

    QTest::newRow("count 0 seeds the sample")
        << QByteArray("[panzahl]\r\nanz=0\r\n") << -1 << QStringList{"Muster Projekt"} << "";
    QTest::newRow("first start without files seeds the sample")
        << QByteArray() << -1 << QStringList{"Muster Projekt"} << "";
    // A stored count with no table file fails the load, so the error is shown and nothing is
    // selected.
    QTest::newRow("stored count without table file")
        << QByteArray("[panzahl]\r\nanz=2\r\n") << -1 << QStringList{} << "File not found";
    // With no settings file the list still shows all three rows the table file holds.
    QTest::newRow("table file without settings file loads one row")
        << QByteArray() << 3 << QStringList{"P1", "P2", "P3"} << "";
    QTest::newRow("stored count with table file")
        << QByteArray("[panzahl]\r\nanz=2\r\n") << 2 << QStringList{"P1", "P2"} << "";
}

void TestStartup::startup()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, tableRows);
    QFETCH(QStringList, list);
    QFETCH(QString, error);

    // The table is written first and the settings file removed after it, so a settings file exists
    // only when the row gives its bytes.
    ControlFixture f;
    if (tableRows >= 0)
        f.writeFiles(tableRows);
    QFile::remove(f.iniFile());
    if (!ini.isEmpty())
        f.write(f.iniFile(), ini);

    // The rows with an error make FormActivate report it, so the call runs inside guarded.
    guarded(*f.view, [&] { f.control->FormActivate(); });

    QStringList shown;
    for (const auto &item : f.view->list)
        shown << QString::fromStdString(item);
    QCOMPARE(shown, list);
    QVERIFY(!f.view->timerOn);
    QVERIFY(!QFile::exists(f.gridFile()) || tableRows >= 0); // start-up writes nothing
    // A clean start selects row 0, shows the choice group with the new-project group and the
    // monitor hidden, and checks the start menu item.
    if (error.isEmpty()) {
        QVERIFY(f.view->errors.empty());
        QCOMPARE(f.view->selected, 0);
        QVERIFY(!f.view->panels[View::Panel::GNeuGroup]);
        QVERIFY(!f.view->panels[View::Panel::GMonitor]);
        QVERIFY(f.view->panels[View::Panel::GAuswGroup]);
        QVERIFY(f.view->checks[View::MenuItem::MenuStart]);
    } else {
        QCOMPARE(f.view->errors, std::vector<std::string>{error.toStdString()});
        QCOMPARE(f.view->selected, -1);
        // The window stays as it was created, but for the timer.
        QVERIFY(f.view->panels[View::Panel::GMonitor]);
        QVERIFY(!f.view->checks[View::MenuItem::MenuStart]);
        // A tick in this state counts nothing and fails nothing.
        f.control->Timer1Timer();
        QCOMPARE(f.book->minzaehler(), 0);
    }
}

void TestStartup::startupRunsOnce()
{
    // A second FormActivate must not load or reset anything: the selection, the counter and the
    // running timer stay as they were.
    ControlFixture f;
    f.writeFiles(3);
    f.control->FormActivate();
    // Index 2 selects P3. As in endDuringRunBooksOnce, starting puts the counter at 11, so one
    // tick makes it 12.
    f.view->selected = 2;
    f.control->BWeiterClick();
    f.control->Timer1Timer();
    // Activated again (another program, a message box, stay on top).
    f.control->FormActivate();
    QCOMPARE(f.view->selected, 2);
    QCOMPARE(f.book->minzaehler(), 12);
    QVERIFY(f.view->timerOn);
    QVERIFY(f.view->panels[View::Panel::GMonitor]);
}

void TestStartup::moreRowsThanCount()
{
    // Four rows in the table but a stored count of 2: the load raises the count to 4, and shutdown
    // saves all four, so P4 is still in row 4 after a restart.
    ControlFixture f;
    f.writeFiles(4);
    f.write(f.iniFile(), "[panzahl]\r\nanz=2\r\n");
    f.control->FormActivate();
    QCOMPARE(f.book->projectCount(), 4);
    QCOMPARE(f.view->list.size(), std::size_t(4));
    f.control->shutdown();
    f.restart();
    f.control->FormActivate();
    QCOMPARE(f.book->projectCount(), 4);
    QCOMPARE(f.cell(Column::PName, 4), std::string("P4"));
}

void TestStartup::unreadableTableKeptAside()
{
    // Three bytes are shorter than the table header, so the load fails with "Read beyond end of
    // file".
    ControlFixture f;
    f.writeFiles(1);
    f.write(f.gridFile(), QByteArray("\xE8\x03\x00", 3));
    guarded(*f.view, [&] { f.control->FormActivate(); });
    QCOMPARE(f.view->errors, std::vector<std::string>{"Read beyond end of file"});

    // Shutdown keeps the unread bytes unchanged in the .bak file and writes a fresh table of one
    // empty row: the 8 header bytes and 5 empty records of 2 bytes each (length byte and "#"), 18
    // bytes in all.
    f.control->shutdown();
    QCOMPARE(ControlFixture::read(f.gridFile() + ".bak"), QByteArray("\xE8\x03\x00", 3));
    QCOMPARE(ControlFixture::read(f.gridFile()).size(), 8 + 5 * 2); // one empty row
}

// A table file start-up could not open for access (a read-only file, a
// read-only share) is never saved over and never reconciled: while it cannot
// be opened, no save point writes the table, a history line or the settings,
// and says so; closing ends without a question. Once it opens, the next
// save point loads it and the list fills; the history gets no "Abgleich".
void TestStartup::tableRefusedForAccess_data()
{
    QTest::addColumn<bool>("share");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only share") << true;
}

// The first session writes the table, the settings and a history line with P2 at 15; the second
// session runs on the refused table and its files are compared byte for byte with those snapshots.
void TestStartup::tableRefusedForAccess()
{
    QFETCH(bool, share);
    ControlFixture f;
    const std::string work = f.workFolder.toStdString();
    // Detaches the tmpfs on every way out of the test, including QSKIP and failing checks; an
    // empty folder means nothing was mounted.
    struct Unmount {
        std::string folder;
        ~Unmount()
        {
            if (!folder.empty())
                ::umount2(folder.c_str(), MNT_DETACH);
        }
    } unmount;
    if (share) {
        // The tmpfs covers the work folder before any file is written, so the fixture's files live
        // on the mount that is later made read-only.
        if (::mount("tmpfs", work.c_str(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("cannot mount a tmpfs (needs root)");
        unmount.folder = work;
    }
    // Makes the table unopenable for writing either by remounting the whole share read-only or by
    // setting the file alone to 0444; returns whether that worked.
    const auto setReadOnly = [&](bool readOnly) {
        if (share)
            return ::mount(nullptr, work.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                           nullptr) == 0;
        return ::chmod(qPrintable(f.gridFile()), readOnly ? 0444 : 0644) == 0;
    };
    f.writeFiles(2);
    f.control->FormActivate();
    f.control->afterShown();
    f.view->setListSelectedIndex(1);
    f.control->BWeiterClick();
    f.control->BBreakClick(); // P2: 10 -> 15
    QVERIFY(f.control->FormClose());
    const QString history = f.workFolder + HistoryFile::fileName;
    // Snapshots of all three files as the first session left them.
    const QByteArray grid = ControlFixture::read(f.gridFile());
    const QByteArray lines = ControlFixture::read(history);
    const QByteArray ini = ControlFixture::read(f.iniFile());
    QVERIFY(setReadOnly(true));

    f.restart();
    guarded(*f.view, [&] { f.control->FormActivate(); });
    f.control->afterShown();
    // Only the refusal is reported at start-up and the list stays empty.
    QCOMPARE(f.view->errors, std::vector<std::string>{"File access denied"});
    QVERIFY(f.view->list.empty());
    // A new window position shows whether any save point writes the settings while the table is
    // refused.
    f.view->top = 99;
    guarded(*f.view, [&] { f.control->MenuStartClick(); });
    guarded(*f.view, [&] { f.control->MneuClick(); });
    // The load's error plus one refusal for each of the two save points.
    QCOMPARE(f.view->errors.size(), std::size_t(3));
    // The first refusal names the table and says nothing is saved; errorPaths gives where the path
    // stands inside the message.
    const std::string &refused = f.view->errors[1];
    QVERIFY2(refused.find("kann nicht ge\xF6"
                          "ffnet werden: File access denied") != std::string::npos &&
                 refused.find("speichert nichts") != std::string::npos,
             refused.c_str());
    QCOMPARE(QString::fromStdString(
                 refused.substr(f.view->errorPaths[1].offset, f.view->errorPaths[1].length)),
             f.gridFile());
    // Closing reports the refusal again but asks no question and does not block the close.
    QVERIFY(f.control->FormClose());
    QVERIFY(f.view->questions.empty());
    QCOMPARE(f.view->errors.size(), std::size_t(4));
    QCOMPARE(ControlFixture::read(f.gridFile()), grid);
    QCOMPARE(ControlFixture::read(history), lines);
    QCOMPARE(ControlFixture::read(f.iniFile()), ini);
    // Unlike an unreadable table, a refused one is not moved aside.
    QVERIFY(!QFile::exists(f.gridFile() + ".bak"));

    // Writable again in the same session: the next save point loads it.
    QVERIFY(setReadOnly(false));
    // The menu click is the next save point: it loads the table, fills the list with P2 still at
    // 15, leaves the table bytes alone and now writes the settings with top=99.
    f.control->MenuStartClick();
    QCOMPARE(listNames(*f.view), (QStringList{"P1", "P2"}));
    QCOMPARE(f.cell(Column::PMinuten, 2), std::string("15"));
    QCOMPARE(ControlFixture::read(f.gridFile()), grid);
    QVERIFY(ControlFixture::read(f.iniFile()).contains("top=99"));
    f.restart();
    f.control->FormActivate();
    f.control->afterShown();
    // After a restart the history is unchanged and matches the book with no difference, so no
    // reconciliation line was added.
    QCOMPARE(ControlFixture::read(history), lines);
    QCOMPARE(QString::fromStdString(
                 historyDiff(readHistoryContents(history.toStdString()).lines, *f.book)),
             QString());
}

void TestStartup::shutdownWritesBothFiles()
{
    ControlFixture f;
    f.writeFiles(2);
    f.control->FormActivate();
    // A negative position is stored as well.
    f.view->top = 33;
    f.view->left = -7;
    f.control->shutdown();
    const QByteArray grid = ControlFixture::read(f.gridFile());
    f.control->shutdown(); // with no run, both files are rewritten unchanged
    QCOMPARE(ControlFixture::read(f.gridFile()), grid);
    QVERIFY(ControlFixture::read(f.iniFile()).contains("top=33"));
    QVERIFY(ControlFixture::read(f.iniFile()).contains("left=-7"));
}

void TestStartup::failedTableSaveSkipsSettings()
{
    ControlFixture f;
    f.write(f.iniFile(), "[panzahl]\r\nanz=0\r\n");
    f.control->FormActivate();
    QDir(f.workFolder).mkdir("gridsave.txt"); // a folder where the table file belongs
    // The table save fails on the folder, and the settings file keeps its exact bytes, so a failed
    // table save stops the shutdown before the settings are written.
    QVERIFY_THROWS_EXCEPTION(TaktomatError, f.control->shutdown());
    QCOMPARE(ControlFixture::read(f.iniFile()), QByteArray("[panzahl]\r\nanz=0\r\n"));
}

void TestStartup::endDuringRunBooksOnce()
{
    ControlFixture f;
    f.writeFiles(1);
    f.control->FormActivate();
    f.control->BWeiterClick(); // booked 10: counter 11
    for (int i = 0; i < 5; ++i)
        f.control->Timer1Timer(); // 16: books up(16, 5) = 20
    // Ending only asks the window to close once; the booking happens in FormClose.
    f.control->MEndeClick();
    QCOMPARE(f.view->closeRequests, 1);
    QVERIFY(f.control->FormClose());
    // 20 both in memory and after a restart shows the run was booked once, not a second time by
    // the close.
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("20"));
    f.restart();
    f.control->FormActivate();
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("20"));
}

void TestStartup::closeDuringRun()
{
    ControlFixture f;
    f.writeFiles(2);
    f.control->FormActivate();
    // Index 1 is P2; after one tick closing stops the timer and books the run on P2 only, from 10
    // to 15, while P1 keeps 10.
    f.view->selected = 1;
    f.control->BWeiterClick();
    f.control->Timer1Timer();
    QVERIFY(f.control->FormClose());
    QVERIFY(!f.view->timerOn);
    f.restart();
    f.control->FormActivate();
    QCOMPARE(f.cell(Column::PMinuten, 2), std::string("15"));
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("10"));
}

void TestStartup::closeWithFailingSave_data()
{
    QTest::addColumn<bool>("endAnyway");
    QTest::newRow("OK ends without saving") << true;
    QTest::newRow("Cancel keeps the window") << false;
}

void TestStartup::closeWithFailingSave()
{
    QFETCH(bool, endAnyway);
    ControlFixture f;
    f.writeFiles(1);
    f.control->FormActivate();
    f.control->BWeiterClick();
    // A folder in the table file's place makes the save fail during the close.
    QFile::remove(f.gridFile());
    QDir(f.workFolder).mkdir("gridsave.txt");
    // The single queued answer is the reply to the question the failed save asks; FormClose
    // returns it.
    f.view->answers = {endAnyway};
    QCOMPARE(f.control->FormClose(), endAnyway);
    QCOMPARE(f.view->errors.size(), std::size_t(1));
    QCOMPARE(f.view->questions.size(), std::size_t(1));
    // The run is booked in memory once and not again by a second try.
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("15"));
    // With the folder gone the next close saves, and the minutes stay at 15.
    QDir(f.workFolder).rmdir("gridsave.txt");
    QVERIFY(f.control->FormClose());
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("15"));
}

void TestStartup::onTopChoiceStored()
{
    ControlFixture f;
    // The stored choice checked=0 clears the menu check at start-up.
    f.write(f.iniFile(), "[panzahl]\r\nanz=0\r\n[ontop]\r\nchecked=0\r\n");
    f.control->FormActivate();
    QVERIFY(!f.view->checks[View::MenuItem::StayonTop]);
    QVERIFY(f.view->stayOnTop); // the window stays on top as it was created
    // The first click checks the item while the window stays on top; the second clears both, and
    // shutdown stores checked=0.
    f.control->StayonTopClick();
    QVERIFY(f.view->checks[View::MenuItem::StayonTop]);
    QVERIFY(f.view->stayOnTop);
    f.control->StayonTopClick();
    QVERIFY(!f.view->checks[View::MenuItem::StayonTop]);
    QVERIFY(!f.view->stayOnTop);
    f.control->shutdown();
    QVERIFY(ControlFixture::read(f.iniFile()).contains("checked=0"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
