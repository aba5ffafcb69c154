// Tests of the edit box as a user drives it: caret and selection by keys and mouse, editing,
// undo, the clipboard and drops, input methods and accessibility. Offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include "platform/qt/EditBox.h"

using platform::EditBox;

namespace {

// The array reference keeps the literal's full length in N, so zero bytes inside it survive:
// Bytes("a\0b") has N = 4 and gives 3 bytes, where a plain const char* would end at the first
// zero.
template <qsizetype N>
QByteArray Bytes(const char (&literal)[N]) {
    // N counts the terminating NUL the compiler adds, which is left out here; a zero written in
    // the literal itself stays, as in Bytes("ab\0") with its 3 bytes.
    return QByteArray(literal, N - 1);
}

// Types text as a keyboard layout delivers it, a key event per character, also beyond ASCII.
void Type(QWidget* w, const QString& text) {
    // One event goes out per UTF-16 unit, so a character beyond U+FFFF would arrive as two
    // surrogate halves; the texts passed in here stay below that. sendEvent is synchronous, so the
    // box has handled the text when Type returns.
    for (const QChar c : text) {
        // Key_unknown carries no meaning of its own, which leaves the event's text as the thing to
        // insert.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// A box shown and focused, as in a dialog.
class Box : public ::testing::Test {
protected:
    // Runs before each test on a fresh box. Keys, focus and caret drawing need a window that is
    // really on screen, hence the wait before the focus is set.
    void SetUp() override {
        box.resize(300, 120);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.activateWindow();
        box.setFocus();
        // The clipboard belongs to the application and outlives the box, so what one test copied
        // would otherwise still be on offer in the next.
        QApplication::clipboard()->clear();
    }
    // Gives the viewport point at the middle of the caret when it stands at byte offset pos. It
    // gets there by moving the caret, so it drops the current selection: take the points first and
    // set up the selection or press the button afterwards.
    QPoint PointOf(qsizetype pos) {
        box.setSelection(pos, pos);
        // caretRect is in the box's coordinates while the mouse and drop events go to the
        // viewport, so the viewport's offset inside the frame is taken off.
        return box.caretRect().center() - box.viewport()->pos();
    }
    EditBox box;
};

// --- Keys: a table of sequences --------------------------------------------------------------

struct Press {
    Qt::Key key;
    // The default lets a table row write {Qt::Key_Right} for a bare key.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// One row of the key table. Positions are byte offsets, not characters: after あ the caret is at 3.
struct KeyCase {
    const char* name;
    QByteArray text;
    qsizetype caret;  // before the keys, no selection
    std::vector<Press> keys;
    QByteArray want;
    qsizetype wantCaret;
    // Equal to wantCaret where no selection is expected. A selection made backwards has the anchor
    // behind the caret, as Ctrl+Shift+Home from 4 gives caret 0 and anchor 4.
    qsizetype wantAnchor;
};

// GoogleTest finds this through the argument's namespace and prints the row's name in its
// messages; without it the struct would be dumped as raw memory.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Box already derives from ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class BoxKeys : public Box, public ::testing::WithParamInterface<KeyCase> {};

constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// The keys act on one box in turn, so a later key starts from the caret, selection and undo
// history the earlier ones left. Just the state after the last key is checked.
TEST_P(BoxKeys, GiveTheBytesCaretAndSelection) {
    const KeyCase& c = GetParam();
    box.setBytes(c.text);
    box.setSelection(c.caret, c.caret);
    for (const Press& p : c.keys) QTest::keyClick(&box, p.key, p.modifiers);
    // Compared as hex so that a failure shows zero bytes and invalid UTF-8 readably instead of
    // cutting or garbling them.
    EXPECT_EQ(box.bytes().toHex(' ').toStdString(), c.want.toHex(' ').toStdString());
    EXPECT_EQ(box.caretPosition(), c.wantCaret);
    EXPECT_EQ(box.anchorPosition(), c.wantAnchor);
}

// The cluster boundaries are at 0, 3 and 4. Backspace and Delete differ on such a cluster:
// Backspace at 3 takes the two bytes of the mark and leaves e, while Delete at 0 takes all three
// bytes.
const QByteArray kCombining = Bytes("e\xCC\x81x");  // e, combining acute, x
// The bytes add up as 4 + 3 + 4 + 3 + 4, and the arrow keys must not stop at any of the joints
// between them.
const QByteArray kFamily =  // man ZWJ woman ZWJ girl: one cluster of 18 bytes
    Bytes("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
// Four regional indicators of 4 bytes each, which pair up from the start into two flags, so the
// boundaries are 0, 8 and 16. A step that took single indicators would stop at 4 or 12.
const QByteArray kFlags = Bytes("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8");
const QByteArray kKana = Bytes("\xE3\x81\x82\xE3\x81\x84");  // あい

// Some rows need a count. In HomeAndEndOfTheLine the second line begins at 4, after the two-byte
// line end, and Shift+End stops at 6, before the newline. In UpAndDownKeepTheColumn the short
// middle line cannot hold column 5, yet the third line, starting at 10, is entered at 15 and not
// at 12: the column is remembered across it. In RightEndsASelectionAtItsEnd the last key is Left,
// which collapses the selection 0 to 6 to its start at 0 instead of stepping from 6 to 3. The row
// names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxKeys,
    ::testing::Values(
        // Moving by cluster.
        KeyCase{"RightOverJapanese", kKana, 0, {{Qt::Key_Right}}, kKana, 3, 3},
        KeyCase{"RightOverCombiningMark", kCombining, 0, {{Qt::Key_Right}}, kCombining, 3, 3},
        KeyCase{"LeftOverCombiningMark", kCombining, 3, {{Qt::Key_Left}}, kCombining, 0, 0},
        KeyCase{"RightOverZwjSequence", kFamily + "a", 0, {{Qt::Key_Right}}, kFamily + "a", 18, 18},
        KeyCase{"LeftOverZwjSequence", kFamily, 18, {{Qt::Key_Left}}, kFamily, 0, 0},
        KeyCase{
            "RightOverFlagPairs", kFlags, 0, {{Qt::Key_Right}, {Qt::Key_Right}}, kFlags, 16, 16},
        KeyCase{"FlagPairOneStepBack", kFlags, 16, {{Qt::Key_Left}}, kFlags, 8, 8},
        KeyCase{"RawBytesOneByOne",
                Bytes("\xE3\x81"
                      "a"),
                0,
                {{Qt::Key_Right}, {Qt::Key_Right}},
                Bytes("\xE3\x81"
                      "a"),
                2,
                2},
        KeyCase{"NulIsOneStep", Bytes("a\0b"), 1, {{Qt::Key_Right}}, Bytes("a\0b"), 2, 2},
        KeyCase{"CrLfIsOneStepRight", Bytes("a\r\nb"), 1, {{Qt::Key_Right}}, Bytes("a\r\nb"), 3, 3},
        KeyCase{"CrLfIsOneStepLeft", Bytes("a\r\nb"), 3, {{Qt::Key_Left}}, Bytes("a\r\nb"), 1, 1},
        // By word, line and text.
        KeyCase{"CtrlRightToNextWord",
                Bytes("foo bar baz"),
                0,
                {{Qt::Key_Right, kCtrl}},
                Bytes("foo bar baz"),
                4,
                4},
        KeyCase{"CtrlLeftToWordStart",
                Bytes("foo bar baz"),
                9,
                {{Qt::Key_Left, kCtrl}},
                Bytes("foo bar baz"),
                8,
                8},
        KeyCase{"CtrlRightOverKanaThenKanji",
                Bytes("\xE3\x81\xB2\xE3\x82\x89\xE3\x82\xAB\xE3\x83\x8A\xE6\xBC\xA2"),
                0,
                {{Qt::Key_Right, kCtrl}, {Qt::Key_Right, kCtrl}},
                Bytes("\xE3\x81\xB2\xE3\x82\x89\xE3\x82\xAB\xE3\x83\x8A\xE6\xBC\xA2"),
                12,
                12},
        KeyCase{"CtrlRightOverAnEncoding",
                Bytes("%E3%81"),
                0,
                {{Qt::Key_Right, kCtrl}},
                Bytes("%E3%81"),
                1,
                1},
        KeyCase{"HomeAndEndOfTheLine",
                Bytes("ab\r\ncd\nef"),
                5,
                {{Qt::Key_Home}, {Qt::Key_End, kShift}},
                Bytes("ab\r\ncd\nef"),
                6,
                4},
        KeyCase{"CtrlHomeAndCtrlEnd",
                Bytes("ab\ncd\nef"),
                4,
                {{Qt::Key_End, kCtrl}},
                Bytes("ab\ncd\nef"),
                8,
                8},
        KeyCase{"CtrlShiftHomeSelectsToTheStart",
                Bytes("ab\ncd"),
                4,
                {{Qt::Key_Home, kCtrl | kShift}},
                Bytes("ab\ncd"),
                0,
                4},
        KeyCase{"UpAndDownKeepTheColumn",
                Bytes("abcdef\nab\nabcdef"),
                5,
                {{Qt::Key_Down}, {Qt::Key_Down}},
                Bytes("abcdef\nab\nabcdef"),
                15,
                15},
        KeyCase{"UpOnTheFirstLineGoesHome", Bytes("abc"), 2, {{Qt::Key_Up}}, Bytes("abc"), 0, 0},
        KeyCase{"ShiftRightSelectsClusters",
                kKana,
                0,
                {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}},
                kKana,
                6,
                0},
        KeyCase{"RightEndsASelectionAtItsEnd",
                kKana,
                0,
                {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Left}},
                kKana,
                0,
                0},
        KeyCase{
            "CtrlASelectsAll", Bytes("a\0\xFF"), 1, {{Qt::Key_A, kCtrl}}, Bytes("a\0\xFF"), 3, 0},
        // Deleting.
        KeyCase{"BackspaceTakesTheCombiningMarkAlone",
                Bytes("e\xCC\x81"),
                3,
                {{Qt::Key_Backspace}},
                Bytes("e"),
                1,
                1},
        KeyCase{"BackspaceTakesAJapaneseCharacter",
                kKana,
                6,
                {{Qt::Key_Backspace}},
                Bytes("\xE3\x81\x82"),
                3,
                3},
        KeyCase{"BackspaceTakesCrLfWhole",
                Bytes("a\r\nb"),
                3,
                {{Qt::Key_Backspace}},
                Bytes("ab"),
                1,
                1},
        KeyCase{"BackspaceTakesOneRawByte",
                Bytes("a\xE3\x81"),
                3,
                {{Qt::Key_Backspace}},
                Bytes("a\xE3"),
                2,
                2},
        KeyCase{"DeleteTakesTheWholeCluster", kCombining, 0, {{Qt::Key_Delete}}, Bytes("x"), 0, 0},
        KeyCase{"DeleteTakesAFlagPair", kFlags, 0, {{Qt::Key_Delete}}, kFlags.mid(8), 0, 0},
        KeyCase{"DeleteTakesTheSelection",
                Bytes("a\0bc"),
                0,
                {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Delete}},
                Bytes("bc"),
                0,
                0},
        KeyCase{"BackspaceAtTheStartDoesNothing",
                Bytes("ab"),
                0,
                {{Qt::Key_Backspace}},
                Bytes("ab"),
                0,
                0},
        KeyCase{"AltChordTypesNothing",
                Bytes("ab"),
                1,
                {{Qt::Key_A, Qt::AltModifier}},
                Bytes("ab"),
                1,
                1},
        // Undo and redo.
        KeyCase{"CtrlZUndoesADelete",
                Bytes("abc"),
                1,
                {{Qt::Key_Delete}, {Qt::Key_Z, kCtrl}},
                Bytes("abc"),
                1,
                1},
        KeyCase{"CtrlYRedoes",
                Bytes("abc"),
                1,
                {{Qt::Key_Delete}, {Qt::Key_Z, kCtrl}, {Qt::Key_Y, kCtrl}},
                Bytes("ac"),
                1,
                1},
        KeyCase{"CtrlShiftZRedoes",
                Bytes("abc"),
                1,
                {{Qt::Key_Delete}, {Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrl | kShift}},
                Bytes("ac"),
                1,
                1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// How many lines make a page depends on the font, so the test sets bounds instead of an exact
// offset. Each line is 5 bytes with its newline, so line starts are the multiples of 5.
TEST_F(Box, PageDownAndPageUpMoveByAScreenOfLines) {
    QByteArray text;
    for (int i = 0; i < 100; ++i) text += "line\n";
    box.setBytes(text);
    box.setSelection(0, 0);
    QTest::keyClick(&box, Qt::Key_PageDown);
    const qsizetype down = box.caretPosition();
    // More than two lines down.
    EXPECT_GT(down, 2 * 5);
    EXPECT_EQ(down % 5, 0) << "at the start of a line, as the caret was";
    EXPECT_GT(box.verticalScrollBar()->value(), 0);
    // Page Up from there must undo the move exactly, back to offset 0.
    QTest::keyClick(&box, Qt::Key_PageUp);
    EXPECT_EQ(box.caretPosition(), 0);
}

// An undo step closes after a space or a line end, so the typing splits into "ab ", "cd" with its
// newline, and あ. Undo peels these off from the back.
TEST_F(Box, TypingIsOneUndoStepPerWord) {
    box.setBytes({});
    QTest::keyClicks(&box, QStringLiteral("ab cd"));
    QTest::keyClick(&box, Qt::Key_Return);
    Type(&box, QString::fromUtf8("\xE3\x81\x82"));
    EXPECT_EQ(box.bytes(), Bytes("ab cd\n\xE3\x81\x82"));
    const std::vector<QByteArray> steps = {Bytes("ab cd\n"), Bytes("ab "), Bytes("")};
    for (const QByteArray& want : steps) {
        QTest::keyClick(&box, Qt::Key_Z, kCtrl);
        EXPECT_EQ(box.bytes(), want);
    }
    // After three undos the box is empty; one redo brings back the first step alone.
    QTest::keyClick(&box, Qt::Key_Y, kCtrl);
    EXPECT_EQ(box.bytes(), Bytes("ab "));
}

TEST_F(Box, TypedTextOverASelectionReplacesIt) {
    box.setBytes(Bytes("a\xFF\0b"));
    // The selection covers offsets 1 and 2, a byte that is no UTF-8 and a zero byte; both must go
    // as ordinary content does.
    box.setSelection(1, 3);
    Type(&box, QString::fromUtf8("\xE6\xBC\xA2"));
    // The literal is split because a hex escape swallows all hex digits after it: "\xA2b" would be
    // read as one escape that is too large for a char.
    EXPECT_EQ(box.bytes(), Bytes("a\xE6\xBC\xA2"
                                 "b"));
}

// --- Setting the text, as a conversion does ---------------------------------------------------

TEST_F(Box, ReplacedTextComesBackWithOneUndo) {
    // The history now holds three changes: this set, the typed " more" and the second set. One
    // undo must take back the last alone, and the typing must not have merged with it.
    box.setBytes(Bytes("typed"));
    box.setSelection(5, 5);
    QTest::keyClicks(&box, QStringLiteral(" more"));
    box.setBytes(Bytes("%74%79"));  // the conversion's result
    EXPECT_EQ(box.bytes(), Bytes("%74%79"));
    QTest::keyClick(&box, Qt::Key_Z, kCtrl);
    EXPECT_EQ(box.bytes(), Bytes("typed more"));
    QTest::keyClick(&box, Qt::Key_Y, kCtrl);
    EXPECT_EQ(box.bytes(), Bytes("%74%79"));
}

// A set with equal bytes must keep selection and scroll position and add no undo step.
TEST_F(Box, SettingTheSameBytesChangesNothing) {
    QByteArray text;
    // Each line is 301 bytes, 15050 in all, which is wider and taller than the 300 by 120 box, so
    // both scroll bars have room to move.
    for (int i = 0; i < 50; ++i) text += QByteArray(300, 'a' + i % 26) + "\n";
    box.setBytes(text);
    box.setSelection(4000, 4100);
    // The scroll bars are set after the selection, so that any scrolling the selection brings
    // about cannot overwrite the two values checked later.
    box.verticalScrollBar()->setValue(7);
    box.horizontalScrollBar()->setValue(40);
    // A deep copy has its own data pointer, so equality has to be found by comparing the contents.
    box.setBytes(QByteArray(text.constData(), text.size()));  // equal, not shared
    EXPECT_EQ(box.anchorPosition(), 4000);
    EXPECT_EQ(box.caretPosition(), 4100);
    EXPECT_EQ(box.verticalScrollBar()->value(), 7);
    EXPECT_EQ(box.horizontalScrollBar()->value(), 40);
    // Had the second call recorded a step, this undo would leave the same text in the box instead
    // of emptying it.
    box.undo();  // the first setBytes, not a second one
    EXPECT_TRUE(box.bytes().isEmpty());
}

// The first call may have to join up the buffer after the edit; the second must then hand out the
// same memory.
TEST_F(Box, BytesAreHandedOutWithoutACopy) {
    box.setBytes(QByteArray(1 << 20, 'q'));
    box.setSelection(10, 10);
    QTest::keyClick(&box, Qt::Key_X);  // leaves a gap in the buffer
    // Both arrays are held at once. With the first one dropped, a second copy might land at the
    // same address and the pointers would agree by chance.
    const QByteArray first = box.bytes();
    const QByteArray second = box.bytes();
    EXPECT_EQ(first.constData(), second.constData());
    EXPECT_EQ(first.size(), (1 << 20) + 1);
}

// --- Clipboard --------------------------------------------------------------------------------

struct PasteCase {
    const char* name;
    // The MIME type under which offered is put on the clipboard.
    const char* format;
    QByteArray offered;
    QByteArray want;  // the box after pasting into "[]" between the brackets; empty: unchanged
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class BoxPaste : public Box, public ::testing::WithParamInterface<PasteCase> {};

// The bytes must go in with no decoding, cleaning up or line end conversion, and the caret must
// end behind them: pasting the three bytes "ab\0" at 1 leaves it at 4.
TEST_P(BoxPaste, InsertsTheOfferedBytesAsTheyAre) {
    const PasteCase& c = GetParam();
    // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(c.format), c.offered);
    QApplication::clipboard()->setMimeData(data);
    box.setBytes(Bytes("[]"));
    box.setSelection(1, 1);
    box.paste();
    EXPECT_EQ(box.bytes().toHex(' ').toStdString(),
              (c.want.isEmpty() ? Bytes("[]") : "[" + c.want + "]").toHex(' ').toStdString());
    EXPECT_EQ(box.caretPosition(), c.want.isEmpty() ? 1 : 1 + c.want.size());
}

// A round trip through QString could drop the leading BOM and would turn invalid sequences into
// replacement characters, which the first rows would catch. In the last three rows want is empty:
// an offer without bytes, or in a format that is not text, must leave both text and caret alone.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxPaste,
    ::testing::Values(
        PasteCase{"LeadingBomKept", "text/plain", Bytes("\xEF\xBB\xBFx"), Bytes("\xEF\xBB\xBFx")},
        PasteCase{"InvalidSequencesKept", "text/plain", Bytes("a\xFF\xE3\x81z"),
                  Bytes("a\xFF\xE3\x81z")},
        PasteCase{"TrailingNulKept", "text/plain;charset=utf-8", Bytes("ab\0"), Bytes("ab\0")},
        PasteCase{"CrLfKept", "UTF8_STRING", Bytes("a\r\nb\rc"), Bytes("a\r\nb\rc")},
        PasteCase{"OwnBytesWithZeroInside", EditBox::kBytesMimeType, Bytes("P\0\xFF"),
                  Bytes("P\0\xFF")},
        PasteCase{"EmptyOwnBytesLeaveTheBox", EditBox::kBytesMimeType, {}, {}},
        PasteCase{"EmptyTextLeavesTheBox", "text/plain", {}, {}},
        PasteCase{"NoTextAtAllLeavesTheBox", "image/png", Bytes("\x89PNG"), {}}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// QByteArray shares its data implicitly, so equal data pointers show that no copy was made. The
// plain text can share the buffer too because these bytes are valid UTF-8 and need no replacement.
TEST_F(Box, CopyOffersTheBytesOnceForEveryType) {
    box.setBytes(Bytes("valid \xE3\x81\x82 text"));
    box.selectAll();
    box.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray own = data->data(QString::fromLatin1(EditBox::kBytesMimeType));
    EXPECT_EQ(own, box.bytes());
    EXPECT_EQ(own.constData(), box.bytes().constData()) << "the box's own buffer, shared";
    EXPECT_EQ(data->data(QStringLiteral("text/plain")).constData(), own.constData());
}

TEST_F(Box, SelectingOffersThePrimarySelection) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) GTEST_SKIP() << "no primary selection on this platform";
    box.setBytes(Bytes("ab\0\xFF\r\ncd"));
    box.setSelection(0, 0);
    // Four steps select a, b, the zero byte and the raw byte, which ends the selection at 4,
    // before the line end.
    for (int i = 0; i < 4; ++i) QTest::keyClick(&box, Qt::Key_Right, kShift);
    const QMimeData* data = clipboard->mimeData(QClipboard::Selection);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QString::fromLatin1(EditBox::kBytesMimeType)), Bytes("ab\0\xFF"));
    // Other programs expect valid text here, so \xFF is offered as U+FFFD, the bytes EF BF BD,
    // while the box's own type above keeps it. The zero byte stays in both.
    EXPECT_EQ(data->data(QStringLiteral("text/plain")), Bytes("ab\0\xEF\xBF\xBD"));
    // What was selected stays on offer when the text then changes.
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.bytes(), Bytes("\r\ncd"));
    // Asked for anew, since the earlier pointer belongs to the clipboard and may be gone after a
    // change of its contents.
    data = clipboard->mimeData(QClipboard::Selection);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QString::fromLatin1(EditBox::kBytesMimeType)), Bytes("ab\0\xFF"));
}

