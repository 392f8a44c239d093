#include "moduleidlesource.h"

#include "clock.h"
#include "nativeidlewatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <QtDebug>

#include <dlfcn.h>

#include <algorithm>
#include <limits>

std::unique_ptr<ModuleIdleSource> ModuleIdleSource::open(const QString &path,
                                                         const std::string &name,
                                                         const Clock &clock, QString *whyNot)
{
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        *whyNot = QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    const auto connect = reinterpret_cast<NativeIdleConnect>(dlsym(library, TAKTOMAT_IDLE_CONNECT));
    if (!connect) {
        *whyNot = QStringLiteral("%1 has no %2").arg(path, QLatin1String(TAKTOMAT_IDLE_CONNECT));
        dlclose(library);
        return nullptr;
    }
    std::string reason;
    NativeIdleWatch *watch = connect(&reason);
    if (!watch) {
        *whyNot = QString::fromStdString(reason);
        dlclose(library);
        return nullptr;
    }
    return std::unique_ptr<ModuleIdleSource>(new ModuleIdleSource(library, watch, name, clock));
}

ModuleIdleSource::ModuleIdleSource(void *library, NativeIdleWatch *watch, std::string name,
                                   const Clock &clock)
    : library_(library), watch_(watch), name_(std::move(name)), clock_(clock),
      notifier_(std::make_unique<QSocketNotifier>(watch_->fd(), QSocketNotifier::Read))
{
    // Enabled only while watching. A handler may stop the source while the
    // notifier reports, so the notifier is switched off, never deleted, then.
    notifier_->setEnabled(false);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readEvents(); });
}

ModuleIdleSource::~ModuleIdleSource()
{
    notifier_.reset();
    // The watch's code lives in the module: it goes before the module does.
    watch_.reset();
    dlclose(library_);
}

void ModuleIdleSource::start(std::int64_t thresholdMs, IdleHandler onIdle, ActiveHandler onActive)
{
    stop();
    // Both protocols take the threshold as 32 bits of milliseconds: 49 days
    // at most, far beyond any absence worth asking about.
    const auto threshold = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(thresholdMs, 1, std::numeric_limits<std::uint32_t>::max()));
    if (!watch_->arm(threshold)) {
        qWarning("Taktomat: the %s idle monitor lost its connection", name_.c_str());
        return;
    }
    onIdle_ = std::move(onIdle);
    onActive_ = std::move(onActive);
    ++watchNumber_;
    notifier_->setEnabled(true);
    // Events read while the watch was set up wait in the connection's queue,
    // where the socket notifier would not see them.
    readEvents();
}

void ModuleIdleSource::stop()
{
    if (!notifier_->isEnabled())
        return;
    notifier_->setEnabled(false);
    ++watchNumber_;
    watch_->disarm();
    onIdle_ = nullptr;
    onActive_ = nullptr;
}

void ModuleIdleSource::readEvents()
{
    std::vector<NativeIdleWatch::Event> events;
    const bool connected = watch_->dispatch(events);
    // Copies: a handler may stop the source, which clears the members.
    const IdleHandler onIdle = onIdle_;
    const ActiveHandler onActive = onActive_;
    const unsigned watch = watchNumber_;
    for (const NativeIdleWatch::Event &event : events) {
        if (watchNumber_ != watch)
            return; // stopped or started over by a handler
        const std::int64_t now = clock_.nowMs();
        if (event.kind == NativeIdleWatch::Event::Kind::Idle)
            onIdle(now - event.idleForMs);
        else
            onActive(now);
    }
    if (!connected && watchNumber_ == watch) {
        qWarning("Taktomat: the %s idle monitor lost its connection", name_.c_str());
        notifier_->setEnabled(false);
        ++watchNumber_;
        onIdle_ = nullptr;
        onActive_ = nullptr;
    }
}
