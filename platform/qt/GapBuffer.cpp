/*
 * Text sits in one array in two pieces around a gap. An edit moves the gap to its position, widens
 * it over the removed bytes and fills it from the front. Readers skip the gap, and only a range
 * that straddles it has to be joined in a copy. Since all() moves the gap too, a pointer from
 * span() must not be kept across it or an edit.
 */
#include "platform/qt/GapBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
constexpr qsizetype kMinGap = 4096;
}

void GapBuffer::moveGap(qsizetype to) const {
    if (to == m_gapStart) return;
    const qsizetype gap = m_gapEnd - m_gapStart;
    char* d = m_data.data();
    if (to < m_gapStart)
        std::memmove(d + to + gap, d + to, static_cast<std::size_t>(m_gapStart - to));
    else
        std::memmove(d + m_gapStart, d + m_gapEnd, static_cast<std::size_t>(to - m_gapStart));
    m_gapStart = to;
    m_gapEnd = to + gap;
}

QByteArray GapBuffer::all() const {
    if (m_gapEnd != m_gapStart) {
        const qsizetype length = size();
        moveGap(length);
        // Shrinking keeps the allocation, so the next edit grows back into it.
        m_data.resize(length);
        m_gapStart = m_gapEnd = length;
    }
    return m_data;
}

QByteArray GapBuffer::mid(qsizetype pos, qsizetype length) const {
    pos = std::clamp<qsizetype>(pos, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - pos);
    if (pos == 0 && length == size()) return all();
    QByteArray scratch;
    const char* p = span(pos, length, scratch);
    // A range in one piece is copied here so that the result outlives later edits; a straddling
    // one already owns its bytes.
    return p == scratch.constData() ? scratch : QByteArray(p, length);
}

const char* GapBuffer::span(qsizetype pos, qsizetype length, QByteArray& scratch) const {
    const char* d = m_data.constData();
    if (pos + length <= m_gapStart) return d + pos;
    const qsizetype gap = m_gapEnd - m_gapStart;
    if (pos >= m_gapStart) return d + pos + gap;
    scratch.resize(length);
    const qsizetype before = m_gapStart - pos;
    std::memcpy(scratch.data(), d + pos, static_cast<std::size_t>(before));
    std::memcpy(scratch.data() + before, d + m_gapEnd, static_cast<std::size_t>(length - before));
    return scratch.constData();
}

void GapBuffer::assign(const QByteArray& bytes) {
    m_data = bytes;
    m_gapStart = m_gapEnd = bytes.size();
}

// Nothing is clamped, so pos + removed must lie within the text. data must not point into this
// buffer, whose bytes move before the copy.
void GapBuffer::replace(qsizetype pos, qsizetype removed, const char* data, qsizetype length) {
    moveGap(pos);
    m_gapEnd += removed;  // the removed bytes join the gap
    if (m_gapEnd - m_gapStart < length) {
        const qsizetype text = size();
        const qsizetype after = m_data.size() - m_gapEnd;
        // One byte typed into 160000 opens a gap of 1 + 10000, so regrowth gets rarer as the text
        // grows.
        const qsizetype gap = length + std::max(kMinGap, text / 16);
        m_data.resize(m_gapStart + gap + after);
        char* d = m_data.data();
        std::memmove(d + m_gapStart + gap, d + m_gapEnd, static_cast<std::size_t>(after));
        m_gapEnd = m_gapStart + gap;
    }
    if (length > 0) {
        char* d = m_data.data();  // detaches if the text was handed out and is still held
        std::memcpy(d + m_gapStart, data, static_cast<std::size_t>(length));
        m_gapStart += length;
    }
}

}  // namespace platform
