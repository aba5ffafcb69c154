// EditBoxAccessible: what a screen reader sees of an edit box (its text, the caret and the
// selection, where each character is drawn, and the editing it may do) through Qt's accessibility
// interfaces, and how the box tells it of every change.
//
// The text is read as AccessibleReading has it: marks by their labels, nothing cut at a zero byte.
// Offsets count UTF-16 units of that reading from the start of the part shown:
// - a text of up to 1 MB is shown whole;
// - a larger one is shown as a window of whole chunks from about 32 KB before the caret to
//   about 32 KB after it. The window stays put while the caret moves inside it and moves (a
//   removal of its old text at 0 and an insertion of the new one, then the caret) when the caret
//   comes within 8 KB of an end that is not the text's own, or when an edit would make it
//   larger than 1 MB. So no query or announcement ever reads more than about 1 MB, and a
//   keystroke reads a few kilobytes: offsets are found from checkpoints kept every 4 KB, and
//   characters, words, sentences and lines by Qt's rules in 8 K units around the offset (a longer
//   line is its part there).
#pragma once

#include <QtGlobal>

class QAccessibleEvent;

#include <memory>

namespace platform {

class EditBox;

// Makes Qt build the interface for every EditBox; safe to call more than once.
void InstallEditBoxAccessibility();

// One change of a box's text as a screen reader hears it: an insertion, a removal, or both at
// one place (only the characters that differ). Made just before bytes [pos, pos + removed) give
// way to `inserted` bytes, done() once they have. Costs nothing while no screen reader listens;
// a change that never gets done() (it threw) leaves the interface to read the text afresh.
class AccessibleTextChange {
public:
    AccessibleTextChange(EditBox& box, qint64 pos, qint64 removed, qint64 inserted);
    ~AccessibleTextChange();
    AccessibleTextChange(const AccessibleTextChange&) = delete;
    AccessibleTextChange& operator=(const AccessibleTextChange&) = delete;

    void done();

    struct Before;

private:
    EditBox& m_box;
    std::unique_ptr<Before> m_before;
};

// Tells a screen reader where the caret and the selection now are (moving the window first when
// the caret has left it).
void AnnounceCaret(EditBox& box);

// Whether the boxes tell of their changes: while a screen reader listens (Qt's accessibility is
// active), or while a listener of tests' and benchmarks' own is set where the platform has no
// accessibility bridge (offscreen); the events then go to it alone. nullptr for none.
bool ScreenReaderListens();
using AccessibleListener = void (*)(QAccessibleEvent* event);
void ListenWithoutBridge(AccessibleListener listener);

}  // namespace platform
