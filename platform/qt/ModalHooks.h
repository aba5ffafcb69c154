// Hooks that run once a dialog's modal loop is going; the test support registers them.
#pragma once

class CDialog;

namespace platform {
// Schedules the hooks registered for the next modal run to run from dialog's event loop.
void RunModalHooks(CDialog& dialog);
}  // namespace platform
