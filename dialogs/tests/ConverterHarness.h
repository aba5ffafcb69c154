// Test harness for the converter window: its boxes read and written through the window layer, and
// one modal run of a dialog with a test body inside it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Dialog.h"
#include "platform/Testing.h"
#include "platform/WinApp.h"

namespace converter_testing {

// The box's bytes, as GetWindowText gives them.
inline std::string Box(CDialog& dlg, int nID) {
    CString text;
    dlg.GetDlgItem(nID)->GetWindowText(text);
    return std::string(text.View());
}

inline void SetBox(CDialog& dlg, int nID, std::string_view bytes) {
    dlg.GetDlgItem(nID)->SetWindowText(CString(bytes));
}

// Runs dlg modally as the application's main window, as the application does, with body called
// once the window is up. A body that leaves the dialog open has it ended with -2.
template <typename Dlg>
INT_PTR RunModal(CWinApp& app, Dlg& dlg, const std::function<void(Dlg&)>& body) {
    app.m_pMainWnd = &dlg;
    platform::testing::OnNextModalRun([&body](CDialog& d) {
        body(static_cast<Dlg&>(d));
        if (d.m_hWnd && !d.IsEnded()) d.EndDialog(-2);
    });
    const INT_PTR result = dlg.DoModal();
    app.m_pMainWnd = nullptr;
    return result;
}

}  // namespace converter_testing
