// EditModel: what an edit box holds, apart from the widget that draws it: the bytes and their
// chunk index (TextDocument), the caret and selection, and the undo history.
//
// Every change goes through here as one transaction: its range is clamped to the text, it either
// happens whole or not at all (when anything throws, bad_alloc included, the bytes, index, caret,
// selection and history stay as they were), and its undo step is recorded only once it has
// happened. The view turns events into these calls and redraws what a returned Change names.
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
    // Records a laid-out chunk's exact width: a measurement, not a change of the text.
    void setExactWidth(const ChunkIndex::Place& place, float width) const;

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
    // Replaces the whole text as one step, the caret at the start.
    std::optional<Change> setBytes(const QByteArray& text);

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

    // The text around the caret as the input method and the accessibility interface see it:
    // whole characters within the caret's line, about radius bytes on either side, with the
    // caret and the (clamped) anchor counted in UTF-16 units of it.
    struct Surrounding {
        QString text;
        int caret = 0;
        int anchor = 0;
        qint64 start = 0;  // byte position of text's start
    };
    Surrounding surrounding(qint64 radius) const;
    // Bytes [first, second) around the caret within its line, whole chunks, about radius bytes
    // on either side: a piece of the text that starts and ends at characters.
    std::pair<qint64, qint64> textWindow(qint64 radius) const;

private:
    // Applies the newest step of one side of the history; its opposite goes to the other side.
    Change apply(const UndoStep& step, UndoStep& opposite);
    void trim() noexcept;

    const TextCodec* m_codec;
    const BoxMetrics* m_metrics;
    std::unique_ptr<TextDocument> m_doc;
    qint64 m_caret = 0;
    qint64 m_anchor = 0;
    UndoHistory m_history;
};

}  // namespace platform
