// A small dialog of the tests' own, with the kinds of control the dialog manager supports.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

inline constexpr UINT IDD_DEMO = 900;
inline constexpr UINT IDD_DEMO_CHILD = 901;
inline constexpr UINT IDS_DEMO = 902;
inline constexpr UINT IDI_DEMO = 903;
inline constexpr int IDC_DEMO_NOTES = 910;   // multi-line box that takes Return
inline constexpr int IDC_DEMO_OTHER = 911;   // plain push button
inline constexpr int IDC_DEMO_LABEL = 912;   // static text, no tab stop
inline constexpr int IDC_DEMO_SECOND = 913;  // second multi-line box

class CDemoDlg : public CDialog {
public:
    explicit CDemoDlg(UINT nIDTemplate = IDD_DEMO, CWnd* pParent = nullptr)
        : CDialog(nIDTemplate, pParent) {}

    CString m_strNotes;
    CString m_strSecond;
    std::vector<std::string> m_log;  // what ran, in order
    bool m_bOtherThrows = false;  // the other button's handler refuses, as a too-long encoding does

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnOther();
    void OnClose();

    DECLARE_MESSAGE_MAP()
};
