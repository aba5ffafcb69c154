// ChunkIndex: an edit box's bytes in blocks of chunks of a few hundred bytes, with the sums that
// find a piece of text by byte position, by line or by x position without visiting the others.
//
// The chunker cuts the text into chunks of about 512 bytes; a chunk may hold many short lines
// (it counts its line ends and knows the widths of its first and last line and of the widest
// line between), so a text of short lines costs what the same bytes in one line cost. Whoever
// lays the text out sees it in pieces that never cross a line end: a piece is a line's part of
// one chunk, a Place names one, and chunk(place) describes it. The line end (CR, LF or CR LF) is
// the last bytes of its piece; the last piece of the text has none, so an empty last line is an
// empty piece.
//
// Chunks are kept in blocks of up to about a megabyte, and each block holds its chunks' bytes:
// finding a piece looks at the block sums, then inside one block and one chunk; an edit rewrites
// the chunks and bytes of one or two blocks and leaves the rest of the text where it lies, so a
// keystroke costs the same in the middle of a 300 MB line as at its end. A block's bytes may be a
// slice of a larger array shared with others (a text set or pasted as a whole is stored where it
// arrived, and handing the whole text out gives that array itself).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace platform {

// A piece of text as its layout sees it: one line's part of one chunk.
struct Chunk {
    qint32 bytes = 0;    // including the line end
    float width = 0;     // in pixels; an estimate until the piece has been laid out
    qint8 eol = 0;       // bytes of line end at the end: 0, 1 or 2
    bool exact = false;  // width measured by laying the piece out
};

// A chunk as the chunker cuts it and the index stores it.
struct StoredChunk {
    qint32 bytes = 0;
    qint32 eols = 0;   // line ends in it; CR LF counts once
    float head = 0;    // width of its part of the line open at its start, up to its first line
                       // end; its whole width when it has no line end
    float tail = 0;    // width after its last line end
    float inner = 0;   // width of the widest line wholly inside it
    float innerSum = 0;  // widths of all lines wholly inside it, as estimated
    qint8 lastEol = 0;  // bytes of line end at its very end: 0, 1 or 2
    bool exactHead = false;
    bool exactTail = false;
};

class ChunkIndex {
public:
    // Where a piece is, with the sums of everything before it.
    struct Place {
        int block = 0;
        int offset = 0;    // the chunk, within the block
        qint32 blockByte = 0;  // the chunk's first byte, from the block's start
        qint64 chunk = 0;  // index of the piece among all pieces
        qint64 start = 0;  // byte position of its first byte
        qint64 line = 0;   // line it is on
        double x = 0;      // x sum: the x between two pieces of one line is the difference
        qint32 within = 0;  // its first byte, from its chunk's start
        qint32 sub = 0;     // line ends before it in its chunk
        qint32 bytes = 0;   // its bytes, line end included
        qint8 eol = 0;      // bytes of line end at its end
    };

    // Estimates the width of a piece's bytes (its line end left out). A line wholly inside a
    // chunk is measured with it whenever it is asked for: only the widest of them is kept.
    using Measure = std::function<float(const char* bytes, qint32 length)>;
    void setMeasure(Measure measure) { m_measure = std::move(measure); }

    qint64 chunkCount() const { return m_pieces; }  // pieces, as the layout sees them
    qint64 storedChunkCount() const { return m_count; }
    qint64 byteCount() const { return m_bytes; }
    qint64 lineCount() const { return m_eols + 1; }
    // The sum of every piece's width.
    double totalWidth() const { return m_total; }
    // The width of the widest line, from the chunks' present widths.
    double widestLine() const { return m_widest; }

    Chunk chunk(const Place& p) const;

    Place first() const { return byIndex(0); }
    // The piece holding byte pos; the last piece for pos at or past the end.
    Place byPosition(qint64 pos) const;
    // The first piece of a line (clamped to the last line).
    Place byLine(qint64 line) const;
    // The piece of the given line whose span of x (from the line's start) holds x; the line's
    // first or last piece outside it.
    Place byX(qint64 line, double x) const;
    Place byIndex(qint64 piece) const;
    // The piece after p; false at the last one.
    bool next(Place& p) const;

    // The x of the line's end, from the line's start.
    double lineWidth(qint64 line) const;

    // Records a piece's width; true when a sum the view draws from changed.
    bool setWidth(const Place& p, float width, bool exact);

    // The stored chunk holding byte pos (the last one at or past the end), its index and start.
    struct StoredPlace {
        qint64 index = 0;
        qint64 start = 0;
    };
    StoredPlace storedAt(qint64 pos) const;
    const StoredChunk& stored(qint64 index) const;
    // The byte position where stored chunk index starts (byteCount() past the last).
    qint64 storedStart(qint64 index) const;
    // Appends the starts of stored chunks [first, last) to starts.
    void storedStarts(qint64 first, qint64 last, std::vector<qint64>& starts) const;

    // Replaces stored chunks [first, last) with chunks, whose bytes are bytes[from, ...). The
    // new bytes are kept as slices of `bytes` where whole blocks can be, copied otherwise.
    void replace(qint64 first, qint64 last, std::vector<StoredChunk> chunks,
                 const QByteArray& bytes, qsizetype from);

    // --- The bytes ---
    qint64 size() const { return m_bytes; }
    char at(qint64 i) const;
    // The whole text. When the blocks are not one array yet they become one (each holding a
    // slice of it), so that handing it out again is free until the next edit.
    QByteArray all() const;
    // Bytes [pos, pos + length), clamped to the text; the whole text shares all().
    QByteArray mid(qint64 pos, qint64 length) const;
    // A pointer to bytes [pos, pos + length) in one piece: straight into a block when they lie in
    // one, else copied into scratch.
    const char* span(qint64 pos, qint64 length, QByteArray& scratch) const;
    // Copies bytes [pos, pos + length) (clamped) to into; gives the number copied.
    qint64 copyTo(qint64 pos, qint64 length, char* into) const;
    bool equals(QByteArrayView bytes) const;

private:
    struct Block {
        std::vector<StoredChunk> chunks;
        QByteArray base;  // the block's bytes are base[from, from + bytes)
        qsizetype from = 0;
        qint64 bytes = 0;
        qint64 eols = 0;
        qint64 pieces = 0;
        double width = 0;  // its x sum
        double total = 0;  // its pieces' widths
        // Widths of the block's part of the line open at its start (up to and including its
        // first line end) and of the line left open at its end, and of the widest line wholly
        // inside; all three are the whole width in a block without a line end.
        double head = 0;
        double tail = 0;
        double widest = 0;
        const char* data() const { return base.constData() + from; }
    };
    static void Sum(Block& b);
    void findWidest();
    void totals();
    // The piece of stored chunk (block, offset) at `within`, from its chunk's sums.
    Place settle(Place p) const;
    // The next piece inside the same chunk; p must not be its chunk's last.
    void stepInside(Place& p) const;
    // p's chunk's x sum (the x before its first piece).
    double chunkX(const Place& p) const;
    // The block holding byte pos, with the sums before it in p.
    void findBlock(qint64 pos, Place& p) const;

    mutable std::vector<Block> m_blocks;  // mutable: all() re-points them at one array
    qint64 m_count = 0;
    qint64 m_pieces = 0;
    qint64 m_bytes = 0;
    qint64 m_eols = 0;
    double m_width = 0;
    double m_total = 0;
    double m_widest = 0;
    Measure m_measure;
};

}  // namespace platform
