#include "gnomeidlesource.h"

#include "clock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QtDebug>

#include <algorithm>

namespace
{

const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString interface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

// Calls to the monitor wait at most this long: a desktop that hangs must not
// hang the window for the bus's default of 25 seconds.
constexpr int callTimeoutMs = 2000;

} // namespace

std::unique_ptr<GnomeIdleSource> GnomeIdleSource::open(const Clock &clock, QString *whyNot)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *whyNot = QStringLiteral("no session bus");
        return nullptr;
    }
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(service);
    if (!owned.isValid() || !owned.value()) {
        *whyNot = QStringLiteral("nobody owns %1 on the session bus").arg(service);
        return nullptr;
    }
    return std::unique_ptr<GnomeIdleSource>(new GnomeIdleSource(clock));
}

GnomeIdleSource::GnomeIdleSource(const Clock &clock) : clock_(clock) {}

GnomeIdleSource::~GnomeIdleSource()
{
    stop();
}

void GnomeIdleSource::start(std::int64_t thresholdMs, IdleHandler onIdle, ActiveHandler onActive)
{
    stop();
    threshold_ = std::max<std::int64_t>(thresholdMs, 1);
    onIdle_ = std::move(onIdle);
    onActive_ = std::move(onActive);
    // Listening before the watch is added, so no firing can be missed.
    listening_ = QDBusConnection::sessionBus().connect(
        service, path, interface, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    idleWatch_ =
        addWatch("AddIdleWatch", {QVariant::fromValue(static_cast<qulonglong>(threshold_))});
}

void GnomeIdleSource::stop()
{
    if (listening_) {
        QDBusConnection::sessionBus().disconnect(
            service, path, interface, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
        listening_ = false;
    }
    removeWatch(idleWatch_);
    removeWatch(activeWatch_);
    onIdle_ = nullptr;
    onActive_ = nullptr;
}

void GnomeIdleSource::watchFired(uint id)
{
    // The monitor's ids are unique among all its clients' watches; other ids
    // are other programs' watches.
    if (id == 0)
        return;
    if (id == idleWatch_ && activeWatch_ == 0) {
        const std::int64_t idleSince = clock_.nowMs() - threshold_;
        activeWatch_ = addWatch("AddUserActiveWatch", {});
        // A copy: the handler may stop the source, which clears the member.
        const IdleHandler onIdle = onIdle_;
        if (onIdle)
            onIdle(idleSince);
    } else if (id == activeWatch_) {
        // Mutter removes a user-active watch once it has fired.
        activeWatch_ = 0;
        const ActiveHandler onActive = onActive_;
        if (onActive)
            onActive(clock_.nowMs());
    }
}

uint GnomeIdleSource::addWatch(const char *method, const QVariantList &arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QString::fromLatin1(method));
    call.setArguments(arguments);
    const QDBusReply<uint> reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid()) {
        qWarning("Taktomat: GNOME's idle monitor refused %s: %s", method,
                 qPrintable(reply.error().message()));
        return 0;
    }
    return reply.value();
}

void GnomeIdleSource::removeWatch(uint &id)
{
    if (id == 0)
        return;
    // No answer is awaited: a watch that is gone already is no fault.
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("RemoveWatch"));
    call << id;
    QDBusConnection::sessionBus().send(call);
    id = 0;
}
