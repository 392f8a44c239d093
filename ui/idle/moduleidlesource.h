#pragma once

#include "idlesource.h"

#include <QString>

#include <memory>

class Clock;
class NativeIdleWatch;
class QSocketNotifier;

// An idle source whose protocol part is a shared module of the program's own
// (NativeIdleWatch): the module is loaded and connected when the source is
// opened, and the connection's events are read from the Qt event loop with a
// socket notifier that is enabled only while watching, so a source that is not
// watching never wakes the program. A lost connection ends the reports (the
// display server is gone, and with it the session).
class ModuleIdleSource final : public IdleSource
{
public:
    // Loads the module at path and connects; null with whyNot set (English,
    // for logs) when the module is missing or the display server does not
    // offer what the watch needs. The clock dates the reports.
    static std::unique_ptr<ModuleIdleSource> open(const QString &path, const std::string &name,
                                                  const Clock &clock, QString *whyNot);
    ~ModuleIdleSource() override;

    void start(std::int64_t thresholdMs, IdleHandler onIdle, ActiveHandler onActive) override;
    void stop() override;
    std::string name() const override { return name_; }

private:
    ModuleIdleSource(void *library, NativeIdleWatch *watch, std::string name, const Clock &clock);
    void readEvents();

    void *library_;
    std::unique_ptr<NativeIdleWatch> watch_;
    std::string name_;
    const Clock &clock_;
    std::unique_ptr<QSocketNotifier> notifier_;
    IdleHandler onIdle_;
    ActiveHandler onActive_;
    // Counts the starts and stops, so that reports read before a handler
    // stopped the source are dropped.
    unsigned watchNumber_ = 0;
};
