#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One Taktomat per working folder. The first program holds an exclusive
// flock on the folder itself (not on a file in it: a read-only folder holds
// no lock file, and every save replaces the data files) for as long as it
// runs; the kernel drops the lock when the process ends, however it ends.
// The holder also listens on a local socket named after the folder, through
// which a second start asks it to bring its window to the front.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        First,         // this program holds the folder; go on
        OtherRaised,   // another Taktomat holds it and was asked to show itself
        OtherUnreached // another Taktomat holds it but did not answer
    };

    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Outcome claim();
    QString folder() const { return m_folder; }
    // The local socket name for a folder: the same folder always gives the
    // same name, whatever path led to it.
    static QString serverName(const QString &canonicalFolder);

signals:
    // A second start asked this program to bring its window to the front.
    void raiseRequested();

private:
    void acceptRaise();

    QString m_folder;
    int m_folderFd = -1;
    QLocalServer *m_server = nullptr;
};
