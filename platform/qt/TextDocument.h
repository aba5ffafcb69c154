// TextDocument: an edit box's bytes with the chunk index that lays them out, kept in step.
//
// The bytes live in the index's blocks (see ChunkIndex). Every change re-cuts only the chunks
// around it: from the chunk before it on to where the new cuts meet the old ones again (see
// Chunker), so a keystroke costs the same in a 30 MB line as in a short one, and an edited line
// reads exactly as the same bytes set at once.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "platform/qt/ChunkIndex.h"

namespace platform {

class BoxMetrics;
class TextCodec;

class TextDocument {
public:
    // The bytes whose chunks were cut anew by a change: [start, oldEnd) before it, [start,
    // newEnd) after it. Layouts of chunks outside it stay valid (those after it shifted by
    // newEnd - oldEnd).
    struct Change {
        qint64 start = 0;
        qint64 oldEnd = 0;
        qint64 newEnd = 0;
    };

    TextDocument(const TextCodec* codec, const BoxMetrics* metrics);
    // The index measures through the document's own code page and metrics.
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    // The bytes: at, mid, span, copyTo, all and equals read them (they are kept in the index).
    const ChunkIndex& buffer() const { return m_index; }
    const ChunkIndex& index() const { return m_index; }
    qint64 size() const { return m_index.size(); }

    // Bytes [pos, pos + length), clamped to the text, read from the blocks that hold them: the
    // rest of the text is neither moved nor copied.
    QByteArray mid(qint64 pos, qint64 length) const { return m_index.mid(pos, length); }
    // Whether the document holds exactly these bytes.
    bool holds(QByteArrayView bytes) const { return m_index.equals(bytes); }

    // The document keeps the array itself (shared, no copy).
    void setBytes(const QByteArray& bytes);
    // The document copies the bytes, once, cutting them as they are copied.
    void setBytes(QByteArrayView bytes);
    Change replace(qint64 pos, qint64 removed, const char* bytes, qint64 length);
    // Cuts everything again, as after a change of code page or font.
    void relayout(const TextCodec* codec, const BoxMetrics* metrics);

    // Records the exact width of a piece that has been laid out; true when the widths the view
    // scrolls by changed.
    bool setExactWidth(const ChunkIndex::Place& place, float width);
    // The widest line's width, from the chunks' widths as they stand (measured or estimated):
    // it follows every change, growing or shrinking.
    double maxWidth() const { return m_index.widestLine(); }

    qint64 lineOf(qint64 pos) const { return m_index.byPosition(pos).line; }
    qint64 lineStart(qint64 line) const { return m_index.byLine(line).start; }
    // The position before the line's line end.
    qint64 lineEnd(qint64 line) const;

private:
    void rebuild(const QByteArray& all);

    const TextCodec* m_codec;
    const BoxMetrics* m_metrics;
    ChunkIndex m_index;
};

}  // namespace platform
