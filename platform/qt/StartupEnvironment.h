// StartupEnvironment: what start-up checks and settles before the toolkit is set up.
//
// Qt aborts the process when its platform cannot reach a display, with advice that does not fit;
// the program would rather say which display it could not open and end with status 1. And a
// program that finds no session bus should not start one: libdbus would otherwise autolaunch a
// bus through dbus-launch, which takes seconds and outlives the program.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Why no display can be opened for the window-system platform Qt will choose, or nothing when one
// answers (or the platform needs none, as the offscreen one used by tests).
std::optional<std::string> WhyNoDisplay();

// Without a session bus address, points libdbus at the user's standard bus socket, so that a
// missing bus is a quick failure rather than an autolaunch.
void AvoidSessionBusAutolaunch();

}  // namespace platform
