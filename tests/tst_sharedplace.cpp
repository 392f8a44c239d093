#include "controlfixture.h"
#include "historycheck.h"
#include "historyreader.h"

#include <QtTest>

// This machine's history in a shared folder, through the control: where a
// booked run's line lands and what else is written there, the move into the
// folder and back, a name another machine uses, an unreachable folder, and a
// start that finds a move half done.
class TestSharedPlace : public QObject
{
    Q_OBJECT

private slots:
    void settingsNameTheFolder_data();
    void settingsNameTheFolder();
    void chooseAndLeave();
    void nameOfAnotherMachineRefused();
    void unreachableFolderLinesWait_data();
    void unreachableFolderLinesWait();
    void moveHalfDoneFinishedAtStart();
};

namespace
{

constexpr std::int64_t nine = 1765670400 + 9 * 3600; // 2025-12-14 09:00 UTC

struct Machine : ControlFixture {
    Machine()
    {
        QDir(dir.path()).mkpath("shared");
        shared = dir.path() + "/shared";
        writeFiles(2);
        clock.seconds = nine;
    }

    void withSection(const QByteArray &section) { write(iniFile(), read(iniFile()) + section); }
    void start()
    {
        guarded(*view, [this] { control->FormActivate(); });
        control->afterShown();
    }
    // A run of P1 for `minutes`, then BREAK.
    void timeRun(int minutes)
    {
        view->setListSelectedIndex(0);
        guarded(*view, [this] { control->BWeiterClick(); });
        for (int i = 0; i < minutes; ++i) {
            clock.seconds += 60;
            control->Timer1Timer();
        }
        guarded(*view, [this] { control->BBreakClick(); });
    }
    QString sharedFile() const { return shared + "/taktomat-verlauf-Laptop.csv"; }
    QString localFile() const { return workFolder + "taktomat-verlauf.csv"; }
    QStringList sharedNames() const
    {
        return QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::Dirs |
                                      QDir::NoDotAndDotDot);
    }
    // The kinds of the lines of `path`, as "Eröffnung 1", "Zeitnahme 1".
    static QStringList kinds(const QString &path)
    {
        QStringList out;
        for (const HistoryLine &l : readHistoryContents(path.toStdString()).lines)
            out << QString::fromUtf8(kindWord(l.kind)) + ' ' + QString::number(l.row);
        return out;
    }

    QString shared;
};

} // namespace

// The settings name the folder at start-up (written by hand or by another
// start): the machine's file is made there, nothing else is written there,
// and the working folder gets no history. A section chosen in another
// working folder does not apply here.
void TestSharedPlace::settingsNameTheFolder_data()
{
    QTest::addColumn<QString>("workFolderKey"); // "here", "elsewhere" or "none"
    QTest::addColumn<bool>("applies");
    QTest::newRow("chosen here") << "here" << true;
    QTest::newRow("no working folder named") << "none" << true;
    QTest::newRow("chosen in another working folder") << "elsewhere" << false;
}

void TestSharedPlace::settingsNameTheFolder()
{
    QFETCH(QString, workFolderKey);
    QFETCH(bool, applies);
    Machine m;
    QByteArray section = "[gemeinsam]\r\nordner=" + m.shared.toUtf8() + "\r\nrechner=Laptop\r\n";
    if (workFolderKey == "here")
        section += "arbeitsordner=" + m.workFolder.toUtf8() + "\r\n";
    else if (workFolderKey == "elsewhere")
        section += "arbeitsordner=" + m.dir.path().toUtf8() + "/anderswo\r\n";
    m.withSection(section);
    m.start();
    m.timeRun(10);
    QCOMPARE(m.view->errors, std::vector<std::string>());
    const QString history = applies ? m.sharedFile() : m.localFile();
    QCOMPARE(QString::fromStdString(m.control->historyPath()), history);
    QCOMPARE(Machine::kinds(history),
             (QStringList{"Er\u00f6ffnung 1", "Er\u00f6ffnung 2", "Zeitnahme 1"}));
    QCOMPARE(m.sharedNames(), applies ? QStringList{"taktomat-verlauf-Laptop.csv"} : QStringList{});
    QCOMPARE(QFile::exists(m.localFile()), !applies);
    QCOMPARE(ControlFixture::read(m.iniFile()).contains("angelegt=1"), applies);
}

