#pragma once

#include "idlesource.h"

#include <QObject>
#include <QString>

#include <memory>

class Clock;

// GNOME's idle monitor (X11 and Wayland sessions alike): Mutter's
// org.gnome.Mutter.IdleMonitor on the session bus. An idle watch with the
// threshold fires each time the user has been idle that long; then a
// user-active watch, which Mutter removes once it has fired, reports the
// return. Mutter's watches respect GNOME's idle inhibitors (a video player
// that keeps the screen on is not an absence). The monitor reports no idle
// time with the watch, so the user has been idle for the threshold when the
// idle watch fires.
class GnomeIdleSource final : public QObject, public IdleSource
{
    Q_OBJECT

public:
    // Null with whyNot set (English, for logs) when no session bus is there or
    // nobody owns the monitor's name on it. The clock dates the reports.
    static std::unique_ptr<GnomeIdleSource> open(const Clock &clock, QString *whyNot);
    ~GnomeIdleSource() override;

    void start(std::int64_t thresholdMs, IdleHandler onIdle, ActiveHandler onActive) override;
    void stop() override;
    std::string name() const override { return "GNOME"; }

private slots:
    void watchFired(uint id);

private:
    explicit GnomeIdleSource(const Clock &clock);
    // A watch's id, 0 when the call failed.
    uint addWatch(const char *method, const QVariantList &arguments);
    void removeWatch(uint &id);

    const Clock &clock_;
    bool listening_ = false;
    std::int64_t threshold_ = 0;
    uint idleWatch_ = 0;
    uint activeWatch_ = 0;
    IdleHandler onIdle_;
    ActiveHandler onActive_;
};
