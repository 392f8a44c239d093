#pragma once

#include "idlesource.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

class Clock;

// Which of the desktop's idle monitors this session offers: the first one
// that truly sees the user's input, tried in this order:
//   1. GNOME's org.gnome.Mutter.IdleMonitor on the session bus (GNOME on X11
//      and on Wayland);
//   2. the Wayland protocol ext-idle-notify-v1 on $WAYLAND_DISPLAY (KDE
//      Plasma 5.27+, sway 1.8+, other wlroots desktops);
//   3. the SYNC extension's IDLETIME counter of a plain X server on $DISPLAY,
//      never XWayland's, which counts only the input of X windows.
// Nothing else: the session's idle hints (logind's IdleHint, a screen saver's
// GetSessionIdleTime) are not kept by the big desktops. Called after the
// window is shown, and only when idle detection is on: the Wayland and X
// monitors are modules beside the program that are loaded only here.
struct IdleSourceChoice {
    // Null when no monitor of this desktop sees the user's input.
    std::unique_ptr<IdleSource> source;
    // When there is none: why, for the user (the menu item's tool tip).
    QString reason;
    // One English line for each monitor tried and refused, for logs.
    QStringList refused;
};

// moduleFolder holds the modules taktomat-idle-wayland.so and
// taktomat-idle-x11.so: the program's own folder, where the build and the
// install put them. The source dates its reports by `clock`.
IdleSourceChoice chooseIdleSource(const Clock &clock, const QString &moduleFolder);
IdleSourceChoice chooseIdleSource(const Clock &clock);

// The reason given when no monitor sees the user's input.
QString noIdleSourceText();
