// InputTime: the window system's time of the user's latest key press or mouse button.
//
// X11 asks a program that requests another's clipboard to name the time of the event that made
// it ask, so that a request sent late cannot take data offered after the user acted. The paste
// commands are reached from keys, the middle button and menu entries alike; the newest input
// event is the one that triggered them.
#pragma once

#include <cstdint>

namespace platform {

// Starts following input (once per program; later calls do nothing).
void TrackInputTime();
// The latest input event's time, or 0 (X11's CurrentTime) before any.
std::uint32_t LatestInputTime();

}  // namespace platform
