/*
 * Tests the choice of Qt platform made before any QApplication exists, in two ways.
 * platformToChoose gets a PlatformSituation built from one row's four environment values and a
 * command line split on blanks, and must return the row's platform; an empty result means no
 * platform is forced. choosePlatform runs against the real process environment and an argv built
 * like main's, and QT_QPA_PLATFORM is read back after the call. The second test saves the four
 * variables it touches and puts them back when it ends, so later rows and tests find the
 * environment as before.
 */
#include "platformchoice.h"

#include <QtTest>

// The platform the program asks Qt for, before the QApplication exists: xcb
// on a Wayland desktop that offers XWayland, unless the user chose one.
class TestPlatformChoice : public QObject
{
    Q_OBJECT

private slots:
    void platformToChoose_data();
    void platformToChoose();
    void choosePlatformSetsTheEnvironment_data();
    void choosePlatformSetsTheEnvironment();
};

void TestPlatformChoice::platformToChoose_data()
{
    // The first four columns go into PlatformSituation in this order; commandLine is one string
    // split on single blanks, so "taktomat -platform wayland" becomes three arguments.
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("commandLine");
    QTest::addColumn<QByteArray>("chosen");

    // A Wayland desktop with XWayland, nothing chosen: through XWayland.
    QTest::newRow("wayland with xwayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
        << QByteArray("taktomat") << QByteArray("xcb");
    // Either the socket name or the session type alone marks a Wayland desktop, as long as an X
    // display is also present for xcb.
    QTest::newRow("wayland socket, no session type")
        << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray(":1")
        << QByteArray("taktomat") << QByteArray("xcb");
    QTest::newRow("wayland session type, default socket")
        << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray(":0")
        << QByteArray("taktomat") << QByteArray("xcb");
    // Qt reads an empty QT_QPA_PLATFORM as unset.
    QTest::newRow("empty platform variable")
        << QByteArray("") << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
        << QByteArray("taktomat") << QByteArray("xcb");
    // Options that only look like the platform option.
    QTest::newRow("platform theme option")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
        << QByteArray("taktomat -platformtheme gtk3") << QByteArray("xcb");
    // A trailing "-platform" with no name after it is not counted as the user's choice.
    QTest::newRow("platform option without a name")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
        << QByteArray("taktomat -platform") << QByteArray("xcb");

    // No XWayland: Qt's own choice (Wayland) is the only one that works.
    QTest::newRow("wayland without x display")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray()
        << QByteArray("taktomat") << QByteArray();
    // An X desktop: Qt picks xcb itself.
    QTest::newRow("x11 session") << QByteArray() << QByteArray() << QByteArray("x11")
                                 << QByteArray(":0") << QByteArray("taktomat") << QByteArray();
    QTest::newRow("no session at all") << QByteArray() << QByteArray() << QByteArray()
                                       << QByteArray() << QByteArray("taktomat") << QByteArray();

    // The user's choice stands.
    QTest::newRow("variable wayland")
        << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("wayland")
        << QByteArray(":0") << QByteArray("taktomat") << QByteArray();
    QTest::newRow("variable offscreen")
        << QByteArray("offscreen") << QByteArray("wayland-0") << QByteArray("wayland")
        << QByteArray(":0") << QByteArray("taktomat") << QByteArray();
    QTest::newRow("option -platform")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
        << QByteArray("taktomat -platform wayland") << QByteArray();
    // Both one and two dashes count, and the option need not come right after the program name.
    QTest::newRow("option --platform after another")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
        << QByteArray("taktomat -reverse --platform wayland") << QByteArray();
}

void TestPlatformChoice::platformToChoose()
{
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, commandLine);
    QFETCH(QByteArray, chosen);

    // A command line with no blank splits into a one-element list holding only the program name.
    const PlatformSituation situation{qpaPlatform, waylandDisplay, sessionType, display,
                                      commandLine.split(' ')};
    // The leading :: calls the free function, not this slot of the same name.
    QCOMPARE(::platformToChoose(situation), chosen);
}

// The environment as main() finds it, and QT_QPA_PLATFORM after the call.
void TestPlatformChoice::choosePlatformSetsTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<QByteArray>("platformOption");
    QTest::addColumn<QByteArray>("afterwards");

    // The environment set below is always a Wayland desktop with XWayland, so with nothing chosen
    // the call writes xcb.
    QTest::newRow("nothing chosen") << QByteArray() << QByteArray() << QByteArray("xcb");
    QTest::newRow("variable kept")
        << QByteArray("wayland") << QByteArray() << QByteArray("wayland");
    // The variable stays unset and the option is left to Qt, so qgetenv reads back empty.
    QTest::newRow("option kept") << QByteArray() << QByteArray("wayland") << QByteArray();
}

void TestPlatformChoice::choosePlatformSetsTheEnvironment()
{
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(QByteArray, platformOption);
    QFETCH(QByteArray, afterwards);

    // Every variable the test sets must be listed here, or it would leak into later rows.
    const char *names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DISPLAY"};
    QHash<QByteArray, QByteArray> saved;
    for (const char *name : names) {
        // Keeps an unset variable apart from one set to empty, so each is restored to its own
        // state.
        if (qEnvironmentVariableIsSet(name))
            saved.insert(name, qgetenv(name));
    }
    // The guard runs when the function returns, including the early return of a failed QCOMPARE.
    auto restore = qScopeGuard([&] {
        for (const char *name : names) {
            if (saved.contains(name))
                qputenv(name, saved.value(name));
            else
                qunsetenv(name);
        }
    });

    // An empty row value stands for an unset variable.
    if (qpaPlatform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", qpaPlatform);
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("DISPLAY", ":0");
    // arguments owns the bytes that argv points into, so it must outlive the call and stay
    // unchanged until then.
    QByteArrayList arguments{"taktomat"};
    if (!platformOption.isEmpty())
        arguments << "-platform" << platformOption;
    std::vector<char *> argv;
    // A non-const reference is needed for data() to give a writable char pointer.
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    // The closing null matches main's argv but is not counted in argc.
    argv.push_back(nullptr);

    choosePlatform(int(arguments.size()), argv.data());
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), afterwards);
}

// No application object is created, matching a choice that has to be made before one exists.
QTEST_APPLESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
