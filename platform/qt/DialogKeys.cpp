#include "platform/qt/DialogKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "platform/Wnd.h"
#include "platform/qt/DialogFrame.h"
#include "platform/qt/WindowRecord.h"

namespace platform {

DialogKeys::DialogKeys(WindowRecord* record) : m_record(record) {
    // At the application level, so that the keys are seen before any control acts on them.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { ShowDefaultButton(now); });
    ShowDefaultButton(nullptr);
}

DialogKeys::~DialogKeys() { qApp->removeEventFilter(this); }

bool DialogKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* frame = m_record->Frame();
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
                return true;
            default:
                return false;
        }
    }
    return HandleKey(target, key->key(), key->modifiers());
}

bool DialogKeys::HandleKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    const WindowRecord::Control* control = m_record->FindControlEntry(target);
    const DWORD style = control ? control->item->dwStyle : 0;
    const bool inEdit = control && control->item->cls == ControlClass::Edit;
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (mods & Qt::ControlModifier) return false;  // Ctrl+Tab: a tab character in a box
            MoveFocus(target, key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods & Qt::AltModifier) return false;
            if (inEdit && (style & ES_MULTILINE) && (style & ES_WANTRETURN)) return false;
            if (control && control->item->cls == ControlClass::Button) {
                SendCommand(control->item->nID);
                return true;
            }
            SendCommand(DefaultButtonID());
            return true;
        case Qt::Key_Escape:
            if (mods != Qt::NoModifier) return false;
            SendCommand(IDCANCEL);
            return true;
        default:
            return false;
    }
}

int DialogKeys::DefaultButtonID() const {
    for (const WindowRecord::Control& c : m_record->m_controls)
        if (c.item->cls == ControlClass::Button && (c.item->dwStyle & BS_DEFPUSHBUTTON))
            return c.item->nID;
    return IDOK;
}

void DialogKeys::ShowDefaultButton(QWidget* focus) {
    QWidget* frame = m_record->Frame();
    // Focus in another window leaves this one's default button where it was.
    if (focus && (!frame || !frame->isAncestorOf(focus))) return;
    const WindowRecord::Control* focused = m_record->FindControlEntry(focus);
    const bool onButton = focused && focused->item->cls == ControlClass::Button;
    const int nDefault = onButton ? focused->item->nID : DefaultButtonID();
    for (const WindowRecord::Control& c : m_record->m_controls)
        if (auto* button = qobject_cast<QPushButton*>(c.record->Widget()))
            button->setDefault(c.item->nID == nDefault);
}

void DialogKeys::SendCommand(int nID) {
    CWnd* control = m_record->FindControl(nID);
    m_record->Deliver(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(nID), BN_CLICKED),
                      reinterpret_cast<LPARAM>(control ? control->m_hWnd : nullptr));
}

void DialogKeys::MoveFocus(QWidget* from, bool forward) {
    const auto& controls = m_record->m_controls;
    const int n = static_cast<int>(controls.size());
    if (n == 0) return;
    const WindowRecord::Control* current = m_record->FindControlEntry(from);
    int index = current ? static_cast<int>(current - controls.data()) : (forward ? -1 : n);
    for (int step = 0; step < n; ++step) {
        index = (index + (forward ? 1 : -1) + n) % n;
        const WindowRecord::Control& c = controls[static_cast<std::size_t>(index)];
        QWidget* w = c.record->Widget();
        if ((c.item->dwStyle & WS_TABSTOP) && w && w->isVisible() && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

}  // namespace platform
