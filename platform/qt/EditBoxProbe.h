// EditBoxProbe: what the border and random-edit tests look at in an edit box and under it: the
// caret's stops as the arrow keys find them, where an index's chunks and blocks start, and how
// a code page reads bytes when they are read whole, line by line, as the truth the chunks must
// agree with. Test support only.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

#include "platform/qt/ChunkIndex.h"

namespace platform {

class EditBox;
class TextCodec;
class TextDocument;

namespace probe {

// One key press as the keyboard delivers it to the box.
void Press(EditBox& box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The caret's stops pressing Right from `from` until it is at or past `to`, and Left from `from`
// until it is at or before `to`. A key that moves nothing (or backwards) ends the walk with -1,
// so a stuck caret shows as such instead of hanging the test.
std::vector<qint64> RightStops(EditBox& box, qint64 from, qint64 to);
std::vector<qint64> LeftStops(EditBox& box, qint64 from, qint64 to);

// The first byte of every chunk but the first, of every block but the first, and of every piece
// the layout sees but the first (chunk starts and the line starts inside chunks).
struct Borders {
    std::vector<qint64> chunks;
    std::vector<qint64> blocks;
    std::vector<qint64> pieces;
};
Borders BordersOf(const ChunkIndex& index);

// What the chunks of an index add up to, found by visiting every chunk; an index's own sums
// must agree with it.
struct Walked {
    qint64 chunks = 0;
    qint64 bytes = 0;
    double width = 0;
    double widest = 0;
    std::vector<qint64> lineStarts;  // of every line but the first
    std::vector<double> lineWidths;  // of every line
};
Walked Walk(const ChunkIndex& index);

// The bytes a document holds.
QByteArray BytesOf(const TextDocument& doc);

// For every byte position (and the end), whether a character of the code page starts there
// when every line is read from its start.
std::vector<bool> CharacterStarts(const QByteArray& bytes, const TextCodec& codec);

// The positions of [from, to] (both within one text) where a caret may stand by the text as a
// whole: grapheme cluster boundaries of each line read whole, a mark (a byte that is not text,
// a control character) and a tab each a cluster of its own, a line end one step.
std::vector<qint64> ClusterStops(const QByteArray& bytes, const TextCodec& codec, qint64 from,
                                 qint64 to);

// The start of the line holding pos, and the end of its content (before its line end).
qint64 LineStartOf(const QByteArray& bytes, qint64 pos);
qint64 LineEndOf(const QByteArray& bytes, qint64 pos);

}  // namespace probe
}  // namespace platform
