#include "platformchoice.h"

#include <QtGlobal>

namespace
{

// Qt takes "-platform NAME" and "--platform NAME"; without a name after it,
// Qt ignores the option, and so does this.
bool platformArgumentGiven(const QByteArrayList &arguments)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            return true;
    }
    return false;
}

} // namespace

bool isWaylandSession(const QByteArray &waylandDisplay, const QByteArray &sessionType)
{
    return !waylandDisplay.isEmpty() || sessionType == "wayland";
}

QByteArray platformToChoose(const PlatformSituation &situation)
{
    // An empty QT_QPA_PLATFORM is no choice: Qt treats it as unset.
    if (!situation.qpaPlatform.isEmpty() || platformArgumentGiven(situation.arguments))
        return {};
    const bool wayland = isWaylandSession(situation.waylandDisplay, situation.sessionType);
    if (wayland && !situation.display.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}

void choosePlatform(int argc, char **argv)
{
    PlatformSituation situation{qgetenv("QT_QPA_PLATFORM"),
                                qgetenv("WAYLAND_DISPLAY"),
                                qgetenv("XDG_SESSION_TYPE"),
                                qgetenv("DISPLAY"),
                                {}};
    for (int i = 0; i < argc; ++i)
        situation.arguments.append(QByteArray(argv[i]));
    const QByteArray platform = platformToChoose(situation);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
