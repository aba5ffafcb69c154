/*
 * Collects hooks until a dialog starts its modal run, then hands them all to one zero-delay timer,
 * so that they run inside the dialog's event loop and not before it.
 */
#include "platform/qt/ModalHooks.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Dialog.h"
#include "platform/qt/WindowRecord.h"

namespace {
std::vector<std::function<void(CDialog&)>>& PendingHooks() {
    static std::vector<std::function<void(CDialog&)>> hooks;
    return hooks;
}
}  // namespace

namespace platform {

void RunModalHooks(CDialog& dialog) {
    if (PendingHooks().empty()) return;
    // Emptied before any hook runs, so a hook registered by another waits for the next modal run.
    auto hooks = std::exchange(PendingHooks(), {});
    // As the timer's context, it drops the call if the window record is destroyed first.
    QPointer<platform::WindowRecord> record = dialog.m_hWnd;
    QTimer::singleShot(0, record, [hooks = std::move(hooks), &dialog] {
        for (const auto& hook : hooks) hook(dialog);
    });
}

void AddModalHook(std::function<void(CDialog&)> fn) { PendingHooks().push_back(std::move(fn)); }

}  // namespace platform
