#include "platform/qt/EditAdapter.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace platform {

namespace {

// Keeps bar there whatever the text, usable only while there is something to scroll to. Works on
// any scroll area, whichever edit widget it is.
void KeepBar(QAbstractScrollArea& area, Qt::Orientation orientation) {
    const bool vertical = orientation == Qt::Vertical;
    QScrollBar* bar = vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
    if (vertical)
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    else
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bar->setEnabled(bar->maximum() > bar->minimum());
    QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                     [bar](int min, int max) { bar->setEnabled(max > min); });
}

void FollowScrollStyles(QAbstractScrollArea& area, DWORD dwStyle) {
    if (dwStyle & WS_VSCROLL) KeepBar(area, Qt::Vertical);
    if (dwStyle & WS_HSCROLL) KeepBar(area, Qt::Horizontal);
}

}  // namespace

EditAdapter::EditAdapter(const DialogItemTemplate& item, const Context& context)
    : m_edit(new EditBox(context.parent)) {
    m_edit->setBoxFont(context.font);
    m_edit->setFrameStyle((item.dwStyle & WS_BORDER) ? QFrame::StyledPanel | QFrame::Sunken
                                                     : QFrame::NoFrame);
    FollowScrollStyles(*m_edit, item.dwStyle);
}

CString EditAdapter::text() const {
    const QByteArray bytes = m_edit ? m_edit->bytes() : QByteArray();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

void EditAdapter::setText(const CString& text) {
    if (m_edit) m_edit->setBytes(QByteArray(text.GetString(), text.GetLength()));
}

void EditAdapter::setCodec(const TextCodec& codec) {
    if (m_edit) m_edit->setCodec(codec);
}

}  // namespace platform
