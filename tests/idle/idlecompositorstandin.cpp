// A stand-in Wayland compositor for the idle test, on libwayland-server: the
// globals wl_seat (version 1, no devices) and ext_idle_notifier_v1, nothing to
// show windows with. It listens on a socket in $XDG_RUNTIME_DIR and prints
// "ready NAME" once clients can connect. Commands on standard input, one a
// line, stand for the user:
//   input   a key pressed: "resumed" to each notification that had "idled",
//           and every notification's timeout starts over;
//   count   prints "notifications N", the notifications clients still hold.
// Each notification sends "idled" once its timeout has passed since the last
// input (or since it was made). The end of standard input ends the stand-in.
#include "ext-idle-notify-v1-server-protocol.h"

#include <wayland-server.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <string>

namespace
{

struct Notification {
    wl_resource *resource = nullptr;
    wl_event_source *timer = nullptr;
    std::uint32_t timeoutMs = 0;
    bool idled = false;
};

std::list<Notification> notifications;
wl_display *display = nullptr;

void restartTimer(Notification &notification)
{
    // A timer of 0 ms would be switched off: 1 ms is the shortest.
    wl_event_source_timer_update(notification.timer,
                                 int(notification.timeoutMs == 0 ? 1 : notification.timeoutMs));
}

int timeoutPassed(void *data)
{
    auto *notification = static_cast<Notification *>(data);
    if (!notification->idled) {
        notification->idled = true;
        ext_idle_notification_v1_send_idled(notification->resource);
    }
    return 0;
}

void notificationGone(wl_resource *resource)
{
    for (auto it = notifications.begin(); it != notifications.end(); ++it) {
        if (it->resource == resource) {
            wl_event_source_remove(it->timer);
            notifications.erase(it);
            return;
        }
    }
}

void destroyResource(wl_client *, wl_resource *resource)
{
    wl_resource_destroy(resource);
}

const struct ext_idle_notification_v1_interface notificationRequests = {&destroyResource};

void getIdleNotification(wl_client *client, wl_resource *notifier, std::uint32_t id,
                         std::uint32_t timeout, wl_resource *)
{
    wl_resource *resource = wl_resource_create(client, &ext_idle_notification_v1_interface,
                                               wl_resource_get_version(notifier), id);
    notifications.push_back({resource, nullptr, timeout, false});
    Notification &notification = notifications.back();
    notification.timer =
        wl_event_loop_add_timer(wl_display_get_event_loop(display), &timeoutPassed, &notification);
    wl_resource_set_implementation(resource, &notificationRequests, nullptr, &notificationGone);
    restartTimer(notification);
}

const struct ext_idle_notifier_v1_interface notifierRequests = {&destroyResource,
                                                                &getIdleNotification};

void bindNotifier(wl_client *client, void *, std::uint32_t version, std::uint32_t id)
{
    wl_resource *resource =
        wl_resource_create(client, &ext_idle_notifier_v1_interface, int(version), id);
    wl_resource_set_implementation(resource, &notifierRequests, nullptr, nullptr);
}

// A seat without devices: the requests for them are never made by the idle
// watch, and a seat without capabilities offers none.
void getDevice(wl_client *client, wl_resource *, std::uint32_t)
{
    wl_client_post_implementation_error(client, "the stand-in seat has no devices");
}

const struct wl_seat_interface seatRequests = {&getDevice, &getDevice, &getDevice, nullptr};

void bindSeat(wl_client *client, void *, std::uint32_t version, std::uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &wl_seat_interface, int(version), id);
    wl_resource_set_implementation(resource, &seatRequests, nullptr, nullptr);
    wl_seat_send_capabilities(resource, 0);
}

void command(const std::string &line)
{
    if (line == "input") {
        for (Notification &notification : notifications) {
            if (notification.idled) {
                notification.idled = false;
                ext_idle_notification_v1_send_resumed(notification.resource);
            }
            restartTimer(notification);
        }
        wl_display_flush_clients(display);
    } else if (line == "count") {
        std::printf("notifications %zu\n", notifications.size());
        std::fflush(stdout);
    }
}

int readCommands(int fd, std::uint32_t, void *)
{
    static std::string pending;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
        wl_display_terminate(display);
        return 0;
    }
    pending.append(buffer, std::size_t(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        command(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
    return 0;
}

} // namespace

int main()
{
    display = wl_display_create();
    const char *socket = wl_display_add_socket_auto(display);
    if (!socket) {
        std::fprintf(stderr, "idlecompositorstandin: no socket in XDG_RUNTIME_DIR\n");
        return 1;
    }
    wl_global_create(display, &wl_seat_interface, 1, nullptr, &bindSeat);
    wl_global_create(display, &ext_idle_notifier_v1_interface, 1, nullptr, &bindNotifier);
    wl_event_loop_add_fd(wl_display_get_event_loop(display), STDIN_FILENO, WL_EVENT_READABLE,
                         &readCommands, nullptr);
    std::printf("ready %s\n", socket);
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    return 0;
}
