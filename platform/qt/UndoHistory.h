// UndoHistory: the steps an edit box can take back and do again, bounded in the bytes they keep.
//
// A step holds what stands on the other side of it, so undoing a step turns it into its redo
// step and back. Recording never fails once room has been made for it (reserve), which lets an
// edit record its step only after the change itself has succeeded.
#pragma once

#include <QByteArray>

#include <vector>

namespace platform {

// One step: `other` is what stands in [pos, pos + length) on the other side of it; caret and
// anchor are where they stood before the step was taken.
struct UndoStep {
    qint64 pos = 0;
    qint64 length = 0;
    QByteArray other;
    qint64 caret = 0;
    qint64 anchor = 0;
    bool typing = false;  // typed text, which the next typed text may join
    bool whole = false;   // the whole text, as setting the text replaces it
};

class UndoHistory {
public:
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // The newest undo step, or null: typing grows it rather than adding one.
    UndoStep* lastUndo() { return m_undo.empty() ? nullptr : &m_undo.back(); }
    const UndoStep& nextUndo() const { return m_undo.back(); }
    const UndoStep& nextRedo() const { return m_redo.back(); }

    // Room for one more step on either side, so that recording after a change cannot throw.
    void reserve();

    // A new step, after which nothing can be redone. Needs reserve() first.
    void record(UndoStep step) noexcept;
    // Moves the newest undo step, become its opposite, to the redo side (and back). Need
    // reserve() first.
    void undone(UndoStep opposite) noexcept;
    void redone(UndoStep opposite) noexcept;
    // Typing after this starts a step of its own.
    void endTyping() noexcept;

    // Forgets the oldest steps while the history holds more than max(budget, textSize) bytes;
    // the newest step always stays.
    void trim(qint64 textSize, qint64 budget) noexcept;

private:
    std::vector<UndoStep> m_undo;
    std::vector<UndoStep> m_redo;
};

}  // namespace platform
