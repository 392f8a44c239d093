#include "nativeidlewatch.h"

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// The idle time of a plain X server: the SYNC extension's system counter
// IDLETIME (milliseconds since the last input of any device) with two alarms
// on a connection of its own to $DISPLAY. The idle alarm fires when the
// counter reaches the threshold; the event carries the counter's value, so the
// last input is known to the millisecond. Then a reset alarm waits for the
// counter to fall below that value, which only input does. Each alarm is a
// comparison with no delta, so it fires once and goes inactive until it is
// set again: the server wakes nobody while the user works or stays away.
//
// XWayland offers IDLETIME too, but it counts only the input that reaches X
// windows, so a server with the XWAYLAND extension is refused.
namespace
{

std::int64_t toInt64(xcb_sync_int64_t value)
{
    return (static_cast<std::int64_t>(value.hi) << 32) | value.lo;
}

xcb_sync_int64_t fromInt64(std::int64_t value)
{
    return {static_cast<std::int32_t>(value >> 32), static_cast<std::uint32_t>(value)};
}

static_assert(sizeof(xcb_sync_list_system_counters_reply_t) == 32, "a reply's fixed part");

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

class XSyncIdleWatch final : public NativeIdleWatch
{
public:
    XSyncIdleWatch(xcb_connection_t *connection, xcb_sync_counter_t idleTime,
                   std::uint8_t firstEvent)
        : connection_(connection), idleTime_(idleTime),
          alarmNotify_(firstEvent + XCB_SYNC_ALARM_NOTIFY)
    {
    }

    ~XSyncIdleWatch() override
    {
        disarm();
        xcb_disconnect(connection_);
    }

    int fd() const override { return xcb_get_file_descriptor(connection_); }

    bool arm(std::uint32_t thresholdMs) override
    {
        disarm();
        threshold_ = thresholdMs;
        idleAlarm_ = xcb_generate_id(connection_);
        setAlarm(idleAlarm_, true, XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON, threshold_);
        xcb_flush(connection_);
        return !xcb_connection_has_error(connection_);
    }

    void disarm() override
    {
        for (xcb_sync_alarm_t *alarm : {&idleAlarm_, &resetAlarm_}) {
            if (*alarm != XCB_NONE)
                xcb_sync_destroy_alarm(connection_, *alarm);
            *alarm = XCB_NONE;
        }
        xcb_flush(connection_);
    }

    bool dispatch(std::vector<Event> &events) override
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == alarmNotify_)
                alarmFired(*reinterpret_cast<xcb_sync_alarm_notify_event_t *>(event), events);
            std::free(event);
        }
        xcb_flush(connection_);
        return !xcb_connection_has_error(connection_);
    }

private:
    // Creates the alarm or changes it, which makes it active again.
    void setAlarm(xcb_sync_alarm_t alarm, bool create, std::uint32_t testType, std::int64_t value)
    {
        const std::uint32_t mask = XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE |
                                   XCB_SYNC_CA_VALUE | XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA |
                                   XCB_SYNC_CA_EVENTS;
        // The two requests take the same values in lists of two types.
        const auto fill = [&](auto &values) {
            values.counter = idleTime_;
            values.valueType = XCB_SYNC_VALUETYPE_ABSOLUTE;
            values.value = fromInt64(value);
            values.testType = testType;
            values.delta = fromInt64(0);
            values.events = 1;
        };
        if (create) {
            xcb_sync_create_alarm_value_list_t values{};
            fill(values);
            xcb_sync_create_alarm_aux(connection_, alarm, mask, &values);
        } else {
            xcb_sync_change_alarm_value_list_t values{};
            fill(values);
            xcb_sync_change_alarm_aux(connection_, alarm, mask, &values);
        }
    }

    void alarmFired(const xcb_sync_alarm_notify_event_t &event, std::vector<Event> &events)
    {
        // A destroyed alarm reports its end as well; only a trigger counts.
        if (event.state == XCB_SYNC_ALARMSTATE_DESTROYED)
            return;
        const std::int64_t idleFor = toInt64(event.counter_value);
        if (event.alarm == idleAlarm_ && idleAlarm_ != XCB_NONE) {
            events.push_back({Event::Kind::Idle, idleFor});
            // Idle for 600123 ms when reported: the reset alarm fires once the
            // counter is at most 600122, which it reaches only by input
            // setting it back to 0 (the counter keeps growing until then).
            const bool create = resetAlarm_ == XCB_NONE;
            if (create)
                resetAlarm_ = xcb_generate_id(connection_);
            setAlarm(resetAlarm_, create, XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON, idleFor - 1);
        } else if (event.alarm == resetAlarm_ && resetAlarm_ != XCB_NONE) {
            events.push_back({Event::Kind::Active, 0});
            setAlarm(idleAlarm_, false, XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON, threshold_);
        }
    }

    xcb_connection_t *connection_;
    xcb_sync_counter_t idleTime_;
    std::uint8_t alarmNotify_;
    std::uint32_t threshold_ = 0;
    xcb_sync_alarm_t idleAlarm_ = XCB_NONE;
    xcb_sync_alarm_t resetAlarm_ = XCB_NONE;
};

