#include "platform/WinApp.h"

#include <QApplication>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/CString.h"
#include "platform/Resources.h"
#include "platform/qt/ClipboardHandover.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/IconRecord.h"
#include "platform/qt/StartupEnvironment.h"

namespace {
CWinApp* g_pApp = nullptr;
}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName) { g_pApp = this; }

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

int CWinApp::Run() {
    QApplication::exec();
    return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT nID) const { return platform::IconRecord::load(nID); }

// The program has no help file, so the help command has nothing to open.
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_pApp; }

// No control on this platform is an embedded one, so there is nothing to prepare.
void AfxEnableControlContainer() {}

int AfxWinMain(int argc, char** argv) {
    try {
        // The command line is not the program's input: not even Qt's own options (-style,
        // -reverse, ...) may change what the window does, so Qt sees the program name only.
        // Before the toolkit starts: it may set the locale in its own way.
        platform::LocaleCodePage();
        static char fallbackName[] = "quorvel";
        int qtArgc = 1;
        char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
        if (const std::optional<std::string> why = platform::WhyNoDisplay()) {
            std::fprintf(stderr, "%s: no display could be opened: %s\n",
                         program_invocation_short_name, why->c_str());
            return 1;
        }
        platform::AvoidSessionBusAutolaunch();
        QApplication qtApp(qtArgc, qtArgv);
        // Windows close through their messages, never by Qt on its own.
        QApplication::setQuitOnLastWindowClosed(false);
        CWinApp* app = AfxGetApp();
        if (!app) return 1;
        static CString title;  // m_pszAppName points into it for the rest of the run
        if (!app->m_pszAppName && title.LoadString(AFX_IDS_APP_TITLE))
            app->m_pszAppName = title.GetString();
        if (app->m_pszAppName)
            QGuiApplication::setApplicationDisplayName(QString::fromUtf8(app->m_pszAppName));
        if (app->m_pszDesktopId)
            QGuiApplication::setDesktopFileName(QString::fromUtf8(app->m_pszDesktopId));
        const int status = app->InitInstance() ? app->Run() : app->ExitInstance();
        // While the toolkit is still there to serve the clipboard manager's requests.
        platform::HandOverClipboard();
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "quorvel: unexpected failure\n");
    }
    return 1;
}