// Chosen with a history in the working folder: it moves into the folder
// (kept as .bak where it was); the next run lands there. Left again: it moves
// back, and the folder holds nothing of this machine.
void TestSharedPlace::chooseAndLeave()
{
    Machine m;
    m.start();
    m.timeRun(5);
    const QByteArray before = ControlFixture::read(m.localFile());
    QVERIFY(!before.isEmpty());

    guarded(*m.view,
            [&] { m.control->chooseSharedFolder(m.shared.toStdString() + "/", "Laptop"); });
    QCOMPARE(m.view->errors, std::vector<std::string>());
    QCOMPARE(ControlFixture::read(m.sharedFile()), before);
    QCOMPARE(ControlFixture::read(m.localFile() + ".bak"), before);
    QVERIFY(!QFile::exists(m.localFile()));
    QVERIFY(m.view->toolTips[MainWindowView::MenuItem::MGemeinsam].find(
                "taktomat-verlauf-Laptop.csv") != std::string::npos);
    QVERIFY(m.view->enabledItems[MainWindowView::MenuItem::MKeinGemeinsam]);
    const QByteArray ini = ControlFixture::read(m.iniFile());
    QVERIFY(ini.contains("[gemeinsam]\r\nordner=" + m.shared.toUtf8() + "\r\nrechner=Laptop\r\n"));
    QVERIFY(ini.contains("angelegt=1"));

    m.timeRun(5);
    QCOMPARE(Machine::kinds(m.sharedFile()),
             (QStringList{"Er\u00f6ffnung 1", "Er\u00f6ffnung 2", "Zeitnahme 1", "Zeitnahme 1"}));
    QCOMPARE(m.sharedNames(), QStringList{"taktomat-verlauf-Laptop.csv"});

    // Leaving asks first; Cancel leaves everything as it is.
    m.view->answers = {false};
    guarded(*m.view, [&] { m.control->leaveSharedFolder(); });
    QVERIFY(QFile::exists(m.sharedFile()));
    m.view->answers = {true};
    guarded(*m.view, [&] { m.control->leaveSharedFolder(); });
    QCOMPARE(m.view->errors, std::vector<std::string>());
    QCOMPARE(m.sharedNames(), QStringList{});
    QCOMPARE(Machine::kinds(m.localFile()),
             (QStringList{"Er\u00f6ffnung 1", "Er\u00f6ffnung 2", "Zeitnahme 1", "Zeitnahme 1"}));
    QVERIFY(ControlFixture::read(m.iniFile()).contains("[gemeinsam]\r\nordner=\r\n"));
    QVERIFY(!m.view->enabledItems[MainWindowView::MenuItem::MKeinGemeinsam]);

    // The next start finds everything where it was left, in step.
    m.restart();
    m.start();
    QCOMPARE(QString::fromStdString(m.control->historyPath()), m.localFile());
    QCOMPARE(QString::fromStdString(
                 historyDiff(readHistoryContents(m.localFile().toStdString()).lines, *m.book)),
             QString());
}

// A name another machine's file already uses is refused; nothing moves.
void TestSharedPlace::nameOfAnotherMachineRefused()
{
    Machine m;
    m.start();
    m.timeRun(5);
    ControlFixture::write(m.sharedFile(), "fremd");
    guarded(*m.view, [&] { m.control->chooseSharedFolder(m.shared.toStdString(), "Laptop"); });
    QCOMPARE(m.view->errors.size(), std::size_t(1));
    QCOMPARE(ControlFixture::read(m.sharedFile()), QByteArray("fremd"));
    QVERIFY(QFile::exists(m.localFile()));
    QVERIFY(!ControlFixture::read(m.iniFile()).contains("gemeinsam"));
    // Nor a name that is none, or the working folder itself.
    guarded(*m.view, [&] { m.control->chooseSharedFolder(m.shared.toStdString(), "Lap top"); });
    guarded(*m.view, [&] { m.control->chooseSharedFolder(m.workFolder.toStdString(), "Laptop2"); });
    QCOMPARE(m.view->errors.size(), std::size_t(3));
    QCOMPARE(QString::fromStdString(m.control->historyPath()), m.localFile());
}