// The data is offered under the box's own type, so the zero byte, the invalid byte and the line
// end must all arrive unchanged.
TEST_F(Box, MiddleClickPastesThePrimarySelectionByteForByte) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) GTEST_SKIP() << "no primary selection on this platform";
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(EditBox::kBytesMimeType), Bytes("P\0\xFF\r\n"));
    clipboard->setMimeData(data, QClipboard::Selection);
    box.setBytes(Bytes("ab"));
    // PointOf collapses the box's selection on its way, and the bytes on offer must survive that.
    QTest::mouseClick(box.viewport(), Qt::MiddleButton, {}, PointOf(2));
    EXPECT_EQ(box.bytes(), Bytes("abP\0\xFF\r\n"));
}

// --- Mouse ------------------------------------------------------------------------------------

TEST_F(Box, ClickPlacesTheCaretAtTheNearestBoundary) {
    box.setBytes(
        Bytes("ab\xE3\x81\x82"
              "cd\nsecond"));
    // Offsets 3 and 4 are left out because they lie inside あ, which takes 2 to 4; a caret cannot
    // stand there. The second line starts at 8.
    for (const qsizetype pos : {0, 1, 2, 5, 6, 8, 9, 12}) {
        const QPoint at = PointOf(pos);
        // PointOf has left the caret at pos, so it is moved away; otherwise the check would pass
        // even if the click did nothing.
        box.setSelection(0, 0);
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(box.caretPosition(), pos);
        EXPECT_FALSE(box.hasSelectedBytes());
    }
}

