/*
 * Each lookup sends one request and blocks for its reply. A failed reply becomes XCB_NONE, the
 * same value the server gives for a selection nobody owns.
 */
#include "platform/qt/XcbQueries.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace platform {

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    static std::map<std::string, xcb_atom_t> known;
    if (const auto it = known.find(name); it != known.end()) return it->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    // A failed lookup is not remembered, so a later call asks the server again instead of
    // returning XCB_NONE for good.
    if (atom != XCB_NONE) known.emplace(name, atom);
    return atom;
}

xcb_window_t SelectionOwner(xcb_connection_t* c, xcb_atom_t selection) {
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    return owner;
}

}  // namespace platform
