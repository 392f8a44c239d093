#pragma once

#include "idlesource.h"

// A stand-in for the desktop's idle monitor: the test says when the user
// went idle and came back; it passes that on only while it watches, as a
// real source does.
class FakeIdleSource : public IdleSource
{
public:
    bool watching = false;
    int starts = 0;
    std::int64_t thresholdMs = 0;

    void start(std::int64_t threshold, IdleHandler onIdle, ActiveHandler onActive) override
    {
        watching = true;
        ++starts;
        thresholdMs = threshold;
        m_onIdle = std::move(onIdle);
        m_onActive = std::move(onActive);
    }
    void stop() override { watching = false; }
    std::string name() const override { return "Fake"; }

    void idle(std::int64_t sinceMs)
    {
        if (watching)
            m_onIdle(sinceMs);
    }
    void active(std::int64_t atMs)
    {
        if (watching)
            m_onActive(atMs);
    }

private:
    IdleHandler m_onIdle;
    ActiveHandler m_onActive;
};
