#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The part of an idle source that speaks a display server's protocol: the X
// server's SYNC extension or Wayland's ext-idle-notify-v1. Each lives in a
// small shared module of the program's own, loaded from beside the program
// only when idle detection is wanted, so the program itself needs neither
// libxcb-sync nor libwayland-client and a start without the option loads
// nothing new. Plain C++ on the module's side; ModuleIdleSource drives it
// from the Qt event loop through the connection's file descriptor.
class NativeIdleWatch
{
public:
    struct Event {
        enum class Kind { Idle, Active };
        Kind kind;
        // For Idle: how long the user has given no input when it is reported,
        // in milliseconds (at least the threshold).
        std::int64_t idleForMs;
    };

    virtual ~NativeIdleWatch() = default;

    // The connection's file descriptor: readable when events arrived.
    virtual int fd() const = 0;
    // Starts watching with the threshold, or starts over; false when the
    // connection is lost.
    virtual bool arm(std::uint32_t thresholdMs) = 0;
    virtual void disarm() = 0;
    // Reads what arrived without blocking and appends what it means to
    // events; false when the connection is lost.
    virtual bool dispatch(std::vector<Event> &events) = 0;
};

// The one function a module exports (extern "C", by this name): connects to
// the display server named by the environment and checks that it offers what
// the watch needs and sees the user's input. On failure it returns null and
// sets whyNot to a short English reason for logs.
using NativeIdleConnect = NativeIdleWatch *(*)(std::string *whyNot);
#define TAKTOMAT_IDLE_CONNECT "taktomat_idle_connect"
