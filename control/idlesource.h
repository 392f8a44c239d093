#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Where the program learns that nobody is at the machine: one desktop's idle
// monitor behind a small adapter. Watching starts with a threshold; once the
// user has given no input for that long the source reports the moment of the
// last input, and when input comes back it reports that moment, then watches
// for the next absence with the same threshold until it is stopped.
//
// Moments are wall-clock milliseconds since 1970-01-01 00:00 UTC, the clock of
// Clock::now() at a finer grain (a moment / 1000 compares with Clock::now()),
// because the absence ends up in the history dated by the user's day. The
// absence begins at the last input, not when the threshold passed: with a
// threshold of 600000 (10 minutes) and the last key pressed at 12:03:20, the
// source reports at 12:13:20 that the user has been idle since 12:03:20.
//
// A source does not judge the absence, count minutes or notice a suspend of
// the machine (the control compares its clocks for that); it only passes on
// what the desktop sees. While it is not watching it causes no wakeups.
class IdleSource
{
public:
    using IdleHandler = std::function<void(std::int64_t idleSinceMs)>;
    using ActiveHandler = std::function<void(std::int64_t activeAtMs)>;

    virtual ~IdleSource() = default;

    // Starts watching; a source already watching starts over with the new
    // threshold and handlers. onIdle is called once per absence, then onActive
    // once when input returns. A user already idle for longer than the
    // threshold may be reported at once or only after the next input,
    // depending on the desktop.
    virtual void start(std::int64_t thresholdMs, IdleHandler onIdle, ActiveHandler onActive) = 0;
    // Stops watching: no handler is called after this returns.
    virtual void stop() = 0;

    // The desktop's monitor in a word, for logs and notes: "GNOME", "Wayland",
    // "X11".
    virtual std::string name() const = 0;
};
