/*
 * Holds a text as a list of blocks, each a run of chunks with the slice of a byte array they lie
 * in and the sums over them. A look-up adds up the sums of whole blocks, then of whole chunks, and
 * last steps through the pieces of one chunk, a piece ending at a line end or at the chunk's end.
 * An edit goes through replace, which rebuilds the blocks it touches and shares byte arrays where
 * it can; a new measure goes through setWidth, which sums one block again. A Place holds block and
 * chunk numbers, so it holds good only until the next replace.
 */
#include "platform/qt/ChunkIndex.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>

#include "platform/qt/BusyPointer.h"

namespace platform {

namespace {

// A block holds at most this many chunks and, chunks of a few hundred bytes, about a megabyte:
// an edit copies at most one or two blocks' bytes, and a look-up walks at most some seven hundred
// blocks at the largest text.
constexpr std::size_t kBlock = 2048;
constexpr qint64 kBlockBytes = 1 << 20;

// A chunk has one piece for each line end and one more for what follows the last of them, unless
// the chunk ends right there: "ab\ncd" has two pieces, "ab\n" one. A chunk without a line end,
// even an empty one, is one piece, so each block that has chunks has pieces too.
qint64 PiecesOf(const StoredChunk& c) { return c.eols + (c.eols > 0 && c.lastEol > 0 ? 0 : 1); }

// What the chunk adds to the x sum: the line open at its start and the one open at its end; the
// lines wholly inside it add nothing, as no x within a line reaches across them.
double SpanOf(const StoredChunk& c) {
    return c.eols == 0 ? c.head : static_cast<double>(c.head) + c.tail;
}

// The end of the piece starting at d[from] in a chunk of `to` bytes: after the first line end, or
// the chunk's end; and the bytes of that line end.
std::pair<qint32, qint8> PieceEnd(const char* d, qint32 from, qint32 to) {
    // With d "ab\r\ncd" and to 6, from 0 gives {4, 2} and from 4 gives {6, 0}.
    const char* p = d + from;
    const char* e = d + to;
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
    const char* stop = lf ? lf : e;
    // The search for a CR stops at the first LF, so that a chunk full of short LF lines is not
    // searched to its end for each of them.
    const auto* cr =
        static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
    if (cr) {
        // CR and LF together are one line end of two bytes, while a CR alone is one of its own. A
        // CR that is the chunk's last byte counts alone too, as this does not look into the next
        // chunk.
        if (cr + 1 < e && cr[1] == '\n') return {static_cast<qint32>(cr + 2 - d), 2};
        return {static_cast<qint32>(cr + 1 - d), 1};
    }
    if (lf) return {static_cast<qint32>(lf + 1 - d), 1};
    return {to, 0};
}

// Moves a chunk-level place over a whole chunk.
void AddChunk(ChunkIndex::Place& p, const StoredChunk& c) {
    p.chunk += PiecesOf(c);
    p.start += c.bytes;
    p.line += c.eols;
    p.x += SpanOf(c);
    p.blockByte += c.bytes;
    ++p.offset;
}

}  // namespace

// Works out a block's sums from its chunks, carrying the open line from chunk to chunk. Chunks
// with head 30 and no line end, then head 20, one line end and tail 5, then head 7, one line end
// and tail 0 give head 50, widest 12, tail 0 and width 62.
void ChunkIndex::Sum(Block& b) {
    b.bytes = 0, b.eols = 0, b.pieces = 0, b.width = 0, b.total = 0, b.head = 0, b.widest = 0;
    double line = 0;
    bool first = true;
    for (const StoredChunk& c : b.chunks) {
        b.bytes += c.bytes;
        b.eols += c.eols;
        b.pieces += PiecesOf(c);
        b.width += SpanOf(c);
        b.total += SpanOf(c) + c.innerSum;
        if (c.eols == 0) {
            line += c.head;
            continue;
        }
        const double closed = line + c.head;
        // The first line closed in the block may have begun in an earlier one, so it is kept apart
        // as head and left out of widest; findWidest adds what came before.
        if (first)
            b.head = closed, first = false;
        else
            b.widest = std::max(b.widest, closed);
        // Only from two line ends on does a chunk hold a line that both begins and ends inside it.
        if (c.eols > 1) b.widest = std::max(b.widest, static_cast<double>(c.inner));
        line = c.tail;
    }
    b.tail = line;
    // Without a line end the whole block is part of one line, and its tail is that same width.
    if (b.eols == 0) b.head = b.widest = b.width;
}

// Gets the widest line of the text from the blocks' sums alone, without a look at their chunks.
void ChunkIndex::findWidest() {
    // A line may run through many blocks: what is open is carried from block to block.
    double open = 0;
    m_widest = 0;
    for (const Block& b : m_blocks) {
        if (b.eols == 0) {
            open += b.width;
            continue;
        }
        m_widest = std::max({m_widest, open + b.head, b.widest});
        open = b.tail;
    }
    // The text's last line has no line end to close it, so it is compared here.
    m_widest = std::max(m_widest, open);
}

// Adds up the whole text's figures from the blocks' sums, which must be up to date: Sum has to run
// first on a block whose chunks changed.
void ChunkIndex::totals() {
    m_count = 0, m_pieces = 0, m_bytes = 0, m_eols = 0, m_width = 0, m_total = 0;
    for (const Block& b : m_blocks) {
        m_count += static_cast<qint64>(b.chunks.size());
        m_pieces += b.pieces;
        m_bytes += b.bytes;
        m_eols += b.eols;
        m_width += b.width;
        m_total += b.total;
    }
    findWidest();
}

// --- Pieces -------------------------------------------------------------------------------------

ChunkIndex::Place ChunkIndex::settle(Place p) const {
    // Fills in the length and line end of the piece that starts at p.within. Block, offset,
    // blockByte and within must be set already; whatever moves a place to another piece has to
    // settle it again, or bytes and eol still tell of the piece before.
    const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
    const StoredChunk& c = b.chunks[static_cast<std::size_t>(p.offset)];
    const auto [end, eol] = PieceEnd(b.data() + p.blockByte, p.within, c.bytes);
    p.bytes = end - p.within;
    p.eol = eol;
    return p;
}

// The x at which the place's chunk starts. A place past the first piece has had the chunk's head
// added once, whichever later piece it is at, so taking head off again is enough.
double ChunkIndex::chunkX(const Place& p) const {
    if (p.sub == 0) return p.x;
    return p.x - m_blocks[static_cast<std::size_t>(p.block)]
                     .chunks[static_cast<std::size_t>(p.offset)]
                     .head;
}

// Moves to the next piece of the same chunk, and may be called only while bytes of the chunk are
// left after this piece.
void ChunkIndex::stepInside(Place& p) const {
    const StoredChunk& c =
        m_blocks[static_cast<std::size_t>(p.block)].chunks[static_cast<std::size_t>(p.offset)];
    // Head is added on leaving the first piece and nothing on leaving a later one, which keeps x
    // in step with SpanOf: lines wholly inside the chunk are not in the x sum.
    if (p.sub == 0) p.x += c.head;
    p.start += p.bytes;
    p.within += p.bytes;
    p.line += p.eol > 0 ? 1 : 0;
    ++p.sub;
    ++p.chunk;
    p = settle(p);
}

Chunk ChunkIndex::chunk(const Place& p) const {
    if (m_blocks.empty()) return {};
    const StoredChunk& c =
        m_blocks[static_cast<std::size_t>(p.block)].chunks[static_cast<std::size_t>(p.offset)];
    Chunk out;
    out.bytes = p.bytes;
    out.eol = p.eol;
    // The first piece has the chunk's head as its width and the piece after the last line end has
    // the tail. A chunk without line ends is all head.
    if (c.eols == 0 || p.sub == 0) {
        out.width = c.head, out.exact = c.exactHead;
    } else if (p.sub == c.eols) {
        out.width = c.tail, out.exact = c.exactTail;
    } else {
        // A line wholly inside the chunk: estimated from its bytes, as the chunker did.
        const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
        out.width = m_measure ? m_measure(b.data() + p.blockByte + p.within, p.bytes - p.eol) : 0;
        out.exact = false;
    }
    return out;
}

// Passes the blocks that end at or before pos. The last block is never passed, so a position at or
// beyond the text's end lands in it.
void ChunkIndex::findBlock(qint64 pos, Place& p) const {
    for (; p.block + 1 < static_cast<int>(m_blocks.size()); ++p.block) {
        const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
        if (p.start + b.bytes > pos) break;
        p.chunk += b.pieces;
        p.start += b.bytes, p.line += b.eols, p.x += b.width;
    }
}

// Finds the piece that holds the byte at pos. A position on a border belongs to the piece that
// starts there, and one past the end gives the last piece.
ChunkIndex::Place ChunkIndex::byPosition(qint64 pos) const {
    Place p;
    if (m_blocks.empty()) return p;
    findBlock(pos, p);
    const auto& chunks = m_blocks[static_cast<std::size_t>(p.block)].chunks;
    while (p.offset + 1 < static_cast<int>(chunks.size()) &&
           p.start + chunks[static_cast<std::size_t>(p.offset)].bytes <= pos)
        AddChunk(p, chunks[static_cast<std::size_t>(p.offset)]);
    p = settle(p);
    const qint32 size = chunks[static_cast<std::size_t>(p.offset)].bytes;
    while (p.start + p.bytes <= pos && p.within + p.bytes < size) stepInside(p);
    return p;
}

ChunkIndex::Place ChunkIndex::byLine(qint64 line) const {
    Place p;
    if (m_blocks.empty()) return p;
    // Line m_eols is the one after the last line end, so the range includes it.
    line = std::clamp<qint64>(line, 0, m_eols);
    if (line == 0) return settle(p);
    for (; p.block + 1 < static_cast<int>(m_blocks.size()); ++p.block) {
        const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
        if (p.line + b.eols >= line) break;
        p.chunk += b.pieces;
        p.start += b.bytes, p.line += b.eols, p.x += b.width;
    }
    const auto& chunks = m_blocks[static_cast<std::size_t>(p.block)].chunks;
    while (p.offset + 1 < static_cast<int>(chunks.size()) &&
           p.line + chunks[static_cast<std::size_t>(p.offset)].eols < line)
        AddChunk(p, chunks[static_cast<std::size_t>(p.offset)]);
    // The line starts after the chunk's (line - p.line)th line end, which may be its last byte.
    p = settle(p);
    while (p.line < line) {
        const qint32 size = m_blocks[static_cast<std::size_t>(p.block)]
                                .chunks[static_cast<std::size_t>(p.offset)]
                                .bytes;
        // When the line end closes the chunk, the line starts in the next chunk or block, and next
        // crosses over. With nothing after it, the place stays on the last piece.
        if (p.within + p.bytes < size)
            stepInside(p);
        else if (!next(p))
            break;
    }
    return p;
}

// Finds the piece of the line that covers x, measured from the line's start. A negative x counts
// as 0, and an x beyond the line gives the line's last piece; an x right on the border of two
// pieces gives the later one.
ChunkIndex::Place ChunkIndex::byX(qint64 line, double x) const {
    Place p = byLine(line);
    if (m_blocks.empty()) return p;
    // Places carry x as a sum from the text's start, so the target is brought into that same sum.
    const double target = p.x + std::max(0.0, x);
    while (true) {
        if (p.eol > 0 || p.x + chunk(p).width > target) return p;
        // p ends its chunk and the line goes on in the next one; whole blocks without a line end
        // are passed at once.
        Place q = p;
        if (!next(q)) return p;
        // A block can be passed whole only from its first chunk, as b.width covers all of it. The
        // line number stays as it is, since these blocks have no line end.
        while (q.offset == 0 && q.block + 1 < static_cast<int>(m_blocks.size())) {
            const Block& b = m_blocks[static_cast<std::size_t>(q.block)];
            if (b.eols > 0 || q.x + b.width > target) break;
            q.chunk += b.pieces;
            q.start += b.bytes, q.x += b.width;
            ++q.block;
            // The block has changed, so the first piece's length and line end must be read anew
            // before the loop or the caller uses them.
            q = settle(q);
        }
        p = q;
    }
}

// Finds a piece by its number in the whole text, counting pieces and not stored chunks. The number
// is clamped to the pieces there are.
ChunkIndex::Place ChunkIndex::byIndex(qint64 index) const {
    Place p;
    if (m_blocks.empty()) return p;
    index = std::clamp<qint64>(index, 0, m_pieces - 1);
    for (; p.block + 1 < static_cast<int>(m_blocks.size()); ++p.block) {
        const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
        if (p.chunk + b.pieces > index) break;
        p.chunk += b.pieces;
        p.start += b.bytes, p.line += b.eols, p.x += b.width;
    }
    const auto& chunks = m_blocks[static_cast<std::size_t>(p.block)].chunks;
    while (p.offset + 1 < static_cast<int>(chunks.size()) &&
           p.chunk + PiecesOf(chunks[static_cast<std::size_t>(p.offset)]) <= index)
        AddChunk(p, chunks[static_cast<std::size_t>(p.offset)]);
    p = settle(p);
    const qint32 size = chunks[static_cast<std::size_t>(p.offset)].bytes;
    while (p.chunk < index && p.within + p.bytes < size) stepInside(p);
    return p;
}

// Moves to the following piece, across chunks and blocks. At the end of the text it gives false
// and leaves p untouched, as the move is made on a copy.
bool ChunkIndex::next(Place& p) const {
    if (m_blocks.empty()) return false;
    const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
    const StoredChunk& c = b.chunks[static_cast<std::size_t>(p.offset)];
    if (p.within + p.bytes < c.bytes) {
        stepInside(p);
        return true;
    }
    Place q = p;
    q.start = p.start + p.bytes;
    q.line = p.line + (p.eol > 0 ? 1 : 0);
    q.chunk = p.chunk + 1;
    // Counted from the chunk's start rather than from p.x, which lacks the width of the piece
    // being left.
    q.x = chunkX(p) + SpanOf(c);
    q.within = 0, q.sub = 0;
    if (p.offset + 1 < static_cast<int>(b.chunks.size())) {
        ++q.offset;
        q.blockByte += c.bytes;
    } else if (p.block + 1 < static_cast<int>(m_blocks.size())) {
        ++q.block;
        q.offset = 0;
        q.blockByte = 0;
    } else {
        return false;
    }
    p = settle(q);
    return true;
}

// Adds up the line's pieces over as many chunks as it runs through. The line end is tested before
// next is called, so that the walk does not enter the following line.
double ChunkIndex::lineWidth(qint64 line) const {
    Place p = byLine(line);
    double width = 0;
    do {
        width += chunk(p).width;
    } while (p.eol == 0 && next(p));
    return width;
}

// Stores a measured width for the piece at p and gives true when a sum or the widest line may have
// changed. If just the exact flag changes it is stored all the same, but the result is false.
bool ChunkIndex::setWidth(const Place& p, float width, bool exact) {
    if (m_blocks.empty()) return false;
    Block& b = m_blocks[static_cast<std::size_t>(p.block)];
    StoredChunk& c = b.chunks[static_cast<std::size_t>(p.offset)];
    bool changed = false;
    if (c.eols == 0 || p.sub == 0) {
        changed = c.head != width;
        c.head = width, c.exactHead = exact;
    } else if (p.sub == c.eols) {
        changed = c.tail != width;
        // A line wholly inside has no field of its own, only the shared inner, so inner can grow
        // here but not shrink.
        c.tail = width, c.exactTail = exact;
    } else if (width > c.inner) {
        // A line wholly inside: its measure widens the widest, the sums keep the estimates.
        changed = true;
        c.inner = width;
    }
    if (!changed) return false;
    // The block's old share is taken out before Sum overwrites it and the new one is added after,
    // which spares adding up all the blocks. The widest line has to be looked for over all of
    // them, as the line may cross blocks.
    m_width -= b.width;
    m_total -= b.total;
    Sum(b);
    m_width += b.width;
    m_total += b.total;
    findWidest();
    return true;
}

// --- Stored chunks ------------------------------------------------------------------------------

ChunkIndex::StoredPlace ChunkIndex::storedAt(qint64 pos) const {
    StoredPlace s;
    if (m_blocks.empty()) return s;
    std::size_t block = 0;
    for (; block + 1 < m_blocks.size(); ++block) {
        const Block& b = m_blocks[block];
        if (s.start + b.bytes > pos) break;
        s.index += static_cast<qint64>(b.chunks.size());
        s.start += b.bytes;
    }
    const auto& chunks = m_blocks[block].chunks;
    for (std::size_t i = 0; i + 1 < chunks.size() && s.start + chunks[i].bytes <= pos; ++i) {
        ++s.index;
        s.start += chunks[i].bytes;
    }
    return s;
}

// The index must be from 0 to below m_count: the last block is taken without a check, so a larger
// one would read past its chunks.
const StoredChunk& ChunkIndex::stored(qint64 index) const {
    std::size_t block = 0;
    for (; block + 1 < m_blocks.size(); ++block) {
        const auto n = static_cast<qint64>(m_blocks[block].chunks.size());
        if (index < n) break;
        index -= n;
    }
    return m_blocks[block].chunks[static_cast<std::size_t>(index)];
}

// An index equal to the number of chunks gives the text's length, the place where a further chunk
// would start.
qint64 ChunkIndex::storedStart(qint64 index) const {
    qint64 start = 0;
    for (const Block& b : m_blocks) {
        const auto n = static_cast<qint64>(b.chunks.size());
        if (index >= n) {
            index -= n;
            start += b.bytes;
            continue;
        }
        for (qint64 i = 0; i < index; ++i) start += b.chunks[static_cast<std::size_t>(i)].bytes;
        return start;
    }
    return start;
}

// Appends the starts of chunks first up to, but not including, last. One walk serves them all,
// where storedStart would walk from the front for each. What starts holds already is kept.
void ChunkIndex::storedStarts(qint64 first, qint64 last, std::vector<qint64>& starts) const {
    qint64 index = 0, start = 0;
    for (const Block& b : m_blocks) {
        const auto n = static_cast<qint64>(b.chunks.size());
        if (index + n <= first) {
            index += n;
            start += b.bytes;
            continue;
        }
        for (const StoredChunk& c : b.chunks) {
            if (index >= last) return;
            if (index >= first) starts.push_back(start);
            ++index;
            start += c.bytes;
        }
    }
}

// Puts chunks in place of the stored chunks first up to, but not including, last; their bytes lie
// in a row in bytes, beginning at from. Equal first and last insert, and no new chunks delete. The
// blocks touched become one run of chunks that is cut into blocks afresh, and the others stay as
// they are.
void ChunkIndex::replace(qint64 first, qint64 last, std::vector<StoredChunk> chunks,
                         const QByteArray& bytes, qsizetype from) {
    // Gives the code below a block to work on. If nothing is put into it, the erase near the end
    // takes it away again, so that no block without chunks remains.
    if (m_blocks.empty()) m_blocks.emplace_back();
    // The block and chunk of `first`, and those just past `last`, with their bytes in the block.
    std::size_t a = 0;
    qint64 before = 0;
    while (a + 1 < m_blocks.size() &&
           before + static_cast<qint64>(m_blocks[a].chunks.size()) <= first)
        before += static_cast<qint64>(m_blocks[a++].chunks.size());
    const auto headCount = static_cast<std::size_t>(first - before);
    // Finds where the kept tail begins. With blocks of 3 and 4 chunks and chunks 2 to 5 replaced,
    // one chunk goes from the first block and two from the second: z becomes 1 and tailAt 2.
    std::size_t z = a;
    std::size_t tailAt = headCount;
    for (qint64 remaining = last - first; remaining > 0;) {
        const auto room = static_cast<qint64>(m_blocks[z].chunks.size() - tailAt);
        if (remaining <= room) {
            tailAt += static_cast<std::size_t>(remaining);
            remaining = 0;
        } else {
            remaining -= room;
            ++z;
            tailAt = 0;
        }
    }
    auto bytesOf = [](const Block& b, std::size_t count) {
        qint64 n = 0;
        for (std::size_t i = 0; i < count; ++i) n += b.chunks[i].bytes;
        return n;
    };

    // The new run of chunks comes from three sources: the head of block a, the new chunks and
    // the tail of block z, each with the array its bytes lie in.
    struct Source {
        // A QByteArray shares its bytes when copied, so naming an array here costs no copy of the
        // text.
        QByteArray base;
        qsizetype from;
        std::size_t chunkEnd;  // in merged
        qint64 byteEnd;        // in the run
    };
    // These refer into m_blocks, which therefore must not change until the new blocks are built.
    const Block& head = m_blocks[a];
    const Block& tail = m_blocks[z];
    const qint64 headBytes = bytesOf(head, headCount);
    const qint64 tailFrom = bytesOf(tail, tailAt);
    std::vector<StoredChunk> merged;
    merged.reserve(headCount + chunks.size() + tail.chunks.size() - tailAt);
    merged.insert(merged.end(), head.chunks.begin(),
                  head.chunks.begin() + static_cast<std::ptrdiff_t>(headCount));
    qint64 newBytes = 0;
    for (const StoredChunk& c : chunks) newBytes += c.bytes;
    merged.insert(merged.end(), chunks.begin(), chunks.end());
    merged.insert(merged.end(), tail.chunks.begin() + static_cast<std::ptrdiff_t>(tailAt),
                  tail.chunks.end());
    const Source sources[3] = {
        {head.base, head.from, headCount, headBytes},
        {bytes, from, headCount + chunks.size(), headBytes + newBytes},
        {tail.base, tail.from + static_cast<qsizetype>(tailFrom), merged.size(),
         headBytes + newBytes + (tail.bytes - tailFrom)},
    };

    std::vector<Block> pieces;
    std::size_t at = 0;
    qint64 byte = 0;  // in the run
    while (at < merged.size()) {
        Block b;
        std::size_t end = at;
        qint64 blockBytes = 0;
        // A block takes at least one chunk, even one larger than kBlockBytes; otherwise the loop
        // would not move on.
        while (end < merged.size() && end - at < kBlock &&
               (end == at || blockBytes + merged[end].bytes <= kBlockBytes))
            blockBytes += merged[end++].bytes;
        b.chunks.assign(merged.begin() + static_cast<std::ptrdiff_t>(at),
                        merged.begin() + static_cast<std::ptrdiff_t>(end));
        // Bytes that lie in one source stay where they are; a block across two is copied.
        qint64 sourceStart = 0;
        bool placed = false;
        // The sources lie one after another in the run, each from the end of the one before to its
        // byteEnd. A block inside one of them shares that source's array.
        for (const Source& s : sources) {
            if (byte >= sourceStart && byte + blockBytes <= s.byteEnd) {
                b.base = s.base;
                b.from = s.from + static_cast<qsizetype>(byte - sourceStart);
                placed = true;
                break;
            }
            sourceStart = s.byteEnd;
        }
        if (!placed) {
            // The bytes need no first value, as the sources together cover the whole block.
            QByteArray copy(static_cast<qsizetype>(blockBytes), Qt::Uninitialized);
            qint64 done = 0;
            sourceStart = 0;
            for (const Source& s : sources) {
                // Takes the part of the block that lies in this source. With sources ending at
                // 100, 150 and 350, a block from 80 to 180 gets 20, 50 and 30 bytes.
                const qint64 lo = std::max(byte + done, sourceStart);
                const qint64 hi = std::min(byte + blockBytes, s.byteEnd);
                if (hi > lo) {
                    std::memcpy(copy.data() + done,
                                s.base.constData() + s.from + (lo - sourceStart),
                                static_cast<std::size_t>(hi - lo));
                    done += hi - lo;
                }
                sourceStart = s.byteEnd;
            }
            b.base = std::move(copy);
            b.from = 0;
        }
        Sum(b);
        pieces.push_back(std::move(b));
        BusyPointer::Poll();
        at = end;
        byte += blockBytes;
    }
    // All the new blocks are ready by now and hold their own shares of the arrays, so the old ones
    // can go.
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(a),
                   m_blocks.begin() + static_cast<std::ptrdiff_t>(z + 1));
    m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(a),
                    std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    totals();
}

