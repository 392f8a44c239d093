#include "window.h"
#include "cp1252.h"
#include "desktopopener.h"
#include "endsignals.h"
#include "idle/idlesourcechoice.h"
#include "platformchoice.h"
#include "programicon.h"
#include "projectbook.h"
#include "sessionend.h"
#include "singleinstance.h"
#include "systemclock.h"
#include "tform1.h"
#include "timesheetpdf.h"
#include "translations.h"
#include "windowcontrol.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <memory>

#ifdef TAKTOMAT_TEST_IDLE_SOURCE
#include "testidlesource.h"
#endif

// The minute tick in milliseconds; the test build taktomat_fasttick shortens it.
#ifndef TAKTOMAT_MINUTE_MS
#define TAKTOMAT_MINUTE_MS 60000
#endif

int taktomatTimeSheetPdf(const TimeSheet *sheet, std::string *bytes)
{
    // The command line runs no application: the PDF's fonts need Qt Gui,
    // and Qt Gui a platform, the offscreen one, so no display is needed.
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "taktomat";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    try {
        *bytes = timeSheetPdf(*sheet);
        return 0;
    } catch (const std::exception &) {
        return 1;
    }
}

// Taktomat: taktomat für projekte. (Not set as the application display name:
// on X11 Qt appends that to every window caption, and the caption is
// "Taktomat".)
int taktomatWindow(int argc, char *argv[])
{
    // On a Wayland desktop the window goes through XWayland, where it can stay
    // on top and keep its place.
    choosePlatform(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TAKTOMAT_VERSION));
    QApplication::setWindowIcon(programIcon());
    // Ties the window to the menu entry "taktomat.desktop" that the install writes.
    QGuiApplication::setDesktopFileName(QStringLiteral("taktomat"));
    // The buttons of the question and error boxes in the user's language.
    loadQtTranslations(app);

    // One Taktomat per working folder: a second one would book the first
    // one's running run as crashed and overwrite its saves.
    SingleInstance instance(QDir::currentPath());
    switch (instance.claim()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::OtherRaised:
        return 0;
    case SingleInstance::Outcome::OtherUnreached:
        QMessageBox::warning(nullptr, QStringLiteral("Taktomat"),
                             QStringLiteral("In diesem Ordner l\u00e4uft Taktomat bereits:\n%1\n\n"
                                            "Das laufende Fenster antwortet nicht. Bitte dort "
                                            "weiterarbeiten oder es beenden.")
                                 .arg(instance.folder()));
        return 1;
    }

    ProjectBook book;
    TForm1 form(TAKTOMAT_MINUTE_MS);
    DesktopOpener opener;
    SystemClock clock;
    // The program folder as the file system's bytes.
    const std::string programFolder =
        QFile::encodeName(QCoreApplication::applicationDirPath() + u'/').toStdString();
    WindowControl control(book, form, opener, clock, programFolder);
    // Away time: the threshold counts minutes of the tick's length.
    control.awayTime().setAwayTime(TAKTOMAT_MINUTE_MS, [&clock](std::string *whyNone) {
#ifdef TAKTOMAT_TEST_IDLE_SOURCE
        if (auto source = TestIdleSource::fromEnvironment(clock))
            return source;
#endif
        IdleSourceChoice choice = chooseIdleSource(clock);
        if (!choice.source)
            *whyNone = toCp1252(choice.reason);
        return std::move(choice.source);
    });
    form.bind(control, opener);

    // The session's save request writes the files and the program goes on;
    // termination signals and the end of the session save once and end it.
    EndSignals endSignals;
    connectSessionEnd(app, endSignals, form);

    QObject::connect(&instance, &SingleInstance::raiseRequested, &form, [&form] {
        if (form.isMinimized())
            form.showNormal();
        form.show();
        form.raise();
        form.activateWindow();
    });

    form.show();
    return app.exec();
}
