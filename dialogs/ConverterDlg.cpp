#include "dialogs/ConverterDlg.h"

#include "conversion/PercentHex.h"
#include "dialogs/AboutDlg.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CConverterDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDCANCEL, OnDecode)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CConverterDlg::CConverterDlg(CWnd* pParent) : CDialog(IDD_CONVERTER_DIALOG, pParent) {
    m_strPlain = "";
    m_strEncoded = "";
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

void CConverterDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PLAIN, m_strPlain);
    DDX_Text(pDX, IDC_ENCODED, m_strEncoded);
}

// Called once the window exists: the boxes, the About entry and the icons.
BOOL CConverterDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu.GetString());
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    return TRUE;  // the focus goes to the first tab stop, the encode button
}

// Called for a system-menu choice: the About entry here, the rest as any window does.
void CConverterDlg::OnSysCommand(UINT nID, LPARAM) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        Default();
    }
}

// Called to paint: the icon while the window is minimised, the ordinary dialog otherwise.
// Here the desktop draws a minimised window's icon itself and never asks for the paint.
void CConverterDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

// Called when the minimised window is dragged: the picture to drag. This desktop never asks.
HCURSOR CConverterDlg::OnQueryDragIcon() { return m_hIcon; }

// Called for the encode command (the left button, or Return away from the boxes).
void CConverterDlg::OnOK() {
    UpdateData(TRUE);
    if (m_strPlain.IsEmpty()) return;
    m_strEncoded.Empty();
    m_strEncoded = PercentEncode(m_strPlain);
    UpdateData(FALSE);
}

// Called for the decode command (the right button, or Escape); the lower box is left upper-cased.
void CConverterDlg::OnDecode() {
    UpdateData(TRUE);
    if (m_strEncoded.IsEmpty()) return;
    m_strPlain.Empty();
    m_strPlain = PercentDecode(m_strEncoded);
    UpdateData(FALSE);
}

// Called for the close request: ends the program at once, converting nothing.
void CConverterDlg::OnClose() {
    Default();
    CDialog::OnOK();
}
