// The X server questions that the clipboard's reader and its hand-over at exit both ask: an atom
// by its name, and which window owns a selection.
#pragma once

#include <xcb/xcb.h>

namespace platform {

// Atoms live as long as the server, and the program has one connection to one server, so each
// name is asked for once.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name);

xcb_window_t SelectionOwner(xcb_connection_t* c, xcb_atom_t selection);

}  // namespace platform
