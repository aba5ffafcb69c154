// ClipboardHandover: at the program's end, what it has copied goes to the desktop's clipboard
// manager (the X11 convention: SAVE_TARGETS asked of the CLIPBOARD_MANAGER selection's owner), so
// that it can still be pasted once the program has gone; and the end waits for the manager about a
// second at most, where the toolkit on its own would wait five.
#pragma once

namespace platform {

// Call once the windows are closed, while the application object still exists. Without X11, a
// manager or anything copied, it does nothing.
void HandOverClipboard();

}  // namespace platform