bool isXWayland(xcb_connection_t *connection)
{
    const char name[] = "XWAYLAND";
    Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(
            connection, xcb_query_extension(connection, std::strlen(name), name), nullptr),
        &std::free);
    return reply && reply->present;
}

// The IDLETIME system counter, or XCB_NONE. The list is read by hand: libxcb's
// iterator over it (xcb_sync_systemcounter_next) pads the entries wrongly and
// reads from the middle of names. Each entry is a counter (4 bytes), its
// resolution (8), the name's length (2) and the name, padded to 4 bytes:
// "IDLETIME" takes 14 + 8 + 2 = 24 bytes.
xcb_sync_counter_t idleTimeCounter(xcb_connection_t *connection)
{
    Reply<xcb_sync_list_system_counters_reply_t> reply(
        xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection),
                                            nullptr),
        &std::free);
    if (!reply)
        return XCB_NONE;
    // The list follows the reply's 32 bytes; length counts the 4-byte words
    // after those.
    const auto *entry = reinterpret_cast<const std::uint8_t *>(reply.get() + 1);
    const auto *end = entry + std::size_t(reply->length) * 4;
    for (std::uint32_t i = 0; i < reply->counters_len && entry + 14 <= end; ++i) {
        xcb_sync_counter_t counter;
        std::uint16_t length;
        std::memcpy(&counter, entry, 4);
        std::memcpy(&length, entry + 12, 2);
        if (entry + 14 + length > end)
            break;
        if (length == 8 && std::memcmp(entry + 14, "IDLETIME", 8) == 0)
            return counter;
        entry += (14 + length + 3) / 4 * 4;
    }
    return XCB_NONE;
}

NativeIdleWatch *connectIdleWatch(std::string *whyNot)
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        *whyNot = "DISPLAY is not set";
        return nullptr;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        *whyNot = std::string("cannot connect to the X display ") + display;
        return nullptr;
    }
    const auto refuse = [&](const char *reason) -> NativeIdleWatch * {
        xcb_disconnect(connection);
        *whyNot = reason;
        return nullptr;
    };
    if (isXWayland(connection))
        return refuse("the X server is XWayland (its XWAYLAND extension), which sees only the "
                      "input of X windows");
    const xcb_query_extension_reply_t *sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (!sync || !sync->present)
        return refuse("the X server has no SYNC extension");
    Reply<xcb_sync_initialize_reply_t> version(
        xcb_sync_initialize_reply(
            connection,
            xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION),
            nullptr),
        &std::free);
    if (!version)
        return refuse("the X server's SYNC extension does not answer");
    const xcb_sync_counter_t idleTime = idleTimeCounter(connection);
    if (idleTime == XCB_NONE)
        return refuse("the X server has no IDLETIME counter");
    return new XSyncIdleWatch(connection, idleTime, sync->first_event);
}

} // namespace

extern "C" __attribute__((visibility("default"))) NativeIdleWatch *
taktomat_idle_connect(std::string *whyNot)
{
    return connectIdleWatch(whyNot);
}
