// Dialog data exchange: moving texts between a dialog's members and its controls.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;  // TRUE: controls into members; FALSE: members into controls
    CWnd* m_pDlgWnd;
};

// Exchanges the whole text of control nIDC with value, every byte included. A missing control
// leaves value as it is.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
