#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// One Taktomat per working folder. The first program holds an exclusive
// flock on the folder itself (not on a file in it: a read-only folder holds
// no lock file, and every save replaces the data files) for as long as it
// runs; the kernel drops the lock when the process ends, however it ends.
// The holder also listens on a Unix socket in the abstract namespace, named
// after the folder and the user, through which a second start asks it to
// bring its window to the front. An abstract socket is no file: it goes with
// the last descriptor, so a first program killed outright leaves nothing that
// could stand in the next one's way.
//
// It does not queue or forward anything else (command lines, files) to the
// first program; the request carries no data beyond "raise".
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
    // The socket's name in the abstract namespace (without the leading zero
    // byte) for a folder of this user: the same folder always gives the same
    // name, whatever path led to it, in this and every later version.
    static QByteArray serverName(const QString &canonicalFolder);

signals:
    // A second start asked this program to bring its window to the front.
    void raiseRequested();

private:
    Outcome askHolderToRaise() const;
    void listen();
    void acceptRaise();

    QString m_folder;
    int m_folderFd = -1;
    int m_listenFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
