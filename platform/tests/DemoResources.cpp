/*
 * Supplies the tests with dialog templates, a string and an icon, and with a dialog whose handlers
 * write down what ran. The tables are constant data gathered into one module, which a static
 * registrar hands over before main, so a dialog can then be built from its template ID alone. Once
 * it runs, each handler appends a word to m_log, and the tests compare that log to check which
 * handlers ran and in what order.
 */
#include "platform/tests/DemoDialog.h"

#include <stdexcept>

#include "resources/icons/mainframe_16.xpm"
#include "resources/icons/mainframe_32.xpm"

namespace {

// Templates read as tables, one control a row.
// clang-format off
constexpr DialogItemTemplate kDemoItems[] = {
    {.cls = ControlClass::Edit, .nID = IDC_DEMO_NOTES, .pszText = "", .x = 7, .y = 7, .cx = 100, .cy = 40,
     .dwStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
    {.cls = ControlClass::Static, .nID = IDC_DEMO_LABEL, .pszText = "&Name && more",
     .x = 7, .y = 50, .cx = 60, .cy = 8, .dwStyle = WS_VISIBLE | SS_LEFT},
    {.cls = ControlClass::Button, .nID = IDOK, .pszText = "OK",
     .x = 7, .y = 60, .cx = 40, .cy = 14, .dwStyle = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.cls = ControlClass::Button, .nID = IDC_DEMO_OTHER, .pszText = "Other",
     .x = 50, .y = 60, .cx = 40, .cy = 14, .dwStyle = WS_VISIBLE | WS_TABSTOP},
    {.cls = ControlClass::Edit, .nID = IDC_DEMO_SECOND, .pszText = "", .x = 7, .y = 80, .cx = 100, .cy = 20,
     .dwStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN},
    {.cls = ControlClass::Button, .nID = IDCANCEL, .pszText = "Cancel",
     .x = 95, .y = 60, .cx = 40, .cy = 14, .dwStyle = WS_VISIBLE | WS_TABSTOP},
};

constexpr DialogTemplate kDemo = {
    .nID = IDD_DEMO,
    .bExtended = true,
    .dwStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    .dwExStyle = WS_EX_APPWINDOW,
    .x = 0, .y = 0, .cx = 150, .cy = 110,
    .pszCaption = "デモ",
    .wPointSize = 9,
    .wWeight = FW_DONTCARE,
    .bItalic = FALSE,
    .bCharSet = DEFAULT_CHARSET,
    .pszTypeface = "ＭＳ Ｐゴシック",
    .items = kDemoItems,
};

// The icon's static control names its picture by nResourceID, so pszText stays null.
constexpr DialogItemTemplate kChildItems[] = {
    {.cls = ControlClass::Static, .nID = IDC_STATIC, .pszText = nullptr, .nResourceID = IDI_DEMO,
     .x = 5, .y = 5, .cx = 20, .cy = 20, .dwStyle = WS_VISIBLE | SS_ICON},
    {.cls = ControlClass::Button, .nID = IDOK, .pszText = "OK",
     .x = 40, .y = 5, .cx = 32, .cy = 14, .dwStyle = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

constexpr DialogTemplate kChild = {
    .nID = IDD_DEMO_CHILD,
    .bExtended = false,
    .dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    .x = 0, .y = 0, .cx = 80, .cy = 30,
    .pszCaption = "子",
    .wPointSize = 9,
    .pszTypeface = "ＭＳ Ｐゴシック",
    .items = kChildItems,
};
// clang-format on

constexpr const DialogTemplate* kDialogs[] = {&kDemo, &kChild};
constexpr StringResource kStrings[] = {{IDS_DEMO, "デモ (&D)"}};
constexpr IconImage kIconImages[] = {{32, 32, mainframe_32_xpm}, {16, 16, mainframe_16_xpm}};
constexpr IconResource kIcons[] = {{IDI_DEMO, kIconImages}};

// The registrar receives a pointer to this module, and the module refers to the tables above, so
// all of them need static storage.
constexpr ResourceModule kDemoModule = {kDialogs, kStrings, kIcons};
const AfxResourceModuleRegistrar registrar(&kDemoModule);

}  // namespace

BEGIN_MESSAGE_MAP(CDemoDlg, CDialog)
    ON_BN_CLICKED(IDC_DEMO_OTHER, OnOther)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

void CDemoDlg::DoDataExchange(CDataExchange* pDX) {
    // The base class goes first, then the log entry, then the boxes. One function serves both
    // directions, and m_bSaveAndValidate tells them apart in the log.
    CDialog::DoDataExchange(pDX);
    m_log.push_back(pDX->m_bSaveAndValidate ? "exchange in" : "exchange out");
    DDX_Text(pDX, IDC_DEMO_NOTES, m_strNotes);
    DDX_Text(pDX, IDC_DEMO_SECOND, m_strSecond);
}

BOOL CDemoDlg::OnInitDialog() {
    // Logged before the base call because that call runs the first exchange: the log reads "init",
    // then "exchange out".
    m_log.push_back("init");
    return CDialog::OnInitDialog();
}

// The base handler is not called, so OK leaves the dialog open and a test can press it and carry
// on.
void CDemoDlg::OnOK() { m_log.push_back("ok"); }

void CDemoDlg::OnOther() {
    m_log.push_back("other");
    // The entry above is written before the throw, so the log shows that the handler ran even when
    // it refuses.
    if (m_bOtherThrows) throw std::length_error("text too long for its encoding");
}

void CDemoDlg::OnClose() {
    m_log.push_back("close");
    // Passes the close message on to the default handling, which leads to the cancel; without it
    // the dialog would stay open.
    Default();
}