// --- Bytes --------------------------------------------------------------------------------------

char ChunkIndex::at(qint64 i) const {
    qint64 start = 0;
    for (const Block& b : m_blocks) {
        if (i < start + b.bytes) return b.data()[i - start];
        start += b.bytes;
    }
    return 0;
}

// Gives the whole text as one array. Where the blocks lie in several, they are gathered once and
// then made slices of the new array, so that the next call returns it without copying. This moves
// the blocks' bytes although the method is const: a pointer got from span before may no longer
// hold.
QByteArray ChunkIndex::all() const {
    if (m_bytes == 0) return {};
    // One array already when every block is the next slice of the first block's array.
    const Block& first = m_blocks.front();
    // The array must also have no bytes beyond the text, as it is handed out whole.
    bool one = first.from == 0 && first.base.size() == m_bytes;
    for (std::size_t i = 1; one && i < m_blocks.size(); ++i)
        one = m_blocks[i].base.constData() == first.base.constData() &&
              m_blocks[i].from == m_blocks[i - 1].from + m_blocks[i - 1].bytes;
    if (one) return first.base;
    QByteArray flat(static_cast<qsizetype>(m_bytes), Qt::Uninitialized);
    char* out = flat.data();  // before the blocks share it, which would make data() copy it
    qsizetype at = 0;
    for (Block& b : m_blocks) {
        std::memcpy(out + at, b.data(), static_cast<std::size_t>(b.bytes));
        at += static_cast<qsizetype>(b.bytes);
        BusyPointer::Poll();
    }
    at = 0;
    for (Block& b : m_blocks) {
        b.base = flat;
        b.from = at;
        at += static_cast<qsizetype>(b.bytes);
    }
    return flat;
}

