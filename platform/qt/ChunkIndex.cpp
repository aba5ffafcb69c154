#include "platform/qt/ChunkIndex.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {
constexpr std::size_t kBlock = 1024;

void Add(ChunkIndex::Place& p, const Chunk& c) {
    ++p.chunk;
    p.start += c.bytes;
    p.line += c.eol > 0 ? 1 : 0;
    p.x += c.width;
}
}  // namespace

void ChunkIndex::Sum(Block& b) {
    b.bytes = 0, b.eols = 0, b.width = 0, b.head = 0, b.widest = 0;
    double line = 0;
    for (const Chunk& c : b.chunks) {
        b.bytes += c.bytes;
        b.width += c.width;
        line += c.width;
        if (c.eol == 0) continue;
        if (b.eols++ == 0)
            b.head = line;
        else
            b.widest = std::max(b.widest, line);
        line = 0;
    }
    b.tail = line;
    if (b.eols == 0) b.head = b.widest = b.width;
}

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
    m_widest = std::max(m_widest, open);
}

void ChunkIndex::totals() {
    m_count = 0, m_bytes = 0, m_eols = 0, m_width = 0;
    for (const Block& b : m_blocks) {
        m_count += static_cast<qint64>(b.chunks.size());
        m_bytes += b.bytes;
        m_eols += b.eols;
        m_width += b.width;
    }
    findWidest();
}

ChunkIndex::Place ChunkIndex::byPosition(qint64 pos) const {
    Place p;
    for (; p.block + 1 < static_cast<int>(m_blocks.size()); ++p.block) {
        const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
        if (p.start + b.bytes > pos) break;
        p.chunk += static_cast<qint64>(b.chunks.size());
        p.start += b.bytes, p.line += b.eols, p.x += b.width;
    }
    if (m_blocks.empty()) return p;
    const auto& chunks = m_blocks[static_cast<std::size_t>(p.block)].chunks;
    for (; p.offset + 1 < static_cast<int>(chunks.size()); ++p.offset) {
        const Chunk& c = chunks[static_cast<std::size_t>(p.offset)];
        if (p.start + c.bytes > pos) break;
        Add(p, c);
    }
    return p;
}

ChunkIndex::Place ChunkIndex::byLine(qint64 line) const {
    line = std::clamp<qint64>(line, 0, m_eols);
    Place p;
    for (; p.block + 1 < static_cast<int>(m_blocks.size()); ++p.block) {
        const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
        const qint64 after = p.line + b.eols;
        if (after > line || (after == line && b.chunks.back().eol == 0)) break;
        p.chunk += static_cast<qint64>(b.chunks.size());
        p.start += b.bytes, p.line += b.eols, p.x += b.width;
    }
    if (m_blocks.empty()) return p;
    const auto& chunks = m_blocks[static_cast<std::size_t>(p.block)].chunks;
    for (; p.line < line && p.offset + 1 < static_cast<int>(chunks.size()); ++p.offset)
        Add(p, chunks[static_cast<std::size_t>(p.offset)]);
    return p;
}

ChunkIndex::Place ChunkIndex::byX(qint64 line, double x) const {
    const Place start = byLine(line);
    const double target = start.x + std::max(0.0, x);
    Place p = start;
    // Whole blocks first, then chunk by chunk, never past the line's last chunk.
    const Block* b = &m_blocks[static_cast<std::size_t>(p.block)];
    while (true) {
        const Chunk& c = chunk(p);
        if (c.eol > 0 || p.x + c.width > target) return p;
        if (p.offset == 0 && p.block + 1 < static_cast<int>(m_blocks.size()) && b->eols == 0 &&
            p.x + b->width <= target) {
            p.chunk += static_cast<qint64>(b->chunks.size());
            p.start += b->bytes, p.x += b->width;
            ++p.block;
            b = &m_blocks[static_cast<std::size_t>(p.block)];
            continue;
        }
        Place q = p;
        if (!next(q)) return p;
        p = q;
        b = &m_blocks[static_cast<std::size_t>(p.block)];
    }
}

