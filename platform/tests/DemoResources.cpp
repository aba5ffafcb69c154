#include "platform/tests/DemoDialog.h"

#include <stdexcept>

#include "resources/icons/mainframe_16.xpm"
#include "resources/icons/mainframe_32.xpm"

namespace {

// clang-format off: templates read as tables, one control a row.
constexpr DialogItemTemplate kDemoItems[] = {
    {ControlClass::Edit, IDC_DEMO_NOTES, "", 0, 7, 7, 100, 40,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0},
    {ControlClass::Static, IDC_DEMO_LABEL, "&Name && more", 0, 7, 50, 60, 8, WS_VISIBLE | SS_LEFT,
     0},
    {ControlClass::Button, IDOK, "OK", 0, 7, 60, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0},
    {ControlClass::Button, IDC_DEMO_OTHER, "Other", 0, 50, 60, 40, 14, WS_VISIBLE | WS_TABSTOP, 0},
    {ControlClass::Edit, IDC_DEMO_SECOND, "", 0, 7, 80, 100, 20,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 0},
    {ControlClass::Button, IDCANCEL, "Cancel", 0, 95, 60, 40, 14, WS_VISIBLE | WS_TABSTOP, 0},
};

constexpr DialogTemplate kDemo = {
    IDD_DEMO,
    true,
    WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    WS_EX_APPWINDOW,
    0,
    0,
    150,
    110,
    "デモ",
    9,
    0,
    0,
    1,
    "ＭＳ Ｐゴシック",
    kDemoItems,
};

constexpr DialogItemTemplate kChildItems[] = {
    {ControlClass::Static, IDC_STATIC, nullptr, IDI_DEMO, 5, 5, 20, 20, WS_VISIBLE | SS_ICON, 0},
    {ControlClass::Button, IDOK, "OK", 0, 40, 5, 32, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0},
};

constexpr DialogTemplate kChild = {
    IDD_DEMO_CHILD,
    false,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    80,
    30,
    "子",
    9,
    0,
    0,
    0,
    "ＭＳ Ｐゴシック",
    kChildItems,
};
// clang-format on

constexpr const DialogTemplate* kDialogs[] = {&kDemo, &kChild};
constexpr StringResource kStrings[] = {{IDS_DEMO, "デモ (&D)"}};
constexpr IconImage kIconImages[] = {{32, 32, mainframe_32_xpm}, {16, 16, mainframe_16_xpm}};
constexpr IconResource kIcons[] = {{IDI_DEMO, kIconImages}};

constexpr ResourceModule kDemoModule = {LANG_JAPANESE_JAPAN, kDialogs, kStrings, kIcons};
const AfxResourceModuleRegistrar registrar(&kDemoModule);

}  // namespace

BEGIN_MESSAGE_MAP(CDemoDlg, CDialog)
    ON_BN_CLICKED(IDC_DEMO_OTHER, OnOther)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

void CDemoDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    m_log.push_back(pDX->m_bSaveAndValidate ? "exchange in" : "exchange out");
    DDX_Text(pDX, IDC_DEMO_NOTES, m_strNotes);
    DDX_Text(pDX, IDC_DEMO_SECOND, m_strSecond);
}

BOOL CDemoDlg::OnInitDialog() {
    m_log.push_back("init");
    return CDialog::OnInitDialog();
}

void CDemoDlg::OnOK() { m_log.push_back("ok"); }

void CDemoDlg::OnOther() {
    m_log.push_back("other");
    if (m_bOtherThrows) throw std::length_error("text too long for its encoding");
}

void CDemoDlg::OnClose() {
    m_log.push_back("close");
    Default();
}
