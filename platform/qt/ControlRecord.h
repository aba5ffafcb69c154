// ControlRecord: the Qt side of one control of a dialog, with the CWnd that GetDlgItem gives.
//
// Made from the control's template item; its widget and its window text are its adapter's.
#pragma once

#include <memory>

#include "platform/DialogTemplate.h"
#include "platform/qt/ControlAdapter.h"
#include "platform/qt/WindowRecord.h"

namespace platform {

class ControlRecord : public WindowRecord {
public:
    // The control of item in dialog, placed at rc (pixels in the client area). Its notifications
    // reach the dialog as WM_COMMAND.
    ControlRecord(DialogRecord& dialog, const DialogItemTemplate& item, const CRect& rc);
    ~ControlRecord() override;

    const DialogItemTemplate& item() const { return m_item; }
    int controlID() const { return m_item.nID; }

    QWidget* widget() const override { return m_adapter->widget(); }
    ControlRecord* asControl() override { return this; }
    LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) override;
    CString text() const override { return m_adapter->text(); }
    void getText(CString& into) const override { m_adapter->getText(into); }
    void setText(const CString& text) override { m_adapter->setText(text); }
    void setCodec(const TextCodec& codec) { m_adapter->setCodec(codec); }
    CRect clientRect() const override;

protected:
    void enableWidget(bool enable) override;

private:
    ControlRecord(std::unique_ptr<CWnd> wnd, DialogRecord& dialog, const DialogItemTemplate& item,
                  const CRect& rc);

    std::unique_ptr<CWnd> m_ownWnd;
    const DialogItemTemplate& m_item;
    std::unique_ptr<ControlAdapter> m_adapter;
};

}  // namespace platform