// A range that reaches outside the text is cut to it. The whole text comes from all, which can
// share an array instead of copying.
QByteArray ChunkIndex::mid(qint64 pos, qint64 length) const {
    pos = std::clamp<qint64>(pos, 0, m_bytes);
    length = std::clamp<qint64>(length, 0, m_bytes - pos);
    if (pos == 0 && length == m_bytes) return all();
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    copyTo(pos, length, out.data());
    return out;
}

// Gives a pointer into the block when the range lies in one, and otherwise copies the range into
// scratch. The range must lie within the text. The pointer lasts no longer than the block's array
// or, after a copy, than scratch stays unchanged.
const char* ChunkIndex::span(qint64 pos, qint64 length, QByteArray& scratch) const {
    qint64 start = 0;
    for (const Block& b : m_blocks) {
        // The last block also takes a position at the text's end, where an empty range gives a
        // pointer just past its bytes.
        if (pos < start + b.bytes || &b == &m_blocks.back()) {
            if (pos + length <= start + b.bytes) return b.data() + (pos - start);
            break;
        }
        start += b.bytes;
    }
    scratch.resize(static_cast<qsizetype>(std::max<qint64>(length, 0)));
    copyTo(pos, length, scratch.data());
    return scratch.constData();
}

namespace {

// A run of bytes to copy or compare: from a block, to (or against) the caller's array.
struct Run {
    const char* block;
    const char* other;
    std::size_t bytes;
};

// From this many bytes on, a whole-text copy or comparison is shared among a few threads: one
// alone cannot draw all the memory bandwidth there is.
constexpr qint64 kSpread = 32 << 20;
constexpr std::size_t kThreads = 4;

// Runs work over runs, in kThreads shares of about equal bytes when they are many; this thread
// takes the first share and keeps the busy pointer up to date. work(run) gives false to stop.
template <typename Work>
bool Spread(const std::vector<Run>& runs, qint64 bytes, Work work) {
    // A stop is seen by the other shares before their next run, not in the middle of one. Runs may
    // be left undone after it, so work may give false only where the rest no longer matters. It is
    // called from several threads at once and must not touch what another run uses.
    auto share = [&](std::size_t from, std::size_t to, bool here, std::atomic<bool>& stop) {
        for (std::size_t i = from; i < to && !stop.load(std::memory_order_relaxed); ++i) {
            if (!work(runs[i])) stop.store(true, std::memory_order_relaxed);
            if (here) BusyPointer::Poll();
        }
    };
    std::atomic<bool> stop{false};
    if (bytes < kSpread || runs.size() < kThreads) {
        share(0, runs.size(), true, stop);
        return !stop.load();
    }
    std::vector<std::size_t> cuts = {0};
    qint64 sum = 0;
    // Cuts after the run with which the sum reaches the next quarter of the bytes. For 40 runs of
    // 1 MiB the cuts are 0, 10, 20 and 30, with the end, 40, added below.
    for (std::size_t i = 0; i < runs.size() && cuts.size() < kThreads; ++i) {
        sum += static_cast<qint64>(runs[i].bytes);
        if (sum * static_cast<qint64>(kThreads) >= bytes * static_cast<qint64>(cuts.size()))
            cuts.push_back(i + 1);
    }
    cuts.push_back(runs.size());
    {
        // The threads are joined at the end of this scope, so they are done before stop is read
        // and before the runs and cuts they refer to go away.
        std::vector<std::jthread> others;
        for (std::size_t t = 1; t + 1 < cuts.size(); ++t)
            others.emplace_back([&, t] { share(cuts[t], cuts[t + 1], false, stop); });
        share(cuts[0], cuts[1], true, stop);
    }
    return !stop.load();
}

}  // namespace

