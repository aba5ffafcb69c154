// UndoHistory: the steps an edit box can take back and do again, bounded in the bytes they keep.
//
// A step holds what stands on the other side of it, so undoing a step turns it into its redo
// step and back. Recording never fails once room has been made for it (reserve), which lets an
// edit record its step only after the change itself has succeeded.
#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

#include "platform/qt/TextDocument.h"

namespace platform {

// One step: `other` is what stands in [pos, pos + length) on the other side of it; caret and
// anchor are where they stood before the step was taken. A step of the whole text holds the
// other side's whole document instead, bytes and index, so that taking it back and doing it
// again swap two documents rather than copy or cut a large text.
struct UndoStep {
    qint64 pos = 0;
    qint64 length = 0;
    QByteArray other;
    qint64 caret = 0;
    qint64 anchor = 0;
    bool typing = false;   // typed text, which the next typed text may join
    bool whole = false;    // the whole text: `document` holds the other side
    bool toStart = false;  // done again, it puts the caret at the start (a text set whole)
    std::unique_ptr<TextDocument> document;
    int layout = 0;  // which cut of the model's code page and font `document` was made with

    // What this step keeps alive, counted when it joins one side of the history.
    qint64 cost = 0;
    qint64 held() const {
        return other.size() + (document ? document->size() : 0) +
               static_cast<qint64>(sizeof(UndoStep));
    }
};

class UndoHistory {
public:
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // The newest undo step, or null: typing grows it rather than adding one.
    UndoStep* lastUndo() { return m_undo.empty() ? nullptr : &m_undo.back(); }
    UndoStep& nextUndo() { return m_undo.back(); }
    UndoStep& nextRedo() { return m_redo.back(); }
    const UndoStep& nextUndo() const { return m_undo.back(); }
    const UndoStep& nextRedo() const { return m_redo.back(); }

    // Room for one more step on either side, so that recording after a change cannot throw.
    void reserve();

    // A new step, after which nothing can be redone. Needs reserve() first; the step's bytes are
    // counted as they stand now (typing that later joins it adds only the step's length).
    void record(UndoStep step) noexcept;
    // Moves the newest undo step, become its opposite, to the redo side (and back). Need
    // reserve() first.
    void undone(UndoStep opposite) noexcept;
    void redone(UndoStep opposite) noexcept;
    // Typing after this starts a step of its own.
    void endTyping() noexcept;

    // Forgets the oldest steps once the undo side keeps more than max(budget, textSize) bytes,
    // down to three quarters of that, so that a run of steps at the limit does not move the
    // whole history each time; the newest step always stays.
    void trim(qint64 textSize, qint64 budget) noexcept;
    // Bytes the undo side keeps, the steps themselves included.
    qint64 held() const { return m_held; }

private:
    void push(std::vector<UndoStep>& side, UndoStep step) noexcept;

    std::vector<UndoStep> m_undo;
    std::vector<UndoStep> m_redo;
    qint64 m_held = 0;
};

}  // namespace platform
