#include "ext-idle-notify-v1-client-protocol.h"
#include "nativeidlewatch.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// The idle time of a Wayland compositor that offers ext-idle-notify-v1 (KDE
// Plasma 5.27 and later, sway 1.8 and later, other wlroots desktops): a
// connection of its own to $WAYLAND_DISPLAY, beside the X connection the
// window may run on, because an XWayland window never sees the input that
// goes to Wayland windows. One notification object per watch: the compositor
// sends "idled" once the seat has had no input for the timeout, and "resumed"
// at the next input. The compositor reports no idle time, so the user has
// been idle for the threshold when "idled" arrives.
namespace
{

class WaylandIdleWatch final : public NativeIdleWatch
{
public:
    WaylandIdleWatch(wl_display *display, wl_registry *registry, ext_idle_notifier_v1 *notifier,
                     wl_seat *seat)
        : display_(display), registry_(registry), notifier_(notifier), seat_(seat)
    {
    }

    ~WaylandIdleWatch() override
    {
        disarm();
        ext_idle_notifier_v1_destroy(notifier_);
        wl_seat_destroy(seat_);
        wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
    }

    int fd() const override { return wl_display_get_fd(display_); }

    bool arm(std::uint32_t thresholdMs) override
    {
        disarm();
        threshold_ = thresholdMs;
        notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, thresholdMs, seat_);
        ext_idle_notification_v1_add_listener(notification_, &notificationListener, this);
        return flush();
    }

    void disarm() override
    {
        if (!notification_)
            return;
        ext_idle_notification_v1_destroy(notification_);
        notification_ = nullptr;
        flush();
    }

    bool dispatch(std::vector<Event> &events) override
    {
        events_ = &events;
        // The documented way to read from a loop of one's own: dispatch what
        // is queued, announce the read, send what is pending, read (the
        // socket does not block) and dispatch what was read.
        while (wl_display_prepare_read(display_) != 0)
            wl_display_dispatch_pending(display_);
        flush();
        const bool read = wl_display_read_events(display_) == 0;
        wl_display_dispatch_pending(display_);
        events_ = nullptr;
        return read && wl_display_get_error(display_) == 0;
    }

private:
    bool flush()
    {
        // A full socket (EAGAIN) sends the rest at the next dispatch.
        return wl_display_flush(display_) >= 0 || errno == EAGAIN;
    }

    static void idled(void *data, ext_idle_notification_v1 *)
    {
        auto *self = static_cast<WaylandIdleWatch *>(data);
        if (self->events_)
            self->events_->push_back({Event::Kind::Idle, self->threshold_});
    }

    static void resumed(void *data, ext_idle_notification_v1 *)
    {
        auto *self = static_cast<WaylandIdleWatch *>(data);
        if (self->events_)
            self->events_->push_back({Event::Kind::Active, 0});
    }

    static constexpr ext_idle_notification_v1_listener notificationListener{&idled, &resumed};

    wl_display *display_;
    wl_registry *registry_;
    ext_idle_notifier_v1 *notifier_;
    wl_seat *seat_;
    ext_idle_notification_v1 *notification_ = nullptr;
    std::uint32_t threshold_ = 0;
    std::vector<Event> *events_ = nullptr;
};

// The globals the watch needs, as the registry announces them.
struct Globals {
    wl_registry *registry = nullptr;
    ext_idle_notifier_v1 *notifier = nullptr;
    wl_seat *seat = nullptr;
};

void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
            std::uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    // Version 1 of each is all the watch uses. The first seat is the user's:
    // a desktop with several seats is not a desktop this program is for.
    if (!globals->notifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        globals->notifier = static_cast<ext_idle_notifier_v1 *>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (!globals->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
        globals->seat =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void globalRemove(void *, wl_registry *, std::uint32_t) {}

const wl_registry_listener registryListener{&global, &globalRemove};

NativeIdleWatch *connectIdleWatch(std::string *whyNot)
{
    const char *name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        *whyNot = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        *whyNot = std::string("cannot connect to the Wayland display ") + name;
        return nullptr;
    }
    Globals globals;
    globals.registry = wl_display_get_registry(display);
    wl_registry_add_listener(globals.registry, &registryListener, &globals);
    const bool answered = wl_display_roundtrip(display) >= 0;
    if (answered && globals.notifier && globals.seat)
        return new WaylandIdleWatch(display, globals.registry, globals.notifier, globals.seat);
    if (!answered)
        *whyNot = std::string("the Wayland display ") + name + " does not answer";
    else if (!globals.notifier)
        *whyNot = "the compositor offers no ext_idle_notifier_v1";
    else
        *whyNot = "the compositor offers no wl_seat";
    if (globals.notifier)
        ext_idle_notifier_v1_destroy(globals.notifier);
    if (globals.seat)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(globals.registry);
    wl_display_disconnect(display);
    return nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) NativeIdleWatch *
taktomat_idle_connect(std::string *whyNot)
{
    return connectIdleWatch(whyNot);
}
