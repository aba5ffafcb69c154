// ChunkIndex: an edit box's text as a sequence of chunks of a few hundred bytes, with the sums
// that find a chunk by byte position, by line or by x position without visiting the others.
//
// A chunk never crosses a line end; the line end (CR, LF or CR LF) is the last bytes of its
// line's last chunk. The last chunk of the text has no line end, so an empty last line is an
// empty chunk. Chunks are kept in blocks of up to kBlock with each block's sums, so finding a
// chunk looks at the block sums and then inside one block, and replacing a few chunks rewrites
// one or two blocks. Each block also knows its widest line, so the widest of the text follows
// every change and every measured width, shrinking as well as growing, from the block sums.
#pragma once

#include <QtGlobal>

#include <vector>

namespace platform {

struct Chunk {
    qint32 bytes = 0;    // including the line end
    float width = 0;     // in pixels; an estimate until the chunk has been laid out
    qint8 eol = 0;       // bytes of line end at the end: 0, 1 or 2
    bool exact = false;  // width measured by laying the chunk out
};

class ChunkIndex {
public:
    // Where a chunk is, with the sums of everything before it.
    struct Place {
        int block = 0;
        int offset = 0;
        qint64 chunk = 0;  // index among all chunks
        qint64 start = 0;  // byte position of its first byte
        qint64 line = 0;   // line it is on
        double x = 0;      // sum of the widths of all chunks before it
    };

    qint64 chunkCount() const { return m_count; }
    qint64 byteCount() const { return m_bytes; }
    qint64 lineCount() const { return m_eols + 1; }
    double totalWidth() const { return m_width; }
    // The width of the widest line, from the chunks' present widths.
    double widestLine() const { return m_widest; }

    const Chunk& chunk(const Place& p) const {
        return m_blocks[static_cast<std::size_t>(p.block)]
            .chunks[static_cast<std::size_t>(p.offset)];
    }

    Place first() const { return {}; }
    // The chunk holding byte pos; the last chunk for pos at or past the end.
    Place byPosition(qint64 pos) const;
    // The first chunk of a line (clamped to the last line).
    Place byLine(qint64 line) const;
    // The chunk of the given line whose span of x (from the line's start) holds x; the line's
    // first or last chunk outside it.
    Place byX(qint64 line, double x) const;
    Place byIndex(qint64 chunk) const;
    // The chunk after p; false at the last one.
    bool next(Place& p) const;

    // The x of the line's end, from the line's start.
    double lineWidth(qint64 line) const;

    void setWidth(const Place& p, float width, bool exact);
    // Replaces chunks [first, last) with chunks.
    void replace(qint64 first, qint64 last, std::vector<Chunk> chunks);

private:
    struct Block {
        std::vector<Chunk> chunks;
        qint64 bytes = 0;
        qint64 eols = 0;
        double width = 0;
        // Widths of the block's part of the line open at its start (up to and including its
        // first line end) and of the line left open at its end, and of the widest line wholly
        // inside; all three are the whole width in a block without a line end.
        double head = 0;
        double tail = 0;
        double widest = 0;
    };
    static void Sum(Block& b);
    void findWidest();
    void totals();

    std::vector<Block> m_blocks;
    qint64 m_count = 0;
    qint64 m_bytes = 0;
    qint64 m_eols = 0;
    double m_width = 0;
    double m_widest = 0;
};

}  // namespace platform
