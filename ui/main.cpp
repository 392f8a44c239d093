#include "desktopopener.h"
#include "endsignals.h"
#include "programicon.h"
#include "projectbook.h"
#include "tform1.h"
#include "timesheetcommand.h"
#include "translations.h"
#include "windowcontrol.h"

#include <QApplication>

// Taktomat: taktomat für projekte. (Not set as the application display name:
// on X11 Qt appends that to every window caption, and the caption is
// "Taktomat".)
int main(int argc, char *argv[])
{
    if (isTimeSheetCommandLine(argc, argv))
        return runTimeSheetCommand(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TAKTOMAT_VERSION));
    QApplication::setWindowIcon(programIcon());
    // Ties the window to the menu entry "taktomat.desktop" that the install writes.
    QGuiApplication::setDesktopFileName(QStringLiteral("taktomat"));
    // The buttons of the question and error boxes in the user's language.
    loadQtTranslations(app);

    ProjectBook book;
    TForm1 form;
    DesktopOpener opener;
    WindowControl control(book, form, opener,
                          (QCoreApplication::applicationDirPath() + u'/').toStdString());
    form.bind(control);

    // Log-out and termination signals save once and end the program.
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::received, &form, &TForm1::endSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, &TForm1::endSession);

    form.show();
    return app.exec();
}
