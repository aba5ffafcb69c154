/*
 * Builds a dialog's window in a set order: frame, font and caption first, then the record that
 * joins frame and dialog, then the client size and the controls, mapped to pixels.
 */
#include "platform/qt/DialogBuilder.h"

#include "platform/Dialog.h"
#include "platform/qt/DialogFrame.h"
#include "platform/qt/DialogRecord.h"
#include "platform/qt/FontResolver.h"
#include "platform/qt/Utf8.h"

namespace platform {

DialogRecord* BuildDialogWindow(CDialog& dlg, const DialogTemplate& t, CWnd* owner) {
    // An owner without a window of its own counts as no owner.
    QWidget* ownerWidget = owner && owner->m_hWnd ? owner->m_hWnd->widget() : nullptr;
    // As the classic window manager decides which windows get a task-bar button of their own.
    const bool application =
        !ownerWidget && ((t.dwExStyle & WS_EX_APPWINDOW) || !(t.dwStyle & WS_POPUP));
    auto* frame = new DialogFrame(ownerWidget, application ? DialogFrame::WindowKind::Application
                                                           : DialogFrame::WindowKind::Dialog);
    // Must come before the units below: they are measured from frame->font(), and the client area
    // and each control are scaled by them.
    frame->setFont(TemplateFont(t));
    frame->setCaptionText(FromUtf8(t.pszCaption));
    auto* record = new DialogRecord(dlg, frame);

    const DialogBaseUnits units = DialogBaseUnitsOfFont(frame->font());
    const CRect rcClient = MapDialogRect(units, CRect(0, 0, t.cx, t.cy));
    record->setClientSize(rcClient.Width(), rcClient.Height());
    for (const DialogItemTemplate& item : t.items)
        record->addControl(item, MapDialogRect(units, ItemRect(item)));
    record->finishControls();
    return record;
}

}  // namespace platform
