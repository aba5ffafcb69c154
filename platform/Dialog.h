// CDialog: a modal dialog built from a dialog template and run until EndDialog.
//
// DoModal creates the window from the template, calls OnInitDialog, runs a nested event loop until
// EndDialog, destroys the window and gives EndDialog's result. A dialog made with no parent is
// owned by the application's main window while there is one: it stays above it and disables it
// for its run. The dialog manager's keys: Return sends the focused push button's command, or the
// default button's when focus is elsewhere (except in a multi-line box that takes Return), Escape
// sends IDCANCEL, Tab and Shift+Tab move between tab stops in template order.
#pragma once

#include "platform/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    bool IsEnded() const { return m_bEnded; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    struct ModalLoop;  // the toolkit's nested event loop, defined with DoModal
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bEnded = false;
    int m_nResult = -1;
    ModalLoop* m_pLoop = nullptr;  // the nested loop of the modal run in progress
};
