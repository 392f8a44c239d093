#include "idlesourcechoice.h"

#include "gnomeidlesource.h"
#include "moduleidlesource.h"
#include "platformchoice.h"

#include <QDir>

#include <cstring>

IdleSourceChoice chooseIdleSource(const Clock &clock, const QString &moduleFolder)
{
    IdleSourceChoice choice;
    QString whyNot;
    if (auto gnome = GnomeIdleSource::open(clock, &whyNot)) {
        choice.source = std::move(gnome);
        return choice;
    }
    choice.refused << QStringLiteral("GNOME: %1").arg(whyNot);

    const QDir folder(moduleFolder);
    // The X server of a Wayland session is XWayland, whose idle time counts
    // only the input of X windows. A newer XWayland says so itself (the X
    // module checks its XWAYLAND extension); the one of Debian 12 does not,
    // so the session's own word decides first, as it does for the platform.
    const bool waylandSession =
        isWaylandSession(qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"));
    for (const auto &[name, module] : {std::pair{"Wayland", "taktomat-idle-wayland.so"},
                                       std::pair{"X11", "taktomat-idle-x11.so"}}) {
        whyNot.clear();
        if (waylandSession && std::strcmp(name, "X11") == 0) {
            choice.refused << QStringLiteral("X11: the session is a Wayland session, whose X "
                                             "server XWayland sees only the input of X windows");
            continue;
        }
        if (auto source = ModuleIdleSource::open(folder.filePath(QLatin1String(module)), name,
                                                 clock, &whyNot)) {
            choice.source = std::move(source);
            return choice;
        }
        choice.refused << QStringLiteral("%1: %2").arg(QLatin1String(name), whyNot);
    }
    choice.reason = noIdleSourceText();
    return choice;
}

IdleSourceChoice chooseIdleSource(const Clock &clock)
{
    return chooseIdleSource(clock, QCoreApplication::applicationDirPath());
}

QString noIdleSourceText()
{
    return QStringLiteral("Auf diesem Desktop sieht Taktomat nicht, ob jemand am Rechner "
                          "arbeitet; ein Ruhezustand wird trotzdem bemerkt.");
}
