#include "sessionend.h"

#include "endsignals.h"
#include "tform1.h"

#include <QGuiApplication>

void connectSessionEnd(QGuiApplication &app, EndSignals &endSignals, TForm1 &form)
{
    // The session manager waits for the files before it goes on: no queue.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, &TForm1::saveSession,
                     Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, &TForm1::lastSavePoint);
    QObject::connect(&endSignals, &EndSignals::received, &form, &TForm1::endSession);
}
