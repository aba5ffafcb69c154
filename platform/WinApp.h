// CWinApp: the application object, and the start-up that runs it.
//
// The program defines one global object of a class derived from CWinApp. AfxWinMain, reached from
// main, sets up Qt, then calls InitInstance; when that gives FALSE it calls ExitInstance and ends
// without an event loop of its own. No exception escapes AfxWinMain.
#pragma once

#include "platform/Gdi.h"
#include "platform/MessageMap.h"
#include "platform/Types.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The application's own event loop, for an InitInstance that gives TRUE.
    virtual int Run();

    // Icon resource nID at the standard icon size, from whichever module holds it.
    HICON LoadIcon(UINT nID) const;

    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    // The name window managers and task bars show; when null, the string AFX_IDS_APP_TITLE.
    LPCTSTR m_pszAppName;
    // The id of the program's desktop entry (its file name without ".desktop"), by which desktops
    // tie the running windows to the launcher and its icon. Null: none.
    LPCTSTR m_pszDesktopId = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// Lets dialogs host embedded controls; this platform has none, so it does nothing.
void AfxEnableControlContainer();
int AfxWinMain(int argc, char** argv);
