// Tests of the edit box as the view of its model: what its handlers hand the model (input-method
// replacements, wheel and touchpad scrolling, clicks during a composition, the selection grown by
// scrolling), and what the box does when the model refuses an edit. Offscreen platform; the
// primary selection only under X11.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <climits>
#include <new>
#include <string>

#include "platform/qt/EditBox.h"
#include "platform/qt/EditModel.h"
#include "platform/qt/IconvCodec.h"
#include "platform/qt/TextCodec.h"

using platform::EditBox;
using platform::EditModel;

namespace {

// N counts the zero that ends the literal, so "abc" has N = 4 and gives 3 bytes. Passing the
// length keeps zero bytes inside the text, where a plain char pointer would stop at the first one.
template <qsizetype N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

class BoxView : public ::testing::Test {
protected:
    void SetUp() override {
        box.resize(300, 120);
        box.show();
        // A fatal failure here makes googletest skip the test body, so no test runs against a box
        // that never came up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.activateWindow();
        box.setFocus();
    }
    // Moves the caret to pos as a side effect, so a test that needs another selection has to set
    // it after this call. caretRect() is in the box's coordinates; taking off the viewport's
    // position gives a point for mouse events sent to the viewport.
    QPoint PointOf(qsizetype pos) {
        box.setSelection(pos, pos);
        return box.caretRect().center() - box.viewport()->pos();
    }
    EditBox box;
};

// --- Input-method replacements ----------------------------------------------------------------

struct ImeCase {
    const char* name;
    // Only a reference, so the codec has to outlive the parameter table.
    const platform::TextCodec& codec;
    QByteArray text;  // the caret at its end
    const char* commit;
    // Counted in characters from the caret, not in bytes: -1, 1 is the one character before it,
    // which takes two bytes for Shift-JIS あ and three in UTF-8.
    int start, length;
    QByteArray want;
};

// googletest finds this by argument-dependent lookup; without it a failure would show the
// parameter as raw bytes.
void PrintTo(const ImeCase& c, std::ostream* os) { *os << c.name; }

class BoxInputMethod : public BoxView, public ::testing::WithParamInterface<ImeCase> {};

TEST_P(BoxInputMethod, ReplacesTheCharactersItNamesInTheBoxsCodePage) {
    const ImeCase& c = GetParam();
    box.setCodec(c.codec);
    box.setBytes(c.text);
    box.setSelection(c.text.size(), c.text.size());
    QInputMethodEvent replace;
    replace.setCommitString(QString::fromUtf8(c.commit), c.start, c.length);
    QApplication::sendEvent(&box, &replace);
    // Compared as hex so that a failure shows readable bytes in any code page.
    EXPECT_EQ(box.bytes().toHex(' '), c.want.toHex(' '));
    // A replacement can shorten the text: in the deleting case it goes from 6 bytes to 4, and a
    // caret left at 6 would be past the end.
    EXPECT_LE(box.caretPosition(), box.bytes().size());
    // One step: a single undo gives the text as it was.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.bytes().toHex(' '), c.text.toHex(' '));
}

// In the first case the caret is at byte 6 and one character back is byte 4, so 82 A4 gives way to
// え, encoded as 82 A6. The clamped case has two characters in three bytes: start -5 stops at the
// beginning, length 50 at the end, and the whole text becomes "y".
INSTANTIATE_TEST_SUITE_P(
    , BoxInputMethod,
    ::testing::Values(
        ImeCase{"ShiftJisReplacesTheCharacterBeforeTheCaret", platform::ShiftJisCodec(),
                Bytes("\x82\xA0\x82\xA2\x82\xA4"), "\xE3\x81\x88", -1, 1,  // あいう, え
                Bytes("\x82\xA0\x82\xA2\x82\xA6")},
        ImeCase{"ShiftJisDeletesTheCharacterBeforeTheCaret", platform::ShiftJisCodec(),
                Bytes("\x82\xA0\x82\xA2\x82\xA4"), "", -1, 1, Bytes("\x82\xA0\x82\xA2")},
        ImeCase{"Utf8NextToAByteThatIsNotText", platform::Utf8Codec(), Bytes("\xFF\xE3\x81\x82"),
                "\xE3\x81\x84", -1, 1, Bytes("\xFF\xE3\x81\x84")},
        ImeCase{"PastTheTextIsClamped", platform::ShiftJisCodec(), Bytes("x\x82\xA0"), "y", -5, 50,
                Bytes("y")}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A refused edit ---------------------------------------------------------------------------

[[noreturn]] void FailingAllocation() { throw std::bad_alloc(); }

TEST_F(BoxView, AnEditThatFailsLeavesTheBoxAsItWasAndUndoStillWorks) {
    box.setBytes(Bytes("abc"));
    box.setSelection(1, 1);
    QTest::keyClicks(&box, QStringLiteral("x"));
    ASSERT_EQ(box.bytes(), Bytes("axbc"));

    // The hook is set on the class, not on this box's model, so it stays in force until it is
    // cleared. An ASSERT between here and the reset could return early and leave it set for later
    // tests.
    EditModel::setFaultHook(&FailingAllocation);
    // Every way in: a key, Delete, Backspace, an input method's commit, undo; none of them may
    // let the failure out into the event loop.
    QTest::keyClicks(&box, QStringLiteral("y"));
    // With the caret at 2 in "axbc", a Delete that got through would take the b and a Backspace
    // the x.
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("z"));
    QApplication::sendEvent(&box, &commit);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EditModel::setFaultHook(nullptr);

    EXPECT_EQ(box.bytes(), Bytes("axbc"));
    EXPECT_EQ(box.caretPosition(), 2);
    // The undo refused above must not have used up its step: this one still takes out the x and
    // puts the caret back at 1, and the redo after it finds the x again.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.bytes(), Bytes("abc"));
    EXPECT_EQ(box.caretPosition(), 1);
    QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(box.bytes(), Bytes("axbc"));
}

// --- Input-method composition and the caret ---------------------------------------------------

TEST_F(BoxView, AClickDuringACompositionEndsIt) {
    box.setBytes(Bytes("abcdef"));
    // PointOf leaves the caret at 6, and the next line relies on that to record where it is drawn
    // with no preedit in the line.
    const QPoint atEnd = PointOf(6);
    const QRect caretWithout = box.caretRect();
    box.setSelection(1, 1);
    QInputMethodEvent preedit(QString::fromUtf8("\xE3\x81\x8B\xE3\x81\x8D"), {});  // かき
    QApplication::sendEvent(&box, &preedit);
    ASSERT_TRUE(box.isComposing());
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, atEnd);
    EXPECT_FALSE(box.isComposing()) << "the preedit is not left to follow the caret";
    EXPECT_EQ(box.caretPosition(), 6);
    EXPECT_EQ(box.caretRect(), caretWithout) << "nothing drawn before the caret but the text";
    EXPECT_EQ(box.bytes(), Bytes("abcdef"));
}

// --- Scrolling --------------------------------------------------------------------------------

TEST_F(BoxView, TouchpadPixelsScrollByWhatTheyAddUpTo) {
    QByteArray text;
    for (int i = 0; i < 200; ++i) text += "line\n";
    box.setBytes(text);
    const int lineHeight = box.caretRect().height();
    ASSERT_GT(lineHeight, 4);
    const QPointF at(20, 20);
    // Many small deltas, as a touchpad sends them: 3 pixels each, 10 lines' worth in all.
    const int events = 10 * lineHeight / 3 + 1;
    for (int i = 0; i < events; ++i) {
        QWheelEvent pad(at, box.viewport()->mapToGlobal(at), QPoint(0, -3), QPoint(0, -3),
                        Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
        QApplication::sendEvent(box.viewport(), &pad);
    }
    const int lines = box.verticalScrollBar()->value();
    EXPECT_GE(lines, 9);
    EXPECT_LE(lines, 11) << "not a line for every one of " << events << " deltas";
    // And back up as far.
    for (int i = 0; i < events; ++i) {
        QWheelEvent pad(at, box.viewport()->mapToGlobal(at), QPoint(0, 3), QPoint(0, 3),
                        Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
        QApplication::sendEvent(box.viewport(), &pad);
    }
    EXPECT_LE(box.verticalScrollBar()->value(), 1);
}

TEST_F(BoxView, ACaretBillionsOfPixelsAwayIsARectangleFarOffTheView) {
    // Tabs in a large font: a line wider than an int counts pixels, in little memory.
    QFont font = box.font();
    font.setPixelSize(1000);
    box.setBoxFont(font);
    // INT_MAX over two million is about 1073, so the line passes the range of int once a tab is
    // wider than that many pixels.
    const QByteArray tabs(2'000'000, '\t');
    box.setBytes(tabs);
    box.setSelection(tabs.size(), tabs.size());
    box.horizontalScrollBar()->setValue(0);
    const QRect caret = box.caretRect();
    EXPECT_GT(caret.x(), box.viewport()->width()) << "to the right, not wrapped round";
    // The distance to INT_MAX leaves room for the caret's width, so that working out the
    // rectangle's right edge does not overflow.
    EXPECT_LE(caret.x(), INT_MAX - 10);
    EXPECT_FALSE(box.caretRect().intersects(box.viewport()->geometry()));
}

// --- The primary selection (X11) ---------------------------------------------------------------

TEST_F(BoxView, SelectionGrownByScrollingIsOfferedAsThePrimarySelection) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) GTEST_SKIP() << "no primary selection on this platform";
    box.setBytes(QByteArray(5000, 'w'));
    const QPoint from = PointOf(0);
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, from);
    const QPoint outside(box.viewport()->width() + 30, from.y());
    // A move reports no button as its cause; the left button held down appears only in the set of
    // buttons, which is what makes this a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(outside),
                     box.viewport()->mapToGlobal(QPointF(outside)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &move);
    const qsizetype reached = box.caretPosition();
    // No more mouse events are sent, so the caret can only get further by the box scrolling on its
    // own while the wait runs the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.caretPosition() > reached + 20; }));
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, outside);
    const QMimeData* data = clipboard->mimeData(QClipboard::Selection);
    ASSERT_NE(data, nullptr);
    // The drag began at position 0, so the caret's position is also the number of bytes selected.
    // An offer made only at the mouse move would be more than 20 bytes short.
    EXPECT_EQ(data->data(QString::fromLatin1(EditBox::kBytesMimeType)).size(), box.caretPosition());
}

}  // namespace