TEST_F(Box, DoubleClickSelectsAWordAndTripleClickTheLine) {
    box.setBytes(Bytes("one two three\nnext"));
    // Offset 5 lies between the t and the w of "two", a word that spans 4 to 7.
    const QPoint inTwo = PointOf(5);
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, inTwo);
    EXPECT_EQ(box.anchorPosition(), 4);
    EXPECT_EQ(box.caretPosition(), 7);
    // A further press at the same point right after the double click counts as the third click.
    // The line is 13 bytes and its newline makes 14.
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, inTwo);
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, inTwo);
    EXPECT_EQ(box.anchorPosition(), 0);
    EXPECT_EQ(box.caretPosition(), 14) << "the line with its line end";
}

TEST_F(Box, DragSelectsAndShiftClickExtends) {
    box.setBytes(Bytes("abcdefgh"));
    // All three points are taken before the press, as PointOf sets the selection and would disturb
    // a drag under way.
    const QPoint from = PointOf(1), to = PointOf(5), further = PointOf(7);
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, from);
    // A move has no button of its own, so NoButton comes first; the left button in the next
    // argument says that it is held, which makes this a drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), box.viewport()->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &move);
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(box.anchorPosition(), 1);
    EXPECT_EQ(box.caretPosition(), 5);
    // Shift keeps the anchor at 1 from the drag and moves the caret alone, so the selection grows
    // from 1 to 5 into 1 to 7.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ShiftModifier, further);
    EXPECT_EQ(box.anchorPosition(), 1);
    EXPECT_EQ(box.caretPosition(), 7);
}

