// EditBox: where the caret may stop and where a move takes it (clusters, characters, words,
// an x in a line), and which position lies under a point of the box.

#include "platform/qt/EditBox.h"

#include <QByteArray>

#include <algorithm>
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

// How far a move by word looks before it stops anyway, in clusters.
constexpr int kWordLimit = 4096;

}  // namespace

// An x within the line, not within the window: the index counts x across chunks, so the x of the
// line's first chunk is taken off. A chunk at 500 in a line that begins at 200, with the position
// 30 pixels into its layout, gives 330.
double EditBox::xInLine(qint64 pos) const {
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byPosition(pos);
    const ChunkIndex::Place start = index.byLine(place.line);
    const ChunkLayout& layout = layoutOf(place);
    // The layout covers the chunk's content without its line end. A position at or inside the line
    // end is held at the content's end: with 10 bytes of content and a CR LF, rel 11 becomes 10.
    const auto rel = static_cast<qint32>(std::min<qint64>(pos - place.start, layout.length()));
    // layoutOf has to run before this test, because it is what brings m_preeditChunk up to date.
    if (!m_preedit.isEmpty() && pos == m_model->caret() && place.start == m_preeditChunk)
        return place.x - start.x + layout.preeditCaretX();
    return place.x - start.x + layout.xOf(rel);
}

// The reverse of xInLine: x is made relative to the chunk found before its layout is asked for a
// byte.
qint64 EditBox::positionInLine(qint64 line, double x) const {
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byX(line, x);
    const ChunkIndex::Place start = index.byLine(line);
    const ChunkLayout& layout = layoutOf(place);
    return place.start + layout.byteAt(x - (place.x - start.x));
}

qint64 EditBox::positionAt(const QPoint& p) const {
    const qint64 lines = doc().index().lineCount();
    // Floor, not truncation: a point just above the first row gives row -1, where a cast alone
    // would give 0. Negative rows reach lines scrolled off the top, and the clamp below keeps the
    // result within the text.
    const double row = std::floor((p.y() - kMargin) / m_metrics->lineHeight());
    const qint64 line =
        std::clamp<qint64>(firstLine() + static_cast<qint64>(std::max(-1e12, row)), 0, lines - 1);
    return positionInLine(line, p.x() - kMargin + m_scrollX);
}

// A line end is crossed in one step from before or inside it: with 10 bytes of content and a CR
// LF, rel 10 and rel 11 both lead to 12.
qint64 EditBox::nextCluster(qint64 pos) const {
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byPosition(pos);
    const Chunk& chunk = index.chunk(place);
    const qint64 content = chunk.bytes - chunk.eol;
    const qint64 rel = pos - place.start;
    if (rel < content) {
        // A negative stop means the layout has none further on, so the content's end is next.
        const qint32 next = layoutOf(place).nextStop(static_cast<qint32>(rel));
        return place.start + (next < 0 ? content : next);
    }
    // Without a line end the position comes back unmoved, so a loop over this method needs its own
    // test for the end of the text.
    return chunk.eol > 0 ? place.start + chunk.bytes : std::min(pos, doc().size());
}

qint64 EditBox::previousCluster(qint64 pos) const {
    if (pos <= 0) return 0;
    const ChunkIndex& index = doc().index();
    ChunkIndex::Place place = index.byPosition(pos);
    qint64 rel = pos - place.start;
    // At a chunk's start the step goes into the chunk before. If that one ends a line, the answer
    // is the place before its line end; otherwise its layout is asked from its very end.
    if (rel == 0) {
        place = index.byIndex(place.chunk - 1);
        const Chunk& chunk = index.chunk(place);
        if (chunk.eol > 0) return place.start + chunk.bytes - chunk.eol;
        rel = chunk.bytes;
    }
    const Chunk& chunk = index.chunk(place);
    const qint64 content = chunk.bytes - chunk.eol;
    // Inside a line end, as between CR and LF, the step back goes to the content's end.
    if (rel > content) return place.start + content;
    const qint32 previous = layoutOf(place).previousStop(static_cast<qint32>(rel));
    return place.start + std::max<qint32>(previous, 0);
}

// A finer step than previousCluster. Where "e" and a combining accent form one cluster in UTF-8 (1
// + 2 bytes) starting at 20, pos 23 gives 21, the accent alone, not 20.
qint64 EditBox::previousCharacter(qint64 pos) const {
    const qint64 cluster = previousCluster(pos);
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byPosition(cluster);
    const Chunk& chunk = index.chunk(place);
    if (cluster >= place.start + chunk.bytes - chunk.eol) return cluster;  // a line end
    // The cluster's last character, read forwards from its start.
    QByteArray scratch;
    const char* p = doc().buffer().span(cluster, pos - cluster, scratch);
    const char* end = p + (pos - cluster);
    qint64 last = cluster;
    for (const char* q = p; q < end;) {
        last = cluster + (q - p);
        q += m_codec->next(q, end).length;
    }
    return last;
}

