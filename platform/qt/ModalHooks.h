// Hooks that run once a dialog's modal loop is going; the test support registers them.
#pragma once

#include <functional>

class CDialog;

namespace platform {
// Registers fn to run once, from the event loop of the next dialog that starts a modal run.
void AddModalHook(std::function<void(CDialog&)> fn);
// Schedules the hooks registered for the next modal run to run from dialog's event loop.
void RunModalHooks(CDialog& dialog);
}  // namespace platform
