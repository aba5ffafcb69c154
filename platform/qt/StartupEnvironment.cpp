/*
 * Finds out from the environment, by real connection attempts, whether a display can be reached,
 * and settles the session bus address. WhyNoDisplay goes through the candidate platforms and stops
 * at the first without a complaint; the two probes return a reason on failure and nothing on
 * success. AvoidSessionBusAutolaunch changes the process environment, so it has to run before
 * anything reads the bus address and before other threads use the environment.
 */
#include "platform/qt/StartupEnvironment.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// Unset and empty variables both come back as an empty string, so callers cannot tell them apart.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The platforms Qt tries, in order: QT_QPA_PLATFORM's list ("wayland;xcb"), else the session's.
std::vector<std::string> CandidatePlatforms() {
    std::vector<std::string> names;
    const std::string chosen = Env("QT_QPA_PLATFORM");
    // For "wayland;xcb" (11 characters) the first round ends at 7 and the next starts at 8, finds
    // no further separator and ends at 11; start becomes 12 and the loop stops. Empty entries are
    // skipped.
    for (std::size_t start = 0; start <= chosen.size() && !chosen.empty();) {
        std::size_t end = chosen.find(';', start);
        if (end == std::string::npos) end = chosen.size();
        std::string name = chosen.substr(start, end - start);
        name = name.substr(0, name.find(':'));  // "xcb:option=value"
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    // A value with no usable name, such as ";", falls through to the session's rule, so the list
    // returned is never empty.
    if (!names.empty()) return names;
    // Qt's own rule: a Wayland session picks Wayland, except on GNOME, where it stays with X11.
    const bool gnome = Contains(Env("XDG_CURRENT_DESKTOP"), "GNOME") ||
                       Contains(Env("XDG_SESSION_DESKTOP"), "gnome");
    if (Env("XDG_SESSION_TYPE") == "wayland" && !gnome) return {"wayland"};
    return {"xcb"};
}

std::optional<std::string> WhyNoX11Display() {
    const std::string display = Env("DISPLAY");
    if (display.empty()) return "no X display is set (DISPLAY is empty)";
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for, and the object is released in both cases.
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed) return "the X display \"" + display + "\" cannot be opened";
    return std::nullopt;
}

std::optional<std::string> WhyNoWaylandDisplay() {
    std::string name = Env("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    std::string path = name;
    // An absolute name is the socket's path already; only a relative one needs the runtime folder.
    if (name.front() != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return "no Wayland display \"" + name + "\": XDG_RUNTIME_DIR is not set";
        path = runtime + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the closing zero byte, so a path exactly as long as the array is
    // refused; the copy below takes size() + 1 bytes.
    if (path.size() >= sizeof address.sun_path)
        return "the Wayland display \"" + path + "\" has too long a name";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Connecting proves that a compositor listens, which a socket file left behind would not.
    const bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    if (!connected) return "the Wayland display \"" + path + "\" cannot be opened";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> WhyNoDisplay() {
    std::string reasons;
    for (const std::string& platform : CandidatePlatforms()) {
        std::optional<std::string> why;
        if (platform == "xcb")
            why = WhyNoX11Display();
        else if (platform.starts_with("wayland"))
            why = WhyNoWaylandDisplay();
        // Platforms other than xcb and wayland* are not probed and leave why empty, so
        // "wayland;offscreen" passes even when Wayland fails.
        if (!why) return std::nullopt;  // this one answers, or it needs no display of ours
        reasons += reasons.empty() ? *why : "; " + *why;
    }
    return reasons;
}

void AvoidSessionBusAutolaunch() {
    if (!Env("DBUS_SESSION_BUS_ADDRESS").empty()) return;
    std::string runtime = Env("XDG_RUNTIME_DIR");
    // For user id 1000 this gives /run/user/1000.
    if (runtime.empty()) runtime = "/run/user/" + std::to_string(getuid());
    // Where a session's bus listens when the session has one; if nothing is there, connecting
    // fails at once and the toolkit carries on without the bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime + "/bus").c_str(), 0);
}

}  // namespace platform
