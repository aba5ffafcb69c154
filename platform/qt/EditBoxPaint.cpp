// EditBox: what is drawn and how far it scrolls: the chunks' layouts kept between paints, the
// caret and its blinking, the scroll bars, and the paint itself.

#include "platform/qt/EditBox.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/ChunkLayout.h"
#include "platform/qt/EditBoxMargin.h"
#include "platform/qt/EditModel.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

namespace platform {

namespace {

using edit_box::kMargin;

// Layouts kept beyond those on screen before the cache starts afresh.
constexpr std::size_t kLayoutCache = 2048;
// The horizontal scroll bar counts in pixels up to this; beyond it in larger units.
constexpr double kScrollRange = 1e9;

}  // namespace

// --- Layout -------------------------------------------------------------------------------------

ChunkLayout& EditBox::layoutOf(const ChunkIndex::Place& place) const {
    const Chunk& chunk = doc().index().chunk(place);
    const qint32 content = chunk.bytes - chunk.eol;
    // Where two chunks meet, the caret is both the end of one and the start of the next, so the
    // range test alone would accept both. byPosition settles which of them shows the preedit.
    const bool preedit = !m_preedit.isEmpty() && m_model->caret() >= place.start &&
                         m_model->caret() <= place.start + content &&
                         doc().index().byPosition(m_model->caret()).chunk == place.chunk;
    ChunkLayout* layout = nullptr;
    if (preedit) {
        // Only the chunk's start is compared. A change of the preedit's text or cursor, or of the
        // caret within the chunk, shows only after m_preeditLayout has been reset.
        if (!m_preeditLayout || m_preeditChunk != place.start) {
            QByteArray scratch;
            const char* p = doc().buffer().span(place.start, content, scratch);
            ChunkLayout::Preedit inline_{static_cast<qint32>(m_model->caret() - place.start),
                                         m_preedit, m_preeditCursor};
            m_preeditLayout =
                std::make_unique<ChunkLayout>(p, content, *m_codec, *m_metrics, &inline_);
            m_preeditChunk = place.start;
        }
        layout = m_preeditLayout.get();
    } else {
        auto it = m_layouts.find(place.start);
        // An entry is found by its chunk's first byte and checked by length alone. An edit that
        // leaves both the same goes unnoticed here, so the entry has to be removed before the
        // chunk is asked for again.
        if (it == m_layouts.end() || it->second->length() != content) {
            // Clearing destroys the layouts themselves, so a reference returned by layoutOf must
            // not be kept across another call to it.
            if (m_layouts.size() > kLayoutCache) m_layouts.clear();
            QByteArray scratch;
            const char* p = doc().buffer().span(place.start, content, scratch);
            it = m_layouts
                     .insert_or_assign(place.start, std::make_unique<ChunkLayout>(
                                                        p, content, *m_codec, *m_metrics))
                     .first;
        }
        layout = it->second.get();
    }
    // Laying a chunk out is also what measures it: the true width replaces the estimate in the
    // index, even when the caller only wanted an x. This can happen in the middle of a paint, so
    // the scroll bars are not touched here; m_widthsChanged asks for updateScrollBars later.
    const auto width = static_cast<float>(layout->width());
    if ((!chunk.exact || chunk.width != width) && m_model->setExactWidth(place, width))
        m_widthsChanged = true;
    return *layout;
}

// --- Focus and caret ----------------------------------------------------------------------------

void EditBox::restartBlink() {
    // The caret shows at once and the cycle starts anew. Qt's flash time covers both the shown and
    // the hidden half, so 1000 ms means a tick every 500 ms. With a flash time of zero or less the
    // timer stays off and the caret stays lit.
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void EditBox::focusInEvent(QFocusEvent* e) {
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void EditBox::focusOutEvent(QFocusEvent* e) {
    // m_caretShown can stay as it is: the paint draws the caret only with focus, and restartBlink
    // sets it when focus returns.
    m_blink.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

void EditBox::changeEvent(QEvent* e) {
    // A font equal to the one the metrics already hold is not set again.
    if (e->type() == QEvent::FontChange && font() != m_metrics->font()) setBoxFont(font());
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(e);
}

// In the box's coordinates, not the viewport's, so the paint has to take the viewport's offset off
// again.
QRect EditBox::caretRect() const {
    const qint64 line = doc().lineOf(m_model->caret());
    const double x = xInLine(m_model->caret()) - m_scrollX + kMargin;
    const double y = (line - firstLine()) * m_metrics->lineHeight() + kMargin;
    const QPoint origin = viewport()->pos();
    // A caret far along a long line lies billions of pixels away; as a rectangle it stays far
    // off the view, within what an int holds.
    constexpr double kFar = 1 << 30;
    return QRect(origin.x() + static_cast<int>(std::clamp(std::floor(x), -kFar, kFar)),
                 origin.y() + static_cast<int>(std::clamp(y, -kFar, kFar)), 2,
                 static_cast<int>(m_metrics->lineHeight()));
}

// --- Scrolling ----------------------------------------------------------------------------------

int EditBox::visibleLines() const {
    // Counts whole lines only: 100 pixels at a line height of 16 make 6, and the cut-off seventh
    // is left out. At least 1, so that a very low box still has a page step and can bring the
    // caret's line into view.
    return std::max(1,
                    static_cast<int>((viewport()->height() - kMargin) / m_metrics->lineHeight()));
}

// The vertical bar's value is the scroll position itself, in lines; no second copy has to be kept
// in step.
qint64 EditBox::firstLine() const { return verticalScrollBar()->value(); }

void EditBox::updateScrollBars() {
    const qint64 lines = doc().index().lineCount();
    const int visible = visibleLines();
    QScrollBar* down = verticalScrollBar();
    // The last value puts the last line at the bottom of the view. A count of lines beyond int is
    // cut to what the bar can hold.
    down->setRange(0, static_cast<int>(std::clamp<qint64>(lines - visible, 0, INT_MAX)));
    down->setPageStep(visible);
    down->setSingleStep(1);

    // The bar counts whole units and the view may go as far as its maximum, so that the value
    // stands at the maximum exactly when the line's end is in view.
    const double view = std::max(1, viewport()->width() - 2 * kMargin);
    const double range = std::max(0.0, doc().maxWidth() + 2 - view);
    // A range of 4e9 pixels gives units of 4 and a maximum of 1e9. Rounding the maximum up keeps
    // the last part of a unit reachable: a range of 100.4 gives 101.
    m_scrollUnit = range > kScrollRange ? range / kScrollRange : 1.0;
    const int maximum = static_cast<int>(std::ceil(range / m_scrollUnit));
    QScrollBar* across = horizontalScrollBar();
    // setRange and setValue can both emit valueChanged; the flag marks those signals as coming
    // from here.
    m_settingScroll = true;
    across->setRange(0, maximum);
    across->setPageStep(static_cast<int>(view / m_scrollUnit));
    across->setSingleStep(std::max(1, static_cast<int>(m_metrics->lineHeight() / m_scrollUnit)));
    // Needs the new unit and maximum from above. m_scrollX keeps its fraction while the bar gets
    // the rounded value, and a line that has become shorter pulls the view back.
    m_scrollX = std::clamp(m_scrollX, 0.0, maximum * m_scrollUnit);
    across->setValue(static_cast<int>(std::lround(m_scrollX / m_scrollUnit)));
    m_settingScroll = false;
    m_widthsChanged = false;
}

void EditBox::setScrollX(double x) {
    // Through the bar, with the widths as they are now: a chunk measured since the bar was last
    // set may have moved the line's end, and the view must never go where the bar cannot show.
    m_scrollX = x;
    // This also clamps m_scrollX, so x may lie past the end. The repaint after it is asked for
    // outright, because a small move can round to the same bar value and then the bar reports
    // nothing.
    updateScrollBars();
    viewport()->update();
}

void EditBox::ensureCaretVisible() {
    const qint64 line = doc().lineOf(m_model->caret());
    QScrollBar* down = verticalScrollBar();
    const int visible = visibleLines();
    if (line < down->value())
        down->setValue(static_cast<int>(line));
    else if (line >= down->value() + visible)
        down->setValue(static_cast<int>(line - visible + 1));

    // Finding the caret's x may measure its chunk. The bars are then set before the comparisons,
    // since doing so can move m_scrollX.
    const double x = xInLine(m_model->caret());
    if (m_widthsChanged) updateScrollBars();
    // Sideways the view jumps by more than needed, so that typing does not scroll at each
    // character. In a view of 300, a caret at 1000 to the right scrolls to 800 and stands 200 in;
    // to the left it lands 100 in, unless the line's start is nearer.
    const double view = std::max(1, viewport()->width() - 2 * kMargin - 2);
    if (x < m_scrollX)
        setScrollX(std::max(0.0, x - view / 3));
    else if (x > m_scrollX + view)
        setScrollX(x - view * 2 / 3);  // the text before the caret stays in view
}

// No pixels are shifted; the paint works out each place afresh from the first line and m_scrollX.
void EditBox::scrollContentsBy(int, int) { viewport()->update(); }

void EditBox::resizeEvent(QResizeEvent* e) {
    // The height decides how many lines fit and the width how far the text scrolls, so both bars
    // are set anew.
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// --- Painting -----------------------------------------------------------------------------------

void EditBox::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
                                       : hasFocus() ? QPalette::Active
                                                    : QPalette::Inactive;
    const QPalette pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(group, QPalette::Base));
    const ChunkIndex& index = doc().index();
    const double lineHeight = m_metrics->lineHeight();
    const double width = viewport()->width();
    const qint64 top = firstLine();
    const qint64 lines = index.lineCount();
    const qint64 selFrom = m_model->selectionStart(), selTo = m_model->selectionEnd();
    painter.setFont(m_metrics->textFont());
    for (qint64 line = top; line < lines; ++line) {
        const double y = (line - top) * lineHeight + kMargin;
        if (y > viewport()->height()) break;
        const ChunkIndex::Place start = index.byLine(line);
        // Starts at the chunk under the left edge, so the chunks before it in a long line are
        // neither laid out nor drawn. Its x is often negative: a chunk 5000 into the line with a
        // scroll of 5100 begins 100 left of the margin.
        ChunkIndex::Place place = index.byX(line, m_scrollX);
        double x = place.x - start.x - m_scrollX + kMargin;
        while (true) {
            const ChunkLayout& layout = layoutOf(place);
            const Chunk& chunk = index.chunk(place);
            // The selection relative to this chunk. One that lies wholly outside collapses to an
            // empty range: bytes 50 to 60 against a chunk starting at 100 give 0 and 0.
            const auto from =
                static_cast<qint32>(std::clamp<qint64>(selFrom - place.start, 0, chunk.bytes));
            const auto to =
                static_cast<qint32>(std::clamp<qint64>(selTo - place.start, 0, chunk.bytes));
            layout.draw(painter, x, y, from, to, pal, group);
            // A selected line end shows as a narrow highlighted gap.
            if (chunk.eol > 0 && selFrom < place.start + chunk.bytes &&
                selTo >= place.start + chunk.bytes)
                painter.fillRect(QRectF(x + layout.width(), y, lineHeight / 3, lineHeight),
                                 pal.color(group, QPalette::Highlight));
            // Advances by the measured width, not by the index's x, which may have been an
            // estimate until this layout was made; neighbours therefore join without gaps.
            x += layout.width();
            if (x > width || chunk.eol > 0 || !index.next(place)) break;
        }
    }
    const QColor ink = pal.color(group, QPalette::Text);
    if (hasFocus() && m_caretShown) {
        const QRect r = caretRect().translated(-viewport()->pos());
        painter.fillRect(QRect(r.x(), r.y(), 1, r.height()), ink);
    }
    // Negative while nothing is being dragged over the box.
    if (m_dropPos >= 0) {
        const double x = xInLine(m_dropPos) - m_scrollX + kMargin;
        const double y = (doc().lineOf(m_dropPos) - top) * lineHeight + kMargin;
        painter.fillRect(QRectF(x, y, 1, lineHeight), ink);
    }
    // Queued, because setting the bars inside a paint could change the view being painted. With
    // the box as context, Qt drops the call if the box is destroyed first.
    if (m_widthsChanged)
        QMetaObject::invokeMethod(
            this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

}  // namespace platform
