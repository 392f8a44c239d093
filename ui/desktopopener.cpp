#include "desktopopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

void DesktopOpener::open(const std::string &path)
{
    const QString file = QString::fromStdString(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}
