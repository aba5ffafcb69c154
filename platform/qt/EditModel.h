// EditModel: what an edit box holds, apart from the widget that draws it: the bytes and their
// chunk index (TextDocument), the caret and selection, and the undo history.
//
// Every change goes through here as one transaction: its range is clamped to the text, it either
// happens whole or not at all (when anything throws, bad_alloc included, the bytes, index, caret,
// selection and history stay as they were), and its undo step is recorded only once it has
// happened. An edit of the whole text (everything selected and deleted or typed over, a text set
// whole) hands the old document to its undo step and takes it back on undo, so that it costs
// what the new text costs, not what the old one does. The view turns events into these calls
// and redraws what a returned Change names.
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/qt/ChunkIndex.h"
#include "platform/qt/UndoHistory.h"

namespace platform {

class BoxMetrics;
class TextCodec;
class TextDocument;

class EditModel {
public:
    // The bytes whose chunks were cut anew: [start, oldEnd) before the change, [start, newEnd)
    // after it; whole when the whole text was replaced (every chunk is new).
    struct Change {
        qint64 start = 0;
        qint64 oldEnd = 0;
        qint64 newEnd = 0;
        bool whole = false;
    };

    EditModel(const TextCodec* codec, const BoxMetrics* metrics);
    ~EditModel();
    EditModel(const EditModel&) = delete;
    EditModel& operator=(const EditModel&) = delete;

    const TextDocument& document() const { return *m_doc; }
    const TextCodec& codec() const { return *m_codec; }
    qint64 size() const;
    // The whole text; shares the buffer rather than copying it.
    QByteArray bytes() const;
    // Bytes [from, to), clamped to the text.
    QByteArray bytesIn(qint64 from, qint64 to) const;
    // Whether the model holds exactly these bytes.
    bool holds(QByteArrayView bytes) const;

    // Cuts the text again for another code page or font; the bytes do not change.
    void relayout(const TextCodec* codec, const BoxMetrics* metrics);
    // Records a laid-out chunk's exact width: a measurement, not a change of the text; true
    // when the widths the view scrolls by changed.
    bool setExactWidth(const ChunkIndex::Place& place, float width) const;

    // Positions are byte offsets.
    qint64 caret() const { return m_caret; }
    qint64 anchor() const { return m_anchor; }
    qint64 selectionStart() const { return std::min(m_caret, m_anchor); }
    qint64 selectionEnd() const { return std::max(m_caret, m_anchor); }
    bool hasSelection() const { return m_caret != m_anchor; }
    QByteArray selectedBytes() const { return bytesIn(selectionStart(), selectionEnd()); }
    // Both clamped to the text. Typing goes on joining the last step.
    void setSelection(qint64 anchor, qint64 caret);
    // The caret moved by the user: the selection extends from the anchor or collapses, and the
    // next typing starts a step of its own.
    void moveCaret(qint64 pos, bool extend);

    // Puts bytes in place of [pos, pos + removed) as an undo step, the caret after them. Typing
    // joins the step before it when it continues it. Nothing when nothing changes.
    std::optional<Change> replace(qint64 pos, qint64 removed, const QByteArray& bytes,
                                  bool typing = false);
    std::optional<Change> replaceSelection(const QByteArray& bytes, bool typing = false);
    // Replaces the whole text as one step, the caret at the start; bytes equal to those held
    // change nothing at all.
    std::optional<Change> setBytes(const QByteArray& text);
    // The same for one who has just compared them: the text is replaced whatever it holds.
    Change replaceAll(const QByteArray& text) { return replaceWhole(text, /*toStart=*/true); }
    // The same with a copy of the bytes, made as they are cut (no whole copy beforehand).
    Change replaceAllFrom(QByteArrayView text);
    // Moves bytes [from, to) to at, a position of the text before the move, as one step (a drag
    // inside the box); the moved bytes are selected in their new place. Dropped onto themselves
    // (at within [from, to]) they stay and nothing changes.
    std::optional<Change> move(qint64 from, qint64 to, qint64 at);

    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    std::optional<Change> undo();
    std::optional<Change> redo();
    // What the next undo (redo) will do: put `inserted` bytes in place of [pos, pos + removed),
    // the whole text for a step that set it; nothing at all when there is no such step.
    struct Pending {
        qint64 pos = 0;
        qint64 removed = 0;
        qint64 inserted = 0;
    };
    Pending pendingUndo() const;
    Pending pendingRedo() const;

    // The text around the caret as the input method sees it:
    // whole characters within the caret's line, about radius bytes on either side, with the
    // caret and the (clamped) anchor counted in UTF-16 units of it.
    struct Surrounding {
        QString text;
        int caret = 0;
        int anchor = 0;
        qint64 start = 0;  // byte position of text's start
    };
    Surrounding surrounding(qint64 radius) const;

    // Offsets that others count in UTF-16 units (input methods, accessibility), as byte
    // positions. Units are counted through the code page exactly as surrounding() gives the
    // text: a character outside the BMP is two, a byte that is not text one. From the character
    // that starts at `from`, units forward: a unit inside a character gives its start; the text's
    // end is as far as it goes. Costs as many characters as it counts.
    qint64 positionAfterUnits(qint64 from, qint64 units) const;
    // The bytes of the characters [caret + start, caret + start + length), counted in UTF-16 units
    // from the caret within surrounding(radius): clamped to that piece of text, a negative
    // length taken as none, a range that ends inside a character taking the whole character.
    std::pair<qint64, qint64> rangeFromCaret(qint64 start, qint64 length, qint64 radius) const;

    // Tests only: called at every point of a transaction where it could fail, before anything
    // has changed; a hook that throws there stands for an allocation that fails.
    using FaultHook = void (*)();
    static void setFaultHook(FaultHook hook);
    // Bytes [first, second) around the caret within its line, whole chunks, about radius bytes
    // on either side: a piece of the text that starts and ends at characters.
    std::pair<qint64, qint64> textWindow(qint64 radius) const;

    // Tests only: bounds the undo history's bytes (beyond the text's own size) to this.
    void setUndoBudget(qint64 bytes) { m_undoBudget = bytes; }
    qint64 undoHeld() const { return m_history.held(); }

private:
    static void mayFail();
    // Puts a document holding text in place of the present one, whose undo step gets it.
    Change replaceWhole(const QByteArray& text, bool toStart);
    // The document to hand the old one over for, made by the caller.
    Change replaceWhole(std::unique_ptr<TextDocument> fresh, bool toStart);
    // Applies step, the newest of one side of the history, and fills in its opposite.
    Change apply(UndoStep& step, UndoStep& opposite);
    void trim() noexcept;

    const TextCodec* m_codec;
    const BoxMetrics* m_metrics;
    std::unique_ptr<TextDocument> m_doc;
    qint64 m_caret = 0;
    qint64 m_anchor = 0;
    UndoHistory m_history;
    qint64 m_undoBudget;
    int m_layout = 0;  // counts the cuts of code page and font, for documents in the history
};

}  // namespace platform
