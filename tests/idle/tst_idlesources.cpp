// The idle sources against real display servers and stand-ins, one desktop a
// run: idle_test.sh sets up the desktop and names it in TAKTOMAT_IDLE_DESKTOP
//   x11      a plain X server (Xvfb), input by xdotool;
//   gnome    the GNOME monitor stand-in on a private session bus, with an X
//            server beside it (GNOME comes first);
//   wayland  the stand-in compositor with ext-idle-notify-v1, with an X server
//            and a session bus beside it (Wayland comes before X);
//   none     weston with XWayland and a session bus: no source sees the input.
// Each check runs with a threshold of half a second and waits for the real
// reports.
#include "idle/idlesourcechoice.h"
#include "systemclock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace
{

constexpr std::int64_t thresholdMs = 500;
// How late a report may come on a busy machine; a source that took the moment
// the threshold passed for the last input would be a whole threshold late.
constexpr std::int64_t slackMs = 300;
constexpr int waitMs = 10000;

// The clock the sources are handed, a day ahead of the machine's: a source
// that read the machine's clock itself would report its moments a day early.
class DayAheadClock : public SystemClock
{
public:
    std::int64_t nowMs() const override { return SystemClock::nowMs() + 24 * 3600 * 1000; }
};
const DayAheadClock testClock;

std::int64_t nowMs()
{
    return testClock.nowMs();
}

struct Reports {
    std::vector<std::int64_t> idleSince;
    std::vector<std::int64_t> idleReportedAt;
    std::vector<std::int64_t> activeAt;
};

void watch(IdleSource &source, Reports &reports)
{
    source.start(
        thresholdMs,
        [&reports](std::int64_t idleSince) {
            reports.idleSince.push_back(idleSince);
            reports.idleReportedAt.push_back(nowMs());
        },
        [&reports](std::int64_t activeAt) { reports.activeAt.push_back(activeAt); });
}

} // namespace

class TestIdleSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chosenSource();
    void idleSinceLastInputThenActive();
    void stopEndsReports();
    void startedWhileIdle();

private:
    // Stands for the user's input; the moments just before and after it.
    std::pair<std::int64_t, std::int64_t> giveInput();
    // The watches the stand-in still holds for the source, -1 where the
    // desktop cannot tell.
    int watchesHeld();

    QByteArray desktop_ = qgetenv("TAKTOMAT_IDLE_DESKTOP");
    QProcess standIn_;
    QTemporaryDir runtime_;
    int inputs_ = 0;
};

void TestIdleSources::initTestCase()
{
    if (desktop_.isEmpty())
        QSKIP("run by idle_test.sh, which sets up a desktop");
    if (desktop_ == "gnome") {
        standIn_.start(QStringLiteral(MUTTER_STANDIN_PATH), {});
        QVERIFY2(standIn_.waitForStarted(), qPrintable(standIn_.errorString()));
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QVERIFY(bus);
        QTRY_VERIFY_WITH_TIMEOUT(
            bus->isServiceRegistered(QStringLiteral("org.gnome.Mutter.IdleMonitor")).value(),
            waitMs);
    } else if (desktop_ == "wayland") {
        QVERIFY(runtime_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        standIn_.setProcessEnvironment(environment);
        standIn_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        standIn_.start(QStringLiteral(COMPOSITOR_STANDIN_PATH), {});
        QVERIFY2(standIn_.waitForStarted(), qPrintable(standIn_.errorString()));
        QVERIFY(standIn_.waitForReadyRead(waitMs));
        const QByteArray ready = standIn_.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        qputenv("WAYLAND_DISPLAY", ready.mid(6));
    }
}

void TestIdleSources::cleanupTestCase()
{
    if (standIn_.state() == QProcess::NotRunning)
        return;
    standIn_.closeWriteChannel(); // ends the compositor stand-in
    standIn_.terminate();
    standIn_.waitForFinished();
}

std::pair<std::int64_t, std::int64_t> TestIdleSources::giveInput()
{
    const std::int64_t before = nowMs();
    ++inputs_;
    if (desktop_ == "x11") {
        // Input through the XTEST extension, as a device would give it.
        const QString x = QString::number(100 + 50 * (inputs_ % 2));
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), x, x}) != 0)
            qFatal("xdotool failed");
    } else if (desktop_ == "gnome") {
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                QStringLiteral("/de/taktomat/IdleStandIn"),
                QStringLiteral("de.taktomat.IdleStandIn"), QStringLiteral("Input")));
        if (reply.type() != QDBusMessage::ReplyMessage)
            qFatal("the GNOME stand-in took no input");
    } else if (desktop_ == "wayland") {
        standIn_.write("input\n");
        standIn_.waitForBytesWritten();
    }
    return {before, nowMs()};
}

int TestIdleSources::watchesHeld()
{
    if (desktop_ == "gnome") {
        const QDBusReply<uint> count =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                QStringLiteral("/de/taktomat/IdleStandIn"),
                QStringLiteral("de.taktomat.IdleStandIn"), QStringLiteral("WatchCount")));
        return count.isValid() ? int(count.value()) : -2;
    }
    if (desktop_ == "wayland") {
        standIn_.write("count\n");
        if (!standIn_.waitForReadyRead(waitMs))
            return -2;
        const QByteArray line = standIn_.readLine().trimmed();
        return line.startsWith("notifications ") ? line.mid(14).toInt() : -2;
    }
    return -1;
}

