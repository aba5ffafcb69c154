/*
 * Runs a window object's messages through its message map and forwards its questions to the record
 * in m_hWnd, which does the toolkit work. A message goes from SendMessage through WindowProc to
 * OnWndMsg; what no handler takes reaches the record's defaultHandling through DefWindowProc.
 * m_hWnd is null while there is no window, so methods test it before use.
 */
#include "platform/Wnd.h"

#include <QApplication>
#include <QWidget>
#include <utility>

#include "platform/DataExchange.h"
#include "platform/qt/ControlRecord.h"
#include "platform/qt/DialogRecord.h"

using platform::DialogRecord;
using platform::WindowRecord;

namespace {
DialogRecord* DialogOf(HWND hWnd) { return hWnd ? hWnd->asDialog() : nullptr; }
}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// A dialog's record is deleted along with its object, while a control's record is left alone. The
// wnd() test keeps a record that belongs to another object from being deleted.
CWnd::~CWnd() {
    if (m_hWnd && m_hWnd->wnd() == this && m_hWnd->asDialog()) delete m_hWnd;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) return FALSE;
    m_hWnd->post(message, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Kept per delivery, so that Default inside a nested message still answers for the outer one.
    const Message outer = std::exchange(m_current, Message{message, wParam, lParam});
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    m_current = outer;
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Commands are looked up by ID and code, not by message. OnCommand does not touch *pResult, so
    // a handled command answers with the 0 that WindowProc started from.
    if (message == WM_COMMAND) return OnCommand(wParam, lParam);
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
    if (!entry) return FALSE;
    LRESULT result = 0;
    // nSig says which kind of member function the entry holds; it must be called through the
    // matching pointer. The two void kinds leave the result at 0.
    switch (entry->nSig) {
        case AfxSig::Void:
            (this->*entry->handler.pfnVoid)();
            break;
        case AfxSig::VoidUL:
            (this->*entry->handler.pfnVoidUL)(static_cast<UINT>(wParam), lParam);
            break;
        case AfxSig::Cursor:
            result = reinterpret_cast<LRESULT>((this->*entry->handler.pfnCursor)());
            break;
        case AfxSig::Bool:
            result = (this->*entry->handler.pfnBool)();
            break;
        case AfxSig::End:
            return FALSE;
    }
    if (pResult) *pResult = result;
    return TRUE;
}

// The low word is the ID and the high word the notification code: 0x00010064 gives ID 100 and code
// 1.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam)); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? m_hWnd->defaultHandling(message, wParam, lParam) : 0;
}

// Passes on the arguments the message arrived with, even if the handler has changed its own
// copies.
LRESULT CWnd::Default() {
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

CWnd* CWnd::GetDlgItem(int nID) const {
    DialogRecord* dialog = DialogOf(m_hWnd);
    return dialog ? dialog->findControl(nID) : nullptr;
}

int CWnd::GetDlgCtrlID() const {
    platform::ControlRecord* control = m_hWnd ? m_hWnd->asControl() : nullptr;
    return control ? control->controlID() : 0;
}

void CWnd::SetWindowText(LPCTSTR lpszString) { SetWindowText(CString(lpszString)); }

void CWnd::SetWindowText(const CString& str) {
    if (m_hWnd) m_hWnd->setText(str);
}

void CWnd::GetWindowText(CString& rString) const {
    if (m_hWnd)
        m_hWnd->getText(rString);
    else
        rString.Empty();
}

CMenu* CWnd::GetSystemMenu(BOOL) {
    DialogRecord* dialog = DialogOf(m_hWnd);
    return dialog ? &dialog->systemMenu() : nullptr;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    DialogRecord* dialog = DialogOf(m_hWnd);
    return dialog ? dialog->icon(bBigIcon) : nullptr;
}

BOOL CWnd::IsIconic() const { return m_hWnd && m_hWnd->isMinimized(); }

void CWnd::GetClientRect(LPRECT lpRect) const {
    if (lpRect) *lpRect = m_hWnd ? m_hWnd->clientRect() : CRect();
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_hWnd) return FALSE;
    // Read before the change, since the caller is told the earlier state: TRUE means the window
    // was disabled.
    const BOOL wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(bEnable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && m_hWnd->isEnabled(); }

CWnd* CWnd::SetFocus() {
    // Must be asked before setFocus moves the focus.
    CWnd* previous = GetFocus();
    if (QWidget* w = m_hWnd ? m_hWnd->widget() : nullptr) w->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus() {
    // The focus may be on an inner widget of a control, so the search climbs its parents to the
    // nearest record.
    WindowRecord* record = WindowRecord::fromWidget(QApplication::focusWidget());
    return record ? record->wnd() : nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!DialogOf(m_hWnd)) return FALSE;
    delete m_hWnd;  // clears m_hWnd
    return TRUE;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    CWnd* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    // With no such control, value keeps what it had.
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}
