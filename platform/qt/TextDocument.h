// TextDocument: an edit box's bytes with the chunk index that lays them out, kept in step.
//
// Every change re-cuts only the chunks around it (the changed ones and one neighbour on each side
// within the line, whose cuts may depend on the changed bytes), so a keystroke costs the same in
// a 30 MB line as in a short one.
#pragma once

#include <QByteArray>

#include "platform/qt/ChunkIndex.h"
#include "platform/qt/GapBuffer.h"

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

    const GapBuffer& buffer() const { return m_buffer; }
    const ChunkIndex& index() const { return m_index; }
    qint64 size() const { return m_buffer.size(); }

    void setBytes(const QByteArray& bytes);
    Change replace(qint64 pos, qint64 removed, const char* bytes, qint64 length);
    // Cuts everything again, as after a change of code page or font.
    void relayout(const TextCodec* codec, const BoxMetrics* metrics);

    // Records the exact width of a chunk that has been laid out.
    void setExactWidth(const ChunkIndex::Place& place, float width);
    // The widest line's width, from the chunks' widths as they stand (measured or estimated):
    // it follows every change, growing or shrinking.
    double maxWidth() const { return m_index.widestLine(); }

    qint64 lineOf(qint64 pos) const { return m_index.byPosition(pos).line; }
    qint64 lineStart(qint64 line) const { return m_index.byLine(line).start; }
    // The position before the line's line end.
    qint64 lineEnd(qint64 line) const;

private:
    void rebuild();

    const TextCodec* m_codec;
    const BoxMetrics* m_metrics;
    GapBuffer m_buffer;
    ChunkIndex m_index;
};

}  // namespace platform