// Copies the part of the range that lies in the text and gives the number of bytes copied; into
// must have room for them. The runs are listed first so that Spread can share them out, and they
// write to separate parts of into.
qint64 ChunkIndex::copyTo(qint64 pos, qint64 length, char* into) const {
    pos = std::clamp<qint64>(pos, 0, m_bytes);
    length = std::clamp<qint64>(length, 0, m_bytes - pos);
    std::vector<Run> runs;
    qint64 start = 0, done = 0;
    for (const Block& b : m_blocks) {
        if (done == length) break;
        const qint64 end = start + b.bytes;
        if (pos + done < end) {
            // With blocks of 100 bytes, 50 bytes from 80 on become a run of 20 at 80 in the first
            // block and one of 30 at 0 in the second.
            const qint64 from = pos + done - start;
            const qint64 n = std::min(length - done, b.bytes - from);
            runs.push_back({b.data() + from, into + done, static_cast<std::size_t>(n)});
            done += n;
        }
        start = end;
    }
    Spread(runs, done, [](const Run& r) {
        // Run serves copying and comparing, so its other side is const; here it points into the
        // caller's own writable array.
        std::memcpy(const_cast<char*>(r.other), r.block, r.bytes);
        return true;
    });
    return done;
}

// Compares block by block without gathering the text into one array. Different lengths settle it
// at once, and the first block that differs stops the rest.
bool ChunkIndex::equals(QByteArrayView bytes) const {
    if (bytes.size() != m_bytes) return false;
    std::vector<Run> runs;
    qint64 start = 0;
    for (const Block& b : m_blocks) {
        if (b.bytes > 0)
            runs.push_back({b.data(), bytes.constData() + start, static_cast<std::size_t>(b.bytes)});
        start += b.bytes;
    }
    return Spread(runs, m_bytes, [](const Run& r) {
        return std::memcmp(r.block, r.other, r.bytes) == 0;
    });
}

}  // namespace platform