void TestIdleSources::chosenSource()
{
    const IdleSourceChoice choice = chooseIdleSource(testClock, QStringLiteral(IDLE_MODULE_FOLDER));
    if (desktop_ == "none") {
        QVERIFY(!choice.source);
        QCOMPARE(choice.reason, noIdleSourceText());
        // Each refused for the reason that holds on this desktop: the bus
        // answers, but without the monitor; the compositor answers, but
        // without the protocol; the X server is XWayland's.
        const QStringList expected{
            QStringLiteral("GNOME: nobody owns org.gnome.Mutter.IdleMonitor on the session bus"),
            QStringLiteral("Wayland: the compositor offers no ext_idle_notifier_v1"),
            QStringLiteral("X11: the session is a Wayland session, whose X server XWayland "
                           "sees only the input of X windows")};
        QCOMPARE(choice.refused, expected);
        return;
    }
    QVERIFY2(choice.source, qPrintable(choice.refused.join(QLatin1String("; "))));
    const std::map<QByteArray, std::string> names{
        {"x11", "X11"}, {"gnome", "GNOME"}, {"wayland", "Wayland"}};
    QCOMPARE(choice.source->name(), names.at(desktop_));
    QVERIFY(choice.reason.isEmpty());
}

void TestIdleSources::idleSinceLastInputThenActive()
{
    if (desktop_ == "none")
        QSKIP("no source on this desktop");
    IdleSourceChoice choice = chooseIdleSource(testClock, QStringLiteral(IDLE_MODULE_FOLDER));
    QVERIFY(choice.source);
    Reports reports;
    watch(*choice.source, reports);

    // Two absences in a row: the source watches on after the return.
    for (std::size_t round = 1; round <= 2; ++round) {
        const auto [before, after] = giveInput();
        QTRY_COMPARE_WITH_TIMEOUT(reports.idleSince.size(), round, waitMs);
        QCOMPARE(reports.activeAt.size(), round - 1);
        const std::int64_t idleSince = reports.idleSince.back();
        QVERIFY2(idleSince >= before - 20 && idleSince <= after + slackMs,
                 qPrintable(QStringLiteral("input at %1..%2, idle since %3")
                                .arg(before)
                                .arg(after)
                                .arg(idleSince)));
        QVERIFY(reports.idleReportedAt.back() >= before + thresholdMs - 20);

        const auto [back, backAfter] = giveInput();
        QTRY_COMPARE_WITH_TIMEOUT(reports.activeAt.size(), round, waitMs);
        QVERIFY2(reports.activeAt.back() >= back && reports.activeAt.back() <= backAfter + slackMs,
                 qPrintable(QStringLiteral("input at %1..%2, active at %3")
                                .arg(back)
                                .arg(backAfter)
                                .arg(reports.activeAt.back())));
        QCOMPARE(reports.idleSince.size(), round);
    }
    choice.source->stop();
}

void TestIdleSources::stopEndsReports()
{
    if (desktop_ == "none")
        QSKIP("no source on this desktop");
    IdleSourceChoice choice = chooseIdleSource(testClock, QStringLiteral(IDLE_MODULE_FOLDER));
    QVERIFY(choice.source);
    Reports reports;
    watch(*choice.source, reports);
    giveInput();
    QTRY_COMPARE_WITH_TIMEOUT(reports.idleSince.size(), std::size_t(1), waitMs);
    choice.source->stop();
    // The return after the stop and a second threshold of silence: nothing.
    giveInput();
    QTest::qWait(int(2 * thresholdMs + slackMs));
    QCOMPARE(reports.activeAt.size(), std::size_t(0));
    QCOMPARE(reports.idleSince.size(), std::size_t(1));
    // The desktop's watches went with the stop.
    if (watchesHeld() != -1)
        QTRY_COMPARE_WITH_TIMEOUT(watchesHeld(), 0, waitMs);

    // Started again, it reports again.
    watch(*choice.source, reports);
    giveInput();
    QTRY_COMPARE_WITH_TIMEOUT(reports.idleSince.size(), std::size_t(2), waitMs);
    choice.source->stop();
}

// The X server counts the idle time itself: a watch started after the user
// left reports the true last input at once, not the start.
void TestIdleSources::startedWhileIdle()
{
    if (desktop_ != "x11")
        QSKIP("only the X server tells the idle time");
    IdleSourceChoice choice = chooseIdleSource(testClock, QStringLiteral(IDLE_MODULE_FOLDER));
    QVERIFY(choice.source);
    const auto [before, after] = giveInput();
    QTest::qWait(int(2 * thresholdMs));
    Reports reports;
    watch(*choice.source, reports);
    QTRY_COMPARE_WITH_TIMEOUT(reports.idleSince.size(), std::size_t(1), waitMs);
    QVERIFY2(reports.idleSince[0] >= before - 20 && reports.idleSince[0] <= after + slackMs,
             qPrintable(QStringLiteral("input at %1..%2, idle since %3")
                            .arg(before)
                            .arg(after)
                            .arg(reports.idleSince[0])));
    choice.source->stop();
}

QTEST_GUILESS_MAIN(TestIdleSources)
#include "tst_idlesources.moc"
