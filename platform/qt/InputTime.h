// InputTime: the window system's time of the user's latest input that this program saw: a key
// press, a mouse button, or a drop from another program's drag.
//
// X11 asks a program that requests another's data to name the time of the event that made it
// ask, so that a request sent late cannot take data offered after the user acted; a drag's
// source answers only a request that names its drop's time. The paste commands are reached from
// keys, the middle button and menu entries alike, and a drop is handled while its XdndDrop
// message is; in each case the newest input event is the one that triggered them.
#pragma once

#include <cstdint>

namespace platform {

// Starts following input (once per program; later calls do nothing).
void TrackInputTime();
// The latest input event's time, or 0 (X11's CurrentTime) before any.
std::uint32_t LatestInputTime();

}  // namespace platform
