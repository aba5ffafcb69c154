// The space an edit box leaves between its frame and its text, shared by the box's files: where
// the text is drawn and which position a point falls on must count from the same place.
#pragma once

namespace platform::edit_box {

// Space between the frame and the text, in pixels.
inline constexpr int kMargin = 2;

}  // namespace platform::edit_box
