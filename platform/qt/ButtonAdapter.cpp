#include "platform/qt/ButtonAdapter.h"

#include "platform/qt/Utf8.h"

namespace platform {

ButtonAdapter::ButtonAdapter(const DialogItemTemplate& item, const Context& context)
    : m_button(new QPushButton(FromUtf8(item.pszText), context.parent)) {
    // Return, and which button is drawn as the default, are the dialog manager's.
    m_button->setAutoDefault(false);
    QObject::connect(m_button, &QPushButton::clicked, m_button,
                     [notify = context.notify] { notify(BN_CLICKED); });
}

CString ButtonAdapter::text() const {
    const QByteArray bytes = m_button ? m_button->text().toUtf8() : QByteArray();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

void ButtonAdapter::setText(const CString& text) {
    if (m_button) m_button->setText(FromUtf8(text.View()));
}

}  // namespace platform
