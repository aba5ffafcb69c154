// BuildDialogWindow: the dialog manager's making of a dialog's window from its template.
#pragma once

#include "platform/DialogTemplate.h"

class CDialog;
class CWnd;

namespace platform {

class DialogRecord;

// The window of dlg from template t, owned (when owner is not null) by owner: its frame sized for
// the template's font, the caption, and every control, not yet shown. The record is dlg's window
// (dlg.m_hWnd) and goes when it is destroyed.
DialogRecord* BuildDialogWindow(CDialog& dlg, const DialogTemplate& t, CWnd* owner);

}  // namespace platform
