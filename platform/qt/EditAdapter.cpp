#include "platform/qt/EditAdapter.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <climits>
#include <stdexcept>
#include <string_view>
#include <vector>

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
    : m_edit(new EditBox(context.parent)), m_bytesArrived(context.bytesArrived) {
    m_edit->setBoxFont(context.font);
    m_edit->setFrameStyle((item.dwStyle & WS_BORDER) ? QFrame::StyledPanel | QFrame::Sunken
                                                     : QFrame::NoFrame);
    FollowScrollStyles(*m_edit, item.dwStyle);
    if (m_bytesArrived) {
        EditBox* box = m_edit;
        QObject::connect(box, &EditBox::rawBytesPasted, box, [box, arrived = m_bytesArrived] {
            // A sample of the whole text as it now stands, read from where its bytes lie: a
            // paste into a long text gathers none of it into one array.
            const auto size = static_cast<std::size_t>(box->byteCount());
            std::vector<QByteArray> windows;
            std::vector<SamplePiece> sample;
            for (const SampleWindow& w : SampleWindows(size)) {
                windows.push_back(
                    box->bytesIn(static_cast<qint64>(w.from), static_cast<qint64>(w.to - w.from)));
                const QByteArray& bytes = windows.back();
                sample.push_back(PieceOf(
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    w.from == 0, w.to == size));
            }
            arrived(sample);
        });
    }
}

CString EditAdapter::text() const {
    CString text;
    getText(text);
    return text;
}

void EditAdapter::getText(CString& into) const {
    const qint64 size = m_edit ? m_edit->byteCount() : 0;
    // A CString holds at most INT_MAX bytes: a longer text is refused the way CString refuses
    // to grow past that, never read short or as nothing.
    if (size > INT_MAX) throw std::length_error("EditAdapter: the text is too long");
    const int length = static_cast<int>(size);
    // Into the storage the member already has when it is large enough; otherwise the old text
    // goes before the new storage comes, so the text is never held by the box and twice over.
    // Copied from the box's blocks as they lie: no array of the whole text is made on the way.
    if (length > into.GetLength()) into = CString();
    char* p = into.GetBufferSetLength(length);
    if (length > 0) m_edit->copyBytes(0, length, p);
    into.ReleaseBuffer(length);
}

void EditAdapter::setText(const CString& text) {
    if (!m_edit) return;
    // Asked before the copy the box would take: the encoded box of a large text holds hundreds of
    // megabytes, and a conversion sets it to what it already holds.
    const QByteArrayView given(text.GetString(), text.GetLength());
    if (m_edit->holds(given)) return;
    m_edit->setBytesFrom(given);  // one copy, made as the box cuts it
    if (m_bytesArrived)
        m_bytesArrived(
            SampleOf(std::string_view(given.data(), static_cast<std::size_t>(given.size()))));
}

void EditAdapter::setCodec(const TextCodec& codec) {
    if (m_edit) m_edit->setCodec(codec);
}

}  // namespace platform
