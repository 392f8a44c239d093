// A stand-in for GNOME's idle monitor on a private session bus: the name
// org.gnome.Mutter.IdleMonitor, the object /org/gnome/Mutter/IdleMonitor/Core
// with the interface org.gnome.Mutter.IdleMonitor (AddIdleWatch,
// AddUserActiveWatch, RemoveWatch, the signal WatchFired) as Mutter offers it.
// Input comes from the test: the method Input of de.taktomat.IdleStandIn at
// /de/taktomat/IdleStandIn stands for a key pressed. As in Mutter, an idle
// watch fires each time the idle time reaches its interval, and a user-active
// watch fires at the next input and is removed then. WatchCount tells the test
// how many watches are left, so it can see that its watches were removed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>

class IdleMonitor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    IdleMonitor() { sinceInput_.start(); }

    void input()
    {
        sinceInput_.restart();
        for (auto it = watches_.begin(); it != watches_.end();) {
            if (it->second.interval == 0) {
                emit WatchFired(it->first);
                it = watches_.erase(it);
            } else {
                it->second.timer->start(int(it->second.interval));
                ++it;
            }
        }
    }

    uint watchCount() const { return uint(watches_.size()); }

public slots:
    uint AddIdleWatch(qulonglong interval)
    {
        const uint id = nextId_++;
        Watch &watch = watches_[id];
        watch.interval = interval;
        watch.timer = std::make_unique<QTimer>();
        watch.timer->setSingleShot(true);
        watch.timer->setTimerType(Qt::PreciseTimer);
        connect(watch.timer.get(), &QTimer::timeout, this, [this, id] { emit WatchFired(id); });
        // Fires when the idle time reaches the interval; an idle time already
        // past it fires only after the next input, as in Mutter.
        const qint64 left = qint64(interval) - sinceInput_.elapsed();
        if (left > 0)
            watch.timer->start(int(left));
        return id;
    }

    uint AddUserActiveWatch()
    {
        const uint id = nextId_++;
        watches_[id].interval = 0;
        return id;
    }

    void RemoveWatch(uint id) { watches_.erase(id); }

signals:
    void WatchFired(uint id);

private:
    struct Watch {
        qulonglong interval = 0; // 0: a user-active watch
        std::unique_ptr<QTimer> timer;
    };
    std::map<uint, Watch> watches_;
    uint nextId_ = 1;
    QElapsedTimer sinceInput_;
};

class StandInControl : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "de.taktomat.IdleStandIn")

public:
    explicit StandInControl(IdleMonitor &monitor) : monitor_(monitor) {}

public slots:
    void Input() { monitor_.input(); }
    uint WatchCount() const { return monitor_.watchCount(); }

private:
    IdleMonitor &monitor_;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    IdleMonitor monitor;
    StandInControl control(monitor);
    if (!bus.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerObject(QStringLiteral("/de/taktomat/IdleStandIn"), &control,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor"))) {
        std::fprintf(stderr, "mutteridlestandin: cannot register on the session bus\n");
        return 1;
    }
    return app.exec();
}

#include "mutteridlestandin.moc"
