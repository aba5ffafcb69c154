#include "app/ConverterApp.h"

#include "dialogs/ConverterDlg.h"

BEGIN_MESSAGE_MAP(CConverterApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CConverterApp theApp;

// The desktop entry's id comes from the build, which installs the entry under the same name.
CConverterApp::CConverterApp() { m_pszDesktopId = QUORVEL_APP_ID; }

// Called at start-up: runs the converter window, then gives FALSE so that the process ends.
BOOL CConverterApp::InitInstance() {
    AfxEnableControlContainer();

    CConverterDlg dlg;
    m_pMainWnd = &dlg;
    const INT_PTR nResponse = dlg.DoModal();
    (void)nResponse;  // the window ends only by closing, and closing converts nothing

    return FALSE;
}
