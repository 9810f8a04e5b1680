#include "StartUp.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Process.h"

namespace bench {

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto Patience = std::chrono::seconds(30);
constexpr auto IdleTime = std::chrono::seconds(1);

struct TDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using TConnection = std::unique_ptr<xcb_connection_t, TDisconnect>;

// Waits for the fd to become readable; false when the time is up.
bool WaitReadable(int fd, TClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    pollfd watched{fd, POLLIN, 0};
    return left.count() > 0 && ::poll(&watched, 1, static_cast<int>(left.count()) + 1) > 0;
}

// A connection that hears of every top-level window created on the screen and of its damage.
class TWindowWatcher {
public:
    explicit TWindowWatcher(const std::string& display) : Connection(xcb_connect(display.c_str(), nullptr))
    {
        xcb_connection_t* c = Connection.get();
        if (xcb_connection_has_error(c))
            throw std::runtime_error("cannot connect to display " + display);
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
        if (!damage || !damage->present)
            throw std::runtime_error("the X server lacks the DAMAGE extension");
        DamageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (xcb_generic_error_t* error =
                xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &events))) {
            std::free(error);
            throw std::runtime_error("cannot watch the root window");
        }
    }

    // True at the first drawing into a top-level window; false when the time is up.
    bool WaitForFirstFrame(TClock::time_point deadline)
    {
        xcb_connection_t* c = Connection.get();
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const int type = event->response_type & 0x7F;
                if (type == XCB_CREATE_NOTIFY) {
                    // Qt draws only after the window is mapped and exposed, long after it is created.
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    xcb_damage_create(c, xcb_generate_id(c), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(c);
                }
                std::free(event);
                if (type == DamageNotify)
                    return true;
            }
            if (xcb_connection_has_error(c) || !WaitReadable(xcb_get_file_descriptor(c), deadline))
                return false;
        }
    }

private:
    TConnection Connection;
    int DamageNotify = 0;
};

void Stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    WaitFor(pid);
}

}  // namespace

TVirtualScreen::TVirtualScreen()
{
    // Xvfb writes its display number to the given descriptor once it accepts clients; without
    // -noreset it would reset, refusing connections for a moment, whenever its last client leaves.
    TPipe pipe;
    Pid = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                pipe.Write, true);
    pipe.CloseWrite();
    const auto deadline = TClock::now() + Patience;
    std::string number;
    char c;
    while (WaitReadable(pipe.Read, deadline) && ::read(pipe.Read, &c, 1) == 1 && c != '\n')
        number += c;
    if (number.empty()) {
        Stop(Pid);
        throw std::runtime_error("Xvfb did not start");
    }
    Display = ":" + number;
    ::setenv("DISPLAY", Display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

TVirtualScreen::~TVirtualScreen() { Stop(Pid); }

TStartUp MeasureStartUp(const std::string& program, const TVirtualScreen& screen)
{
    TWindowWatcher watcher(screen.Display);
    const auto start = TClock::now();
    const pid_t pid = Spawn({program}, -1, true);
    if (!watcher.WaitForFirstFrame(start + Patience)) {
        Stop(pid);
        throw std::runtime_error(program + " showed no window");
    }
    TStartUp result;
    result.FirstFrameSeconds = std::chrono::duration<double>(TClock::now() - start).count();
    std::this_thread::sleep_for(IdleTime);
    result.IdlePeakRssKiB = PeakRssKiB(std::to_string(pid));
    Stop(pid);
    if (result.IdlePeakRssKiB < 0)
        throw std::runtime_error(program + " ended before it idled");
    return result;
}

}  // namespace bench
