#include "desktopopener.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

bool DesktopOpener::open(const std::string &path)
{
    const QString file =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath();
    // Not owned by anything: a QProcess that is destroyed ends its program.
    // It deletes itself once the opener has ended.
    auto *opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({file});
    opener->setProcessChannelMode(QProcess::ForwardedChannels); // its complaints go to stderr
    opener->start();
    if (!opener->waitForStarted(m_waitMs)) {
        delete opener;
        return false;
    }
    if (opener->waitForFinished(m_waitMs)) {
        const bool opened = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
        delete opener;
        return opened;
    }
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    return true;
}
