#include "platform/qt/TextDocument.h"

#include "platform/qt/Chunker.h"

namespace platform {

TextDocument::TextDocument(const TextCodec* codec, const BoxMetrics* metrics)
    : m_codec(codec), m_metrics(metrics) {
    rebuild();
}

void TextDocument::setBytes(const QByteArray& bytes) {
    m_buffer.assign(bytes);
    rebuild();
}

void TextDocument::relayout(const TextCodec* codec, const BoxMetrics* metrics) {
    m_codec = codec;
    m_metrics = metrics;
    rebuild();
}

void TextDocument::rebuild() {
    const QByteArray all = m_buffer.all();
    std::vector<Chunk> chunks =
        CutChunks(all.constData(), all.size(), /*atTextEnd=*/true, *m_codec, *m_metrics);
    m_index.replace(0, m_index.chunkCount(), std::move(chunks));
}

TextDocument::Change TextDocument::replace(qint64 pos, qint64 removed, const char* bytes,
                                           qint64 length) {
    // The chunks that hold the change, widened to the chunks whose cuts may depend on it: the one
    // before (its last byte may join the new ones) and one more on each side within the line.
    ChunkIndex::Place first = m_index.byPosition(pos > 0 ? pos - 1 : 0);
    if (first.chunk > 0) {
        const ChunkIndex::Place before = m_index.byIndex(first.chunk - 1);
        if (m_index.chunk(before).eol == 0) first = before;
    }
    ChunkIndex::Place last = m_index.byPosition(pos + removed);
    if (m_index.chunk(last).eol == 0) {
        ChunkIndex::Place after = last;
        if (m_index.next(after)) last = after;
    }
    Change change;
    change.start = first.start;
    change.oldEnd = last.start + m_index.chunk(last).bytes;

    m_buffer.replace(pos, removed, bytes, length);
    change.newEnd = change.oldEnd - removed + length;

    // The gap goes past the re-cut bytes (a chunk or two away), so that even a large paste is
    // read where it lies rather than copied.
    m_buffer.moveGapTo(change.newEnd);
    QByteArray scratch;
    const qint64 span = change.newEnd - change.start;
    const char* p = m_buffer.span(change.start, span, scratch);
    std::vector<Chunk> chunks =
        CutChunks(p, span, change.newEnd == m_buffer.size(), *m_codec, *m_metrics);

    m_index.replace(first.chunk, last.chunk + 1, std::move(chunks));
    return change;
}

void TextDocument::setExactWidth(const ChunkIndex::Place& place, float width) {
    m_index.setWidth(place, width, /*exact=*/true);
}

qint64 TextDocument::lineEnd(qint64 line) const {
    if (line + 1 >= m_index.lineCount()) return m_buffer.size();
    const ChunkIndex::Place next = m_index.byLine(line + 1);
    return next.start - m_index.chunk(m_index.byIndex(next.chunk - 1)).eol;
}

}  // namespace platform
