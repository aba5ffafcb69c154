// EditAdapter: an edit box control as an EditBox, the one place that talks to EditBox.
//
// WS_VSCROLL and WS_HSCROLL are honoured as the classic edit box honours them: the bar is always
// there, and disabled while the text fits. A box without them shows each bar as its text needs it.
#pragma once

#include <QPointer>

#include "platform/qt/ControlAdapter.h"
#include "platform/qt/EditBox.h"

namespace platform {

class EditAdapter : public ControlAdapter {
public:
    EditAdapter(const DialogItemTemplate& item, const Context& context);

    QWidget* widget() const override { return m_edit; }
    EditBox* editBox() const { return m_edit; }
    // The box's bytes exactly as they stand, zero bytes and bytes that are not UTF-8 included.
    CString text() const override;
    void getText(CString& into) const override;
    void setText(const CString& text) override;
    void setCodec(const TextCodec& codec) override;

private:
    QPointer<EditBox> m_edit;
    std::function<void(const std::vector<SamplePiece>&)> m_bytesArrived;
};

}  // namespace platform