ChunkIndex::Place ChunkIndex::byIndex(qint64 index) const {
    Place p;
    for (; p.block + 1 < static_cast<int>(m_blocks.size()); ++p.block) {
        const Block& b = m_blocks[static_cast<std::size_t>(p.block)];
        if (p.chunk + static_cast<qint64>(b.chunks.size()) > index) break;
        p.chunk += static_cast<qint64>(b.chunks.size());
        p.start += b.bytes, p.line += b.eols, p.x += b.width;
    }
    if (m_blocks.empty()) return p;
    const auto& chunks = m_blocks[static_cast<std::size_t>(p.block)].chunks;
    while (p.chunk < index && p.offset + 1 < static_cast<int>(chunks.size()))
        Add(p, chunks[static_cast<std::size_t>(p.offset++)]);
    return p;
}

bool ChunkIndex::next(Place& p) const {
    if (m_blocks.empty()) return false;
    const auto& chunks = m_blocks[static_cast<std::size_t>(p.block)].chunks;
    if (p.offset + 1 < static_cast<int>(chunks.size())) {
        Add(p, chunks[static_cast<std::size_t>(p.offset)]);
        ++p.offset;
        return true;
    }
    if (p.block + 1 >= static_cast<int>(m_blocks.size())) return false;
    Add(p, chunks[static_cast<std::size_t>(p.offset)]);
    ++p.block;
    p.offset = 0;
    return true;
}

double ChunkIndex::lineWidth(qint64 line) const {
    const Place start = byLine(line);
    if (line >= m_eols) return m_width - start.x;
    const Place after = byLine(line + 1);
    return after.x - start.x;
}

void ChunkIndex::setWidth(const Place& p, float width, bool exact) {
    Block& b = m_blocks[static_cast<std::size_t>(p.block)];
    Chunk& c = b.chunks[static_cast<std::size_t>(p.offset)];
    const double delta = static_cast<double>(width) - static_cast<double>(c.width);
    c.width = width;
    c.exact = exact;
    m_width += delta;
    Sum(b);
    findWidest();
}

void ChunkIndex::replace(qint64 first, qint64 last, std::vector<Chunk> chunks) {
    if (m_blocks.empty()) m_blocks.emplace_back();
    const Place a = byIndex(first);
    // The block and offset of the last replaced chunk (or of the insertion point).
    int lastBlock = a.block;
    qint64 remaining = last - first;
    int lastOffset = a.offset;  // exclusive end within lastBlock
    while (remaining > 0) {
        const auto size =
            static_cast<qint64>(m_blocks[static_cast<std::size_t>(lastBlock)].chunks.size());
        const qint64 room = size - lastOffset;
        if (remaining <= room) {
            lastOffset += static_cast<int>(remaining);
            remaining = 0;
        } else {
            remaining -= room;
            ++lastBlock;
            lastOffset = 0;
        }
    }
    const auto& headBlock = m_blocks[static_cast<std::size_t>(a.block)].chunks;
    const auto& tailBlock = m_blocks[static_cast<std::size_t>(lastBlock)].chunks;
    std::vector<Chunk> merged;
    merged.reserve(static_cast<std::size_t>(a.offset) + chunks.size() + tailBlock.size() -
                   static_cast<std::size_t>(lastOffset));
    merged.insert(merged.end(), headBlock.begin(), headBlock.begin() + a.offset);
    merged.insert(merged.end(), std::make_move_iterator(chunks.begin()),
                  std::make_move_iterator(chunks.end()));
    merged.insert(merged.end(), tailBlock.begin() + lastOffset, tailBlock.end());

    std::vector<Block> pieces;
    for (std::size_t at = 0; at < merged.size();) {
        const std::size_t left = merged.size() - at;
        // Even blocks of at most kBlock, none tiny unless the whole is.
        const std::size_t n =
            left <= kBlock ? left : std::min(kBlock, std::max(kBlock / 2, left / 2));
        Block b;
        b.chunks.assign(merged.begin() + static_cast<std::ptrdiff_t>(at),
                        merged.begin() + static_cast<std::ptrdiff_t>(at + n));
        Sum(b);
        pieces.push_back(std::move(b));
        at += n;
    }
    m_blocks.erase(m_blocks.begin() + a.block, m_blocks.begin() + lastBlock + 1);
    m_blocks.insert(m_blocks.begin() + a.block, std::make_move_iterator(pieces.begin()),
                    std::make_move_iterator(pieces.end()));
    if (m_blocks.empty()) m_blocks.emplace_back();
    totals();
}

}  // namespace platform
