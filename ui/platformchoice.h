#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Which Qt platform the window runs on. On Wayland a normal window can
// neither stay on top of the others nor be placed at a stored position, the
// two things this window is for; through XWayland it is an X window that can
// do both. So a Wayland session that offers an X display runs the program on
// Qt's xcb platform, unless the user chose a platform (QT_QPA_PLATFORM, or
// -platform on the command line): that choice always stands. Whether the X
// display answers is not checked here; Qt reports a display it cannot open as
// it always does.
struct PlatformSituation {
    QByteArray qpaPlatform;    // QT_QPA_PLATFORM
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray display;        // DISPLAY: the X display, XWayland's on Wayland
    QByteArrayList arguments;  // the command line, the program's name first
};

// Whether the session is a Wayland session: WAYLAND_DISPLAY is set or
// XDG_SESSION_TYPE is "wayland". Its X display, if it offers one, is
// XWayland's.
bool isWaylandSession(const QByteArray &waylandDisplay, const QByteArray &sessionType);

// The platform to set for the situation, or an empty array when Qt's own
// choice stands.
QByteArray platformToChoose(const PlatformSituation &situation);

// Reads the situation from the environment and the command line and sets
// QT_QPA_PLATFORM when platformToChoose names a platform. Called before the
// QApplication is constructed, which is when Qt picks the platform.
void choosePlatform(int argc, char **argv);
