// CWnd: a window as the program sees it, receiving messages through its message map.
//
// Behind each CWnd with a window is a WindowRecord holding the Qt widgets. Qt's events arrive as
// messages: a button click as WM_COMMAND/BN_CLICKED, painting as WM_PAINT, the window's close
// request as WM_CLOSE, a system-menu choice as WM_SYSCOMMAND. Departures from the classic API:
//  1. Only the messages the program uses exist; the rest of the classic set is not there.
//  2. Window text is UTF-8 bytes and goes to a box whole, zero bytes included.
//  3. No exception leaves a message handler into Qt: dispatch catches and reports on stderr.
#pragma once

#include <memory>

#include "platform/CString.h"
#include "platform/Menu.h"
#include "platform/MessageMap.h"
#include "platform/Types.h"

class CDataExchange;

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // Delivers a message now, through WindowProc, and gives its result.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues a message for delivery from the event loop. Messages still queued when the window
    // is destroyed, or when a dialog has ended, are dropped.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The platform's default handling of the message being delivered.
    LRESULT Default();

    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;

    void SetWindowText(LPCTSTR lpszString);
    void SetWindowText(const CString& str);
    void GetWindowText(CString& rString) const;

    // The window's system menu, which the program may extend (bRevert is accepted and ignored:
    // the menu in use is always given).
    CMenu* GetSystemMenu(BOOL bRevert);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    BOOL IsIconic() const;
    void GetClientRect(LPRECT lpRect) const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL DestroyWindow();

    // Moves data between the members and the controls: TRUE takes the controls' contents in.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    struct Message {
        UINT message = WM_NULL;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    Message m_current;  // the message in hand, for Default
};
