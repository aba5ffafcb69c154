// EditBoxAccessible: what a screen reader sees of an edit box: its text, the caret and the
// selection, and the editing it may do, through Qt's accessibility interfaces.
//
// Offsets there count UTF-16 units of the text as the box's code page reads it (a byte that is
// not text is one U+FFFD), so turning them into byte positions reads the text up to them. A large
// text is therefore shown as the piece of the caret's line around the caret (some 64 KB), so
// that a keystroke does not read megabytes for the screen reader's sake.
#pragma once

namespace platform {

// Makes Qt build the interface for every EditBox; safe to call more than once.
void InstallEditBoxAccessibility();

}  // namespace platform
