// GapBuffer: the bytes of an edit box, with a gap at the last edit so that typing costs as much
// as the bytes typed, whatever the length of the text.
//
// The whole text can be handed out without a copy: the gap goes to the end and the array itself
// is shared (the next edit copies it only while someone still holds it).
#pragma once

#include <QByteArray>

namespace platform {

class GapBuffer {
public:
    qsizetype size() const { return m_data.size() - (m_gapEnd - m_gapStart); }
    char at(qsizetype i) const {
        return m_data.constData()[i < m_gapStart ? i : i + (m_gapEnd - m_gapStart)];
    }

    // The whole text; shares the buffer.
    QByteArray all() const;
    // Bytes [pos, pos + length), clamped to the text.
    QByteArray mid(qsizetype pos, qsizetype length) const;
    // A pointer to bytes [pos, pos + length) in one piece: straight into the buffer when they lie
    // on one side of the gap, else copied into scratch.
    const char* span(qsizetype pos, qsizetype length, QByteArray& scratch) const;

    // Moves the gap to pos, so that the bytes on either side of it lie in one piece.
    void moveGapTo(qsizetype pos) { moveGap(pos); }

    void assign(const QByteArray& bytes);
    // Replaces bytes [pos, pos + removed) with length bytes from data.
    void replace(qsizetype pos, qsizetype removed, const char* data, qsizetype length);

private:
    void moveGap(qsizetype to) const;

    // [0, gapStart) text, [gapStart, gapEnd) gap, [gapEnd, size) text. Mutable because handing
    // out the whole text moves the gap, which changes no byte of the text.
    mutable QByteArray m_data;
    mutable qsizetype m_gapStart = 0;
    mutable qsizetype m_gapEnd = 0;
};

}  // namespace platform
