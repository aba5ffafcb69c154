#include "platform/qt/EditAdapter.h"

namespace platform {

EditAdapter::EditAdapter(const DialogItemTemplate& item, const Context& context)
    : m_edit(new EditBox(context.parent)) {
    m_edit->setBoxFont(context.font);
    m_edit->setFrameStyle((item.dwStyle & WS_BORDER) ? QFrame::StyledPanel | QFrame::Sunken
                                                     : QFrame::NoFrame);
}

CString EditAdapter::text() const {
    const QByteArray bytes = m_edit ? m_edit->bytes() : QByteArray();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

void EditAdapter::setText(const CString& text) {
    if (m_edit) m_edit->setBytes(QByteArray(text.GetString(), text.GetLength()));
}

}  // namespace platform