// Callers take any negative result as a line end or the end of the text, which belongs to no word
// class.
int EditBox::classAt(qint64 pos) const {
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byPosition(pos);
    const Chunk& chunk = index.chunk(place);
    if (pos - place.start >= chunk.bytes - chunk.eol) return -1;  // a line end
    return static_cast<int>(layoutOf(place).classAt(static_cast<qint32>(pos - place.start)));
}

// Passes the run of one class, then the spaces after it: in "ab  cd" a move from 0 goes by way of
// 2 to 4. A line end stops both loops, and from a line end the move only crosses it. The count
// runs on through both loops, so kWordLimit bounds the whole move.
qint64 EditBox::nextWord(qint64 pos) const {
    const qint64 size = doc().size();
    if (pos >= size) return size;
    const int start = classAt(pos);
    if (start < 0) return nextCluster(pos);
    int steps = 0;
    while (pos < size && classAt(pos) == start && ++steps < kWordLimit) pos = nextCluster(pos);
    while (pos < size && classAt(pos) == static_cast<int>(WordClass::Space) && ++steps < kWordLimit)
        pos = nextCluster(pos);
    return pos;
}

// Spaces are passed first, then the run before them: in "ab  " a move from 4 goes to 2 and then to
// 0. `before` is the cluster in front of pos, and pos follows only once that cluster is accepted.
qint64 EditBox::previousWord(qint64 pos) const {
    if (pos <= 0) return 0;
    int steps = 0;
    qint64 before = previousCluster(pos);
    while (before > 0 && classAt(before) == static_cast<int>(WordClass::Space) &&
           ++steps < kWordLimit)
        pos = before, before = previousCluster(pos);
    const int cls = classAt(before);
    // A line end in front, even with spaces passed on the way, is crossed and ends the move.
    if (cls < 0) return before;
    pos = before;
    while (pos > 0 && ++steps < kWordLimit) {
        before = previousCluster(pos);
        if (classAt(before) != cls) break;
        pos = before;
    }
    return pos;
}

std::pair<qint64, qint64> EditBox::wordAt(qint64 pos) const {
    const int cls = classAt(pos);
    if (cls < 0) return {pos, pos};
    qint64 from = pos, to = pos;
    // The count is not reset between the two directions. The second loop has twice the limit, so a
    // long run to the left does not use up the steps to the right.
    int steps = 0;
    while (from > 0 && ++steps < kWordLimit) {
        const qint64 before = previousCluster(from);
        if (classAt(before) != cls) break;
        from = before;
    }
    const qint64 size = doc().size();
    while (to < size && classAt(to) == cls && ++steps < 2 * kWordLimit) to = nextCluster(to);
    return {from, to};
}

QRect EditBox::characterRect(qint64 pos) const {
    pos = std::clamp<qint64>(pos, 0, m_model->size());
    const qint64 line = doc().lineOf(pos);
    const double left = xInLine(pos);
    const qint64 next = nextCluster(pos);
    // At a line end the next position lies on another line, where its x says nothing about this
    // width; a third of the line height stands for it, as in the paint of a selected line end.
    const bool inLine = next > pos && pos < doc().lineEnd(line);
    const double height = m_metrics->lineHeight();
    const double right = inLine ? xInLine(next) : left + height / 3;
    const double y = static_cast<double>(line - firstLine()) * height + kMargin;
    const double x = left - m_scrollX + kMargin;
    // Far along a long line the pixels leave int's range: clamped rather than overflowed.
    auto px = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9)); };
    const QPoint origin = viewport()->pos();
    // QRect's second corner is inclusive, hence the -1: a left edge at 10 and a width of 8 give a
    // right edge of 17. The width is at least one pixel, even for a cluster that takes no room.
    return QRect(QPoint(origin.x() + px(x), origin.y() + px(y)),
                 QPoint(origin.x() + px(x + std::max(1.0, right - left)) - 1,
                        origin.y() + px(y + height) - 1));
}

// Takes the box's own coordinates, as characterRect returns them, while positionAt counts from the
// viewport's corner.
qint64 EditBox::positionAtPoint(const QPoint& point) const {
    return positionAt(point - viewport()->pos());
}

}  // namespace platform
