/*
 * Turns Return, Escape and Tab into dialog commands and focus moves by filtering key events of the
 * whole application. eventFilter passes over whatever is not aimed at its own frame and hands key
 * presses to handleKey, which ends in sendCommand or moveFocus. Focus changes go separately to
 * showDefaultButton; it and the Return key both fall back on defaultButtonID, so the drawn button
 * follows the same rule as the pressed one. Controls are looked up in the record each time, so the
 * record must outlive this object.
 */
#include "platform/qt/DialogKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "platform/Wnd.h"
#include "platform/qt/DialogFrame.h"
#include "platform/qt/DialogRecord.h"

namespace platform {

DialogKeys::DialogKeys(DialogRecord& record) : m_record(record) {
    // At the application level, so that the keys are seen before any control acts on them.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { showDefaultButton(now); });
    showDefaultButton(nullptr);
}

DialogKeys::~DialogKeys() { qApp->removeEventFilter(this); }

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* frame = m_record.frame();
    // The application-wide filter also sees events for objects that are not widgets. Qt's
    // isAncestorOf is false across window boundaries, so a second window parented to this frame
    // keeps its own keys.
    if (!target || !frame || (target != frame && !frame->isAncestorOf(target))) return false;
    if (QApplication::activePopupWidget()) return false;  // a menu or the like has the keyboard
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claims the dialog's keys, so that no shortcut of a control takes them first.
        switch (key->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                event->accept();
                // Once the override is accepted, Qt sends the same key as an ordinary KeyPress,
                // which then reaches handleKey.
                return true;
            default:
                return false;
        }
    }
    return handleKey(target, key->key(), key->modifiers());
}

bool DialogKeys::handleKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    const ControlRecord* control = m_record.controlOf(target);
    const DWORD style = control ? control->item().dwStyle : 0;
    const bool inEdit = control && control->item().cls == ControlClass::Edit;
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (mods & Qt::ControlModifier) return false;  // Ctrl+Tab: a tab character in a box
            // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift; both give false here
            // and go backward.
            moveFocus(target, key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods & Qt::AltModifier) return false;
            if (inEdit && (style & ES_MULTILINE) && (style & ES_WANTRETURN)) return false;
            if (control && control->item().cls == ControlClass::Button) {
                sendCommand(control->controlID());
                return true;
            }
            sendCommand(defaultButtonID());
            return true;
        case Qt::Key_Escape:
            if (mods != Qt::NoModifier) return false;
            sendCommand(IDCANCEL);
            return true;
        default:
            return false;
    }
}

int DialogKeys::defaultButtonID() const {
    for (const auto& c : m_record.controls())
        if (c->item().cls == ControlClass::Button && (c->item().dwStyle & BS_DEFPUSHBUTTON))
            return c->controlID();
    return IDOK;
}

void DialogKeys::showDefaultButton(QWidget* focus) {
    QWidget* frame = m_record.frame();
    // Focus in another window leaves this one's default button where it was.
    if (focus && (!frame || !frame->isAncestorOf(focus))) return;
    const ControlRecord* focused = m_record.controlOf(focus);
    const bool onButton = focused && focused->item().cls == ControlClass::Button;
    const int nDefault = onButton ? focused->controlID() : defaultButtonID();
    for (const auto& c : m_record.controls())
        if (auto* button = qobject_cast<QPushButton*>(c->widget()))
            button->setDefault(c->controlID() == nDefault);
}

void DialogKeys::sendCommand(int nID) {
    // With no control of that ID, as when Escape is pressed in a dialog without a cancel button,
    // the command still goes out, with a null handle in lParam.
    CWnd* control = m_record.findControl(nID);
    m_record.deliver(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(nID), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control ? control->m_hWnd : nullptr));
}

void DialogKeys::moveFocus(QWidget* from, bool forward) {
    const auto& controls = m_record.controls();
    const int n = static_cast<int>(controls.size());
    if (n == 0) return;
    const ControlRecord* current = m_record.controlOf(from);
    // Starts just outside the list, so that with focus on no control the first step lands on an
    // end: for n = 4, forward goes from -1 to 0, backward from 4 to (4 - 1 + 4) % 4 = 3.
    int index = forward ? -1 : n;
    for (int i = 0; i < n; ++i)
        if (controls[static_cast<std::size_t>(i)].get() == current) index = i;
    // One full round at most, so the loop ends even when no control can take the focus. Adding n
    // keeps the remainder from going negative.
    for (int step = 0; step < n; ++step) {
        index = (index + (forward ? 1 : -1) + n) % n;
        const ControlRecord& c = *controls[static_cast<std::size_t>(index)];
        QWidget* w = c.widget();
        if ((c.item().dwStyle & WS_TABSTOP) && w && w->isVisible() && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

}  // namespace platform
