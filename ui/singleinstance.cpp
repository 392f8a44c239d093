#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

const QByteArray raiseRequest = "raise\n";
constexpr int answerMs = 3000;

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(QDir(folder).canonicalPath())
{
    if (m_folder.isEmpty())
        m_folder = QDir(folder).absolutePath();
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

QString SingleInstance::serverName(const QString &canonicalFolder)
{
    // Socket paths are short (108 bytes); a hash of the folder fits any folder.
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonicalFolder), QCryptographicHash::Sha256);
    return QStringLiteral("taktomat-%1-%2")
        .arg(QString::number(::getuid()), QString::fromLatin1(hash.toHex().left(32)));
}

SingleInstance::Outcome SingleInstance::claim()
{
    const QByteArray path = QFile::encodeName(m_folder);
    m_folderFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd >= 0) {
        int rc;
        do
            rc = ::flock(m_folderFd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0 && errno == EWOULDBLOCK) {
            ::close(m_folderFd);
            m_folderFd = -1;
            QLocalSocket socket;
            socket.connectToServer(serverName(m_folder));
            if (socket.waitForConnected(answerMs)) {
                socket.write(raiseRequest);
                if (socket.waitForBytesWritten(answerMs)) {
                    socket.waitForReadyRead(answerMs);
                    return Outcome::OtherRaised;
                }
            }
            return Outcome::OtherUnreached;
        }
        // Any other failure (a file system without flock) leaves the folder
        // unguarded rather than keeping the user from working.
    }

    // Holding the lock, any socket of this name is a leftover of a Taktomat
    // that ended without closing it.
    const QString name = serverName(m_folder);
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptRaise);
    m_server->listen(name);
    return Outcome::First;
}

void SingleInstance::acceptRaise()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->readAll().contains("raise"))
                return;
            socket->write("ok\n");
            socket->flush();
            emit raiseRequested();
        });
    }
}