// Once made, the machine's file missing (an unmounted share leaves an empty
// mount point, or the folder is gone) is an unreachable folder: the lines
// wait in the journal of lines due, the window says so once, and the file is
// never made anew. Back again, the lines are appended as what they are.
void TestSharedPlace::unreachableFolderLinesWait_data()
{
    QTest::addColumn<bool>("folderGone");
    QTest::newRow("empty mount point") << false;
    QTest::newRow("folder gone") << true;
}

void TestSharedPlace::unreachableFolderLinesWait()
{
    QFETCH(bool, folderGone);
    Machine m;
    m.start();
    guarded(*m.view, [&] { m.control->chooseSharedFolder(m.shared.toStdString(), "Laptop"); });
    m.timeRun(5);
    const QByteArray whole = ControlFixture::read(m.sharedFile());
    const QString aside = m.dir.path() + "/aside";
    QVERIFY(QDir().rename(m.shared, aside));
    if (!folderGone)
        QVERIFY(QDir().mkpath(m.shared));

    const std::size_t notices = m.view->informations.size();
    m.timeRun(5);
    m.timeRun(5);
    QCOMPARE(m.view->informations.size(), notices + 1); // said once
    QVERIFY(!QFile::exists(m.sharedFile()));
    QVERIFY(QFile::exists(m.workFolder + "taktomat.faellig"));
    QVERIFY(!QFile::exists(m.localFile()));

    // A start while it is still away keeps the lines waiting too.
    m.restart();
    m.start();
    QVERIFY(!QFile::exists(m.sharedFile()));

    if (!folderGone)
        QVERIFY(QDir(m.shared).removeRecursively());
    QVERIFY(QDir().rename(aside, m.shared));
    QCOMPARE(ControlFixture::read(m.sharedFile()), whole);
    m.timeRun(5);
    QCOMPARE(Machine::kinds(m.sharedFile()),
             (QStringList{"Er\u00f6ffnung 1", "Er\u00f6ffnung 2", "Zeitnahme 1", "Zeitnahme 1",
                          "Zeitnahme 1", "Zeitnahme 1"}));
    QVERIFY(!QFile::exists(m.workFolder + "taktomat.faellig"));
    QCOMPARE(QString::fromStdString(
                 historyDiff(readHistoryContents(m.sharedFile().toStdString()).lines, *m.book)),
             QString());
}

// A kill after the copy into the folder but before the old file was put
// aside: both stand; the shared one counts, the old one becomes the .bak.
void TestSharedPlace::moveHalfDoneFinishedAtStart()
{
    Machine m;
    m.start();
    m.timeRun(5);
    const QByteArray history = ControlFixture::read(m.localFile());
    QVERIFY(QFile::copy(m.localFile(), m.sharedFile()));
    m.withSection("[gemeinsam]\r\nordner=" + m.shared.toUtf8() +
                  "\r\nrechner=Laptop\r\nangelegt=0\r\n");
    m.restart();
    m.start();
    QCOMPARE(m.view->errors, std::vector<std::string>());
    QVERIFY(!QFile::exists(m.localFile()));
    QCOMPARE(ControlFixture::read(m.localFile() + ".bak"), history);
    m.timeRun(5);
    QCOMPARE(Machine::kinds(m.sharedFile()),
             (QStringList{"Er\u00f6ffnung 1", "Er\u00f6ffnung 2", "Zeitnahme 1", "Zeitnahme 1"}));
}

QTEST_GUILESS_MAIN(TestSharedPlace)
#include "tst_sharedplace.moc"
