#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

constexpr std::string_view raiseRequest = "raise\n";
constexpr std::string_view raiseAnswer = "ok\n";
// How long a second start waits for the first one's answer (a first program
// busy saving 100,000 projects answers when the save is done), and how long
// the first waits for the request of a caller that has connected.
constexpr int answerMs = 3000;
constexpr int requestMs = 1000;

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadlineIn(int ms)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// A socket in the abstract namespace: sun_path starts with a zero byte and the
// name is the bytes after it, as many as the address length says (no
// terminating zero). Such a name is no file; it is gone with the socket.
struct AbstractAddress {
    sockaddr_un addr{};
    socklen_t length = 0;

    explicit AbstractAddress(const QByteArray &name)
    {
        addr.sun_family = AF_UNIX;
        // The names are some 55 bytes; sun_path holds 108.
        const size_t n = std::min(size_t(name.size()), sizeof addr.sun_path - 1);
        std::memcpy(addr.sun_path + 1, name.constData(), n);
        length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
    }
    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&addr); }
};

int unixSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Any user may bind a name in the abstract namespace or connect to one, so
// each end talks only to a peer of its own user.
bool peerIsThisUser(int fd)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

bool waitReadable(int fd, Deadline deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int rc =
            ::poll(&p, 1, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

// Reads one short message up to its '\n' from a non-blocking socket, waiting
// at most ms in all: true when it is `expected`.
bool receive(int fd, int ms, std::string_view expected)
{
    const Deadline deadline = deadlineIn(ms);
    char buffer[16] = {};
    size_t got = 0;
    while (got < sizeof buffer && std::memchr(buffer, '\n', got) == nullptr) {
        if (!waitReadable(fd, deadline))
            return false;
        const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return std::string_view(buffer, got) == expected;
}

bool sendMessage(int fd, std::string_view message)
{
    // A few bytes into an empty socket buffer go in one call; MSG_NOSIGNAL: a
    // peer that has gone is an error here, not a SIGPIPE that ends the program.
    return ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == ssize_t(message.size());
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(QDir(folder).canonicalPath())
{
    if (m_folder.isEmpty())
        m_folder = QDir(folder).absolutePath();
}

SingleInstance::~SingleInstance()
{
    // The notifier goes before the descriptor it watches.
    delete m_notifier;
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

QByteArray SingleInstance::serverName(const QString &canonicalFolder)
{
    // A hash of the folder fits any folder into the address; the user's id
    // keeps two users' names apart (the abstract namespace is shared by all
    // users of the machine). /home/anna/Projekte for uid 1000, with the first
    // 32 hex digits of the path's SHA-256:
    // "taktomat-1000-f5000371e094f1100a39c0a2f1bfc041".
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonicalFolder), QCryptographicHash::Sha256);
    return "taktomat-" + QByteArray::number(::getuid()) + '-' + hash.toHex().left(32);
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
            return askHolderToRaise();
        }
        // Any other failure (a file system without flock) leaves the folder
        // unguarded rather than keeping the user from working.
    }
    listen();
    return Outcome::First;
}

SingleInstance::Outcome SingleInstance::askHolderToRaise() const
{
    const int fd = unixSocket();
    if (fd < 0)
        return Outcome::OtherUnreached;
    const AbstractAddress address(serverName(m_folder));
    // A Unix socket connects at once or not at all (EAGAIN: the holder has a
    // full queue of callers it does not serve). The answer tells that the
    // holder's event loop runs: a hung holder takes the request into its
    // queue but never answers.
    const bool raised = ::connect(fd, address.get(), address.length) == 0 && peerIsThisUser(fd) &&
                        sendMessage(fd, raiseRequest) && receive(fd, answerMs, raiseAnswer);
    ::close(fd);
    return raised ? Outcome::OtherRaised : Outcome::OtherUnreached;
}

void SingleInstance::listen()
{
    const int fd = unixSocket();
    if (fd < 0)
        return;
    // Holding the folder's lock, this program is the only one of this user
    // that binds the name. A bind that fails all the same (the name taken by a
    // program of another user, or a Taktomat on a folder without flock)
    // leaves this program running unreachable: a second start then says so.
    const AbstractAddress address(serverName(m_folder));
    if (::bind(fd, address.get(), address.length) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptRaise);
}

void SingleInstance::acceptRaise()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // EAGAIN: every caller served. Anything else (out of descriptors)
            // would leave the caller queued and the notifier firing at once
            // again: the program stops answering rather than spinning.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                m_notifier->setEnabled(false);
            return;
        }
        // The window comes up for a request even when the caller has given up
        // waiting for the answer.
        const bool raise = peerIsThisUser(fd) && receive(fd, requestMs, raiseRequest);
        if (raise)
            sendMessage(fd, raiseAnswer);
        ::close(fd);
        if (raise)
            emit raiseRequested();
    }
}
