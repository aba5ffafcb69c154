/*
 * Lets a test compare two readings of one text: what the box and its chunk index report, and what
 * the bytes say on their own. The first comes from sending real key events and noting where the
 * caret lands, or from stepping through the index piece by piece. The second uses only the codec
 * and Qt's grapheme rules, line by line from each line's start, so chunk borders cannot influence
 * it. Nothing is kept between calls, but the walks by key move the box's selection and leave it
 * moved.
 */
#include "platform/qt/EditBoxProbe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

#include "platform/qt/EditBox.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

namespace platform::probe {

void Press(EditBox& box, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // sendEvent delivers before it returns, so the caret's new position can be read right after
    // Press, and the events can live on the stack.
    QApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&box, &release);
}

// The starting position is not among the stops: "abc" from 0 to 3 gives 1, 2, 3. The last stop may
// lie past `to` when a cluster reaches over it.
std::vector<qint64> RightStops(EditBox& box, qint64 from, qint64 to) {
    box.setSelection(from, from);
    std::vector<qint64> stops;
    for (qint64 at = from; at < to;) {
        Press(box, Qt::Key_Right);
        const qint64 next = box.caretPosition();
        if (next <= at) {
            stops.push_back(-1);
            break;
        }
        stops.push_back(at = next);
    }
    return stops;
}

// The start is left out here too: "abc" from 3 to 0 gives 2, 1, 0.
std::vector<qint64> LeftStops(EditBox& box, qint64 from, qint64 to) {
    box.setSelection(from, from);
    std::vector<qint64> stops;
    for (qint64 at = from; at > to;) {
        Press(box, Qt::Key_Left);
        const qint64 next = box.caretPosition();
        if (next >= at) {
            stops.push_back(-1);
            break;
        }
        stops.push_back(at = next);
    }
    return stops;
}

Borders BordersOf(const ChunkIndex& index) {
    Borders out;
    ChunkIndex::Place p = index.first();
    // Stepping before recording is what leaves out the first piece.
    while (index.next(p)) {
        out.pieces.push_back(p.start);
        // A nonzero `within` is a line start inside a chunk, which counts as a piece only.
        if (p.within != 0) continue;
        out.chunks.push_back(p.start);
        if (p.offset == 0) out.blocks.push_back(p.start);
    }
    return out;
}

// The first piece is counted before any step, so an index with a single one is covered too.
Walked Walk(const ChunkIndex& index) {
    Walked out;
    ChunkIndex::Place p = index.first();
    double line = 0;
    do {
        const Chunk& c = index.chunk(p);
        ++out.chunks;
        out.bytes += c.bytes;
        out.width += c.width;
        line += c.width;
        if (c.eol > 0) {
            out.lineStarts.push_back(p.start + c.bytes);
            out.lineWidths.push_back(line);
            out.widest = std::max(out.widest, line);
            line = 0;
        }
    } while (index.next(p));
    // The last line has no line end to close it, so it is added here. There is thus one width more
    // than there are line starts, and a text ending in a line end gets a last line of width 0.
    out.lineWidths.push_back(line);
    out.widest = std::max(out.widest, line);
    return out;
}

QByteArray BytesOf(const TextDocument& doc) { return doc.buffer().all(); }

namespace {

bool LineEndByte(char c) { return c == '\n' || c == '\r'; }

// Whether a character is drawn as a mark or a tab: an item of its own, never part of a cluster.
bool Apart(const TextCodec::Char& c) {
    return c.ch == TextCodec::kNotText || c.ch == 0x7F || c.ch < 0x20;
}

}  // namespace

// One entry more than there are bytes, the last for the end. CR and LF each count as a start here,
// though the caret passes them in one step. A two-byte character and then LF give true, false,
// true, true.
std::vector<bool> CharacterStarts(const QByteArray& bytes, const TextCodec& codec) {
    std::vector<bool> starts(static_cast<std::size_t>(bytes.size()) + 1, false);
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    for (const char* p = begin; p < end;) {
        starts[static_cast<std::size_t>(p - begin)] = true;
        if (LineEndByte(*p)) {
            ++p;
            continue;
        }
        // A character never runs on over a line end: the line's end is where reading stops.
        const char* lineEnd = p;
        while (lineEnd < end && !LineEndByte(*lineEnd)) ++lineEnd;
        while (p < lineEnd) {
            starts[static_cast<std::size_t>(p - begin)] = true;
            p += codec.next(p, lineEnd).length;
        }
    }
    starts.back() = true;
    return starts;
}

// In "ab\r\ncd", 3 lies between CR and LF and gives 0, while 4 gives 4.
qint64 LineStartOf(const QByteArray& bytes, qint64 pos) {
    pos = std::clamp<qint64>(pos, 0, bytes.size());
    // Between the CR and the LF of a line end: that line end's line.
    if (pos > 0 && pos < bytes.size() && bytes[pos - 1] == '\r' && bytes[pos] == '\n') --pos;
    while (pos > 0 && !LineEndByte(bytes[pos - 1])) --pos;
    return pos;
}

qint64 LineEndOf(const QByteArray& bytes, qint64 pos) {
    // Going back to the start first makes a position between CR and LF find its own line's end: 3
    // in "ab\r\ncd" gives 2.
    pos = LineStartOf(bytes, pos);
    while (pos < bytes.size() && !LineEndByte(bytes[pos])) ++pos;
    return pos;
}

std::vector<qint64> ClusterStops(const QByteArray& bytes, const TextCodec& codec, qint64 from,
                                 qint64 to) {
    std::vector<qint64> stops;
    // Positions have to arrive in ascending order. The same one can come twice, as an empty line's
    // start and end do, and is kept once.
    auto add = [&](qint64 at) {
        if (at >= from && at <= to && (stops.empty() || stops.back() < at)) stops.push_back(at);
    };
    const char* const begin = bytes.constData();
    // Reading begins at the line's start even when `from` lies further in, since cluster
    // boundaries depend on the text before them; `add` drops the stops that are too early.
    for (qint64 start = LineStartOf(bytes, from); start <= to;) {
        const qint64 end = LineEndOf(bytes, start);
        QString run;
        std::vector<qint64> byteOfUnit;
        // The finder counts UTF-16 units, so byteOfUnit leads each boundary back to a byte. The
        // run's own end is not added: whatever follows it adds that position.
        auto flush = [&] {
            if (run.isEmpty()) return;
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, run);
            for (qsizetype at = 0; at >= 0 && at < run.size(); at = finder.toNextBoundary())
                add(byteOfUnit[static_cast<std::size_t>(at)]);
            run.clear();
            byteOfUnit.clear();
        };
        for (const char* p = begin + start; p < begin + end;) {
            const TextCodec::Char c = codec.next(p, begin + end);
            const qint64 at = p - begin;
            if (Apart(c)) {
                // The text collected so far goes first, which keeps the order and lets no cluster
                // reach across the mark.
                flush();
                add(at);
            } else {
                const char32_t one[] = {c.ch};
                const QString s = QString::fromUcs4(one, 1);
                // A character beyond U+FFFF makes two units, and both point to its first byte.
                for (qsizetype i = 0; i < s.size(); ++i) byteOfUnit.push_back(at);
                run += s;
            }
            p += c.length;
        }
        flush();
        add(end);
        if (end >= bytes.size()) break;
        // CR LF is skipped as one: "a\r\nb" gives the stops 0, 1, 3, 4.
        start = end +
                ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
        add(start);
    }
    return stops;
}

}  // namespace platform::probe
