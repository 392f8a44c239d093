#include "desktopopener.h"

#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <signal.h>

// The desktop's opener as the program starts it: "xdg-open" found on PATH,
// here a script that records its argument and ends as the row says.
class TestDesktopOpener : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outcome_data();
    void outcome();
    void stillRunning();

private:
    // Puts an "xdg-open" with the given body (after it has written its
    // argument to "argument") alone on PATH.
    void installOpener(const QByteArray &body);

    std::unique_ptr<QTemporaryDir> m_folder; // a fresh one for each test
    QString m_dir;
    QByteArray m_path;
};

void TestDesktopOpener::init()
{
    m_path = qgetenv("PATH");
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_dir = m_folder->path();
    QVERIFY(QDir(m_dir).mkpath("bin"));
    // Only the stand-in: a real xdg-open must not answer for a missing one.
    qputenv("PATH", QFile::encodeName(m_dir + "/bin"));
}

void TestDesktopOpener::cleanup()
{
    qputenv("PATH", m_path);
    m_folder.reset();
}

void TestDesktopOpener::installOpener(const QByteArray &body)
{
    QFile script(m_dir + "/bin/xdg-open");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(m_dir) + "/argument'\n" +
                 body + "\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestDesktopOpener::outcome_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("opened");

    QTest::newRow("opened") << true << QByteArray("exit 0") << true;
    // xdg-open's code for "no program for this type found".
    QTest::newRow("exit 3") << true << QByteArray("exit 3") << false;
    QTest::newRow("killed") << true << QByteArray("kill -9 $$") << false;
    QTest::newRow("no xdg-open") << false << QByteArray() << false;
}

void TestDesktopOpener::outcome()
{
    QFETCH(bool, installed);
    QFETCH(QByteArray, body);
    QFETCH(bool, opened);
    if (installed)
        installOpener(body);

    // The path reaches the opener as one argument, untouched by any shell.
    const QString file = m_dir + QString::fromUtf8("/j\xC3\xBCrgen $(touch x) 'a' \"b\"; c.txt");
    DesktopOpener opener;
    QCOMPARE(opener.open(QFile::encodeName(file).toStdString()), opened);
    QCOMPARE(QFile::exists(m_dir + "/argument"), installed);
    if (installed) {
        QFile argument(m_dir + "/argument");
        QVERIFY(argument.open(QIODevice::ReadOnly));
        QCOMPARE(QFile::decodeName(argument.readAll()), file);
    }
}

// An opener still running after the wait has opened the file (some desktops
// run the editor in its process); it is left running and not ended.
void TestDesktopOpener::stillRunning()
{
    const QString ended = m_dir + "/ended";
    const QString pidFile = m_dir + "/pid";
    installOpener("echo $$ > '" + QFile::encodeName(pidFile) + "'; /bin/sleep 1; echo > '" +
                  QFile::encodeName(ended) + "'; exit 3");
    DesktopOpener opener(100);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(opener.open(QFile::encodeName(m_dir + "/report.txt").toStdString()));
    QVERIFY(clock.elapsed() < 900);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ended), 10000);

    // Once it has ended, the opener's process object goes away by itself
    // (nothing is left behind for the leak check of the sanitizer build).
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const pid_t openerPid = static_cast<pid_t>(pid.readAll().trimmed().toLongLong());
    QVERIFY(openerPid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(openerPid, 0) != 0, 10000);
    QTest::qWait(300);
}

QTEST_GUILESS_MAIN(TestDesktopOpener)
#include "tst_desktopopener.moc"
