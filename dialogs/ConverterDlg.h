// CConverterDlg: the program's window, two boxes and the two conversions between them.
#pragma once

#include "platform/Platform.h"

class CConverterDlg : public CDialog {
public:
    explicit CConverterDlg(CWnd* pParent = nullptr);

    CString m_strPlain;    // the upper box
    CString m_strEncoded;  // the lower box

protected:
    HICON m_hIcon;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnDecode();
    void OnClose();

    DECLARE_MESSAGE_MAP()
};
