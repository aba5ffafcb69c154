#include "platform/qt/WindowRecord.h"

#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <optional>

#include "platform/Wnd.h"
#include "platform/qt/BusyPointer.h"

namespace platform {

namespace {
constexpr char kRecordProperty[] = "quorvel.windowRecord";
}  // namespace

WindowRecord::WindowRecord(CWnd& wnd) : m_wnd(&wnd) { m_wnd->m_hWnd = this; }

WindowRecord::~WindowRecord() {
    m_delivering = false;
    detachWnd();
}

void WindowRecord::detachWnd() {
    if (m_wnd && m_wnd->m_hWnd == this) m_wnd->m_hWnd = nullptr;
    m_wnd = nullptr;
}

void WindowRecord::attachTo(QWidget* w) {
    w->setProperty(kRecordProperty, QVariant::fromValue<void*>(this));
}

WindowRecord* WindowRecord::fromWidget(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kRecordProperty);
        if (v.isValid()) return static_cast<WindowRecord*>(v.value<void*>());
    }
    return nullptr;
}

LRESULT WindowRecord::deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_delivering || !m_wnd) return 0;
    try {
        // A command may be a conversion of a whole box: the busy pointer if it runs long.
        std::optional<BusyPointer::Scope> busy;
        if (message == WM_COMMAND) busy.emplace();
        return m_wnd->SendMessage(message, wParam, lParam);
    } catch (...) {
        // A refused action, such as a text too long to encode: the window stays as it was and
        // says so the way a classic control does, with the alert sound.
        QApplication::beep();
    }
    return 0;
}

void WindowRecord::post(UINT message, WPARAM wParam, LPARAM lParam) {
    // Bound to this record: Qt drops the call if the record is gone by then, and deliver drops it
    // if the dialog has ended in the meantime.
    QTimer::singleShot(0, this,
                       [this, message, wParam, lParam] { deliver(message, wParam, lParam); });
}

bool WindowRecord::isMinimized() const {
    const QWidget* w = widget();
    return w && w->isMinimized();
}

void WindowRecord::setEnabled(bool enable) {
    m_enabled = enable;
    enableWidget(enable);
}

}  // namespace platform