// A single move to a point outside must be enough: the box has to go on scrolling by itself while
// the pointer rests there.
TEST_F(Box, DragPastTheEdgeScrollsAlong) {
    box.setBytes(QByteArray(5000, 'w'));
    const QPoint from = PointOf(0);
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, from);
    const QPoint outside(box.viewport()->width() + 30, from.y());
    QMouseEvent move(QEvent::MouseMove, QPointF(outside),
                     box.viewport()->mapToGlobal(QPointF(outside)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &move);
    // Read after the move, so a jump made by the event itself does not count towards the 50 the
    // scrolling must cover.
    const int start = box.horizontalScrollBar()->value();
    // Waiting runs the event loop, without which no timer in the box could fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.horizontalScrollBar()->value() > start + 50; }));
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, outside);
    EXPECT_GT(box.caretPosition(), 10);
    EXPECT_EQ(box.anchorPosition(), 0);
}

TEST_F(Box, WheelScrollsDownAndShiftWheelAcross) {
    QByteArray text;
    // Lines both long and many, so that there is something to scroll in either direction.
    for (int i = 0; i < 100; ++i) text += QByteArray(400, 'm') + "\n";
    box.setBytes(text);
    const QPointF at(20, 20);
    // An angle delta of 120 is one notch of a common wheel, and a negative one scrolls down. The
    // empty argument before it is the pixel delta, which such a wheel does not have.
    QWheelEvent down(at, box.viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box.viewport(), &down);
    EXPECT_GT(box.verticalScrollBar()->value(), 0);
    EXPECT_EQ(box.horizontalScrollBar()->value(), 0);
    // The same vertical notch, turned sideways by Shift alone.
    QWheelEvent across(at, box.viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                       Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box.viewport(), &across);
    EXPECT_GT(box.horizontalScrollBar()->value(), 0);
    // A touchpad's pixel deltas.
    const int before = box.verticalScrollBar()->value();
    // Here the pixel delta is set and the phase is ScrollUpdate, as in the middle of a two-finger
    // gesture.
    QWheelEvent pad(at, box.viewport()->mapToGlobal(at), QPoint(0, -60), QPoint(0, -60),
                    Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
    QApplication::sendEvent(box.viewport(), &pad);
    EXPECT_GT(box.verticalScrollBar()->value(), before);
}

// --- Drops ------------------------------------------------------------------------------------

TEST_F(Box, DroppedTextGoesInByteForByteWhereItFalls) {
    box.setBytes(Bytes("abcd"));
    const QPoint at = PointOf(2);
    // The events merely point to the data, so it can live on the stack but must outlast all three
    // of them.
    QMimeData data;
    data.setData(QStringLiteral("text/plain"), Bytes("\xEF\xBB\xBFx\0"));
    // Enter, move and drop are sent in the order in which Qt delivers them. A widget that does not
    // accept the enter event would get no drop from a real drag.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &drop);
    // The five dropped bytes, BOM and final zero included, stand between ab and cd.
    EXPECT_EQ(box.bytes(), Bytes("ab\xEF\xBB\xBFx\0cd"));
}

// --- Input methods ----------------------------------------------------------------------------

TEST_F(Box, PreeditIsShownWithoutBytesAndTheCommitInsertsThem) {
    box.setBytes(Bytes("[]"));
    box.setSelection(1, 1);
    // Qt sends input method events just to widgets with this attribute.
    EXPECT_TRUE(box.testAttribute(Qt::WA_InputMethodEnabled));
    // Taken before the preedit, as the picture to compare with: the preedit must change what is
    // drawn but not the bytes.
    const QImage before = box.grab().toImage();
    QInputMethodEvent preedit(QString::fromUtf8("\xE3\x81\x8B"), {});  // か
    QApplication::sendEvent(&box, &preedit);
    EXPECT_EQ(box.bytes(), Bytes("[]"));
    EXPECT_NE(box.grab().toImage(), before) << "the preedit is drawn";
    // This event's preedit string is empty, so it ends the composition as it commits. The two
    // characters take 6 bytes, which puts the caret at 1 + 6 = 7.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xE6\xBC\xA2\xE5\xAD\x97"));  // 漢字
    QApplication::sendEvent(&box, &commit);
    EXPECT_EQ(box.bytes(), Bytes("[\xE6\xBC\xA2\xE5\xAD\x97]"));
    EXPECT_EQ(box.caretPosition(), 7);
}

// An input method sees the caret's line alone and counts in UTF-16 units from its start, not in
// bytes from the start of the text. The line begins at byte 3, so the anchor at byte 6 is position
// 1 and the caret at byte 9 is position 2.
TEST_F(Box, InputMethodQueriesDescribeTheCaret) {
    box.setBytes(Bytes("ab\n\xE3\x81\x82\xE3\x81\x84xyz"));
    box.setSelection(6, 9);  // い selected backwards from x... anchor at い's start
    EXPECT_EQ(box.inputMethodQuery(Qt::ImSurroundingText).toString(),
              QString::fromUtf8("\xE3\x81\x82\xE3\x81\x84xyz"));
    EXPECT_EQ(box.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_EQ(box.inputMethodQuery(Qt::ImAnchorPosition).toInt(), 1);
    EXPECT_EQ(box.inputMethodQuery(Qt::ImCurrentSelection).toString(),
              QString::fromUtf8("\xE3\x81\x84"));
    const QRect caret = box.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(caret, box.caretRect());
    // The first line's caret would have its top near 0, so half a caret height tells the lines
    // apart whatever the font.
    EXPECT_GT(caret.top(), box.caretRect().height() / 2) << "on the second line";
    EXPECT_TRUE(box.inputMethodQuery(Qt::ImEnabled).toBool());
}

// --- Accessibility ----------------------------------------------------------------------------

TEST_F(Box, ScreenReadersGetTextCaretAndSelection) {
    box.setBytes(
        Bytes("\xE3\x81\x82"
              "bc\xFF"));
    // In bytes this is b and c, from 3 to 5. A screen reader counts characters, with あ as one, so
    // it must get 1 to 3.
    box.setSelection(3, 5);
    // Qt keeps the interface in its own cache, so it is not deleted here.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    // The byte that is not text reads as the label drawn on it.
    EXPECT_EQ(text->characterCount(), 6);
    // Three text characters and the three of the label xFF make the six, though the box holds just
    // 6 bytes of which あ alone takes 3.
    EXPECT_EQ(text->text(0, 6), QString::fromUtf8("\xE3\x81\x82"
                                                  "bcxFF"));
    EXPECT_EQ(text->cursorPosition(), 3);
    // Starting values that no valid selection has, so a call that leaves them untouched fails the
    // checks.
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    // The way back from characters to bytes: position 1 follows あ and is byte 3. The insertion
    // below uses the same mapping and must leave the raw byte as it is.
    text->setCursorPosition(1);
    EXPECT_EQ(box.caretPosition(), 3);
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->insertText(1, QStringLiteral("Z"));
    EXPECT_EQ(box.bytes(), Bytes("\xE3\x81\x82"
                                 "Zbc\xFF"));
}

}  // namespace

namespace {

// Each set replaces the whole text, so a history without a limit would hold on to every 40 MiB
// text. The latest replaced one must stay nevertheless, or a conversion of a large text could not
// be taken back.
TEST_F(Box, UndoKeepsTheLastReplacedTextButNotAPileOfThem) {
    // Large texts set one after another, as repeated conversions do.
    const qsizetype size = 40 << 20;
    // Undoing from d leads to c; the steps back to b, a and the empty box must have been dropped.
    for (const char c : {'a', 'b', 'c', 'd'}) box.setBytes(QByteArray(size, c));
    box.undo();
    EXPECT_EQ(box.bytes(), QByteArray(size, 'c'));
    EXPECT_FALSE(box.isUndoAvailable()) << "older texts are forgotten";
    // Dropping old steps must not harm the redo of the step just undone.
    box.redo();
    EXPECT_EQ(box.bytes(), QByteArray(size, 'd'));
}

TEST_F(Box, CaretBlinksAndFocusShows) {
    box.setBytes("text");
    box.setSelection(2, 2);
    // Brought from the box's coordinates into the viewport's, since the viewport is what gets
    // grabbed.
    const QRect caret = box.caretRect().translated(-box.viewport()->pos());
    auto caretShot = [&] {
        // One more pixel on either side, so a caret drawn slightly beside its rectangle is still
        // caught.
        return box.viewport()->grab().toImage().copy(caret.adjusted(-1, 0, 1, 0));
    };
    // The caret may be in its shown or its hidden phase here; the wait just asks for a picture
    // that differs, so either will do.
    const QImage first = caretShot();
    EXPECT_TRUE(QTest::qWaitFor([&] { return caretShot() != first; }, 3000)) << "the caret blinks";
    // Grabbed from the whole box, since the viewport does not include the frame, and before the
    // focus moves away.
    const QImage focused = box.grab().toImage();
    QWidget other;
    other.show();
    other.activateWindow();
    other.setFocus();
    // Activation is reported through the event loop, so the loss of focus has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.hasFocus(); }));
    EXPECT_NE(box.grab().toImage().pixelColor(0, 0), focused.pixelColor(0, 0))
        << "the focus shows on the box's frame";
}

}  // namespace

namespace {

// Positions given to the screen reader count from the start of the piece, so the test works
// relative to the reported caret and never with absolute offsets.
TEST_F(Box, ScreenReadersGetThePieceAroundTheCaretOfALargeText) {
    QByteArray line;
    while (line.size() < 4'000'000) line += "%E3%81%82";
    box.setBytes(line + "tail");
    // The line is made of whole 9-byte units and so ends at 4,000,005, which puts the caret at
    // 4,000,007.
    box.setSelection(line.size() + 2, line.size() + 2);  // between "ta" and "il"
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(iface, nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_LT(text->characterCount(), 200'000) << "a piece, not the 4 MB";
    const int caret = text->cursorPosition();
    // Five characters before the caret are "%82ta" and two after it are "il", so the piece must
    // reach across the join and to the end of the text.
    EXPECT_EQ(text->text(caret - 5, caret + 2), QStringLiteral("%82tail"));
    // A position in the piece must be turned back into an offset in the whole text: one character
    // less is one byte less here, as the text is ASCII.
    text->setCursorPosition(caret - 1);
    EXPECT_EQ(box.caretPosition(), line.size() + 1);
}

}  // namespace
