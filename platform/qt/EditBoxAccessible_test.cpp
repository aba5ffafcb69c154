// Tests of what a screen reader gets from an edit box: the events that tell it of each change, of
// the caret and of the selection; where characters are; edits through the interface; the window
// of a large text. Offscreen, the events caught by a listener of the test's own.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <vector>

#include "platform/qt/AccessibleTextPiece.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/EditBoxAccessible.h"
#include "platform/qt/TextCodec.h"

using platform::EditBox;

namespace {

// N counts the literal's closing zero, so N - 1 keeps every byte written, zero bytes among them:
// "x\0" has N = 3 and gives two bytes. A QByteArray made from a plain pointer would stop at the
// first zero.
template <qsizetype N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// Sends the press alone, with no release. sendEvent returns after the widget has handled it, so a
// test can look at the box and at what was heard right after the call.
void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

// One text change as a screen reader hears it.
struct Told {
    char kind;  // '+' inserted, '-' removed
    // Counted in UTF-16 units of the text as read, not in bytes: a zero byte reads as "NUL" and
    // takes three.
    int at;
    QString text;
    bool operator==(const Told&) const = default;
};

// Lets gtest print the changes in a failed comparison, as +4 "b".
std::ostream& operator<<(std::ostream& out, const Told& t) {
    return out << t.kind << t.at << " \"" << t.text.toStdString() << '"';
}

// Every event the boxes send, kept in order.
struct Heard {
    // An update event becomes two entries here, the removal and then the insertion.
    std::vector<Told> changes;
    std::vector<int> carets;
    // Start and end as told. An equal pair is a selection that has ended.
    std::vector<std::pair<int, int>> selections;
    int wrongKind = 0;  // a text event that is not of its own class (what crashed the bridge)
};
// The listener is a plain function with no object of its own, so it finds the running test's
// record through this pointer. While it is null, events are dropped.
Heard* g_heard = nullptr;

// Sorts events by type and checks the class of each with dynamic_cast. An event whose type and
// class disagree is only counted here, and TearDown fails the test for it.
void Listen(QAccessibleEvent* e) {
    if (!g_heard) return;
    switch (e->type()) {
        case QAccessible::TextInserted:
            if (auto* t = dynamic_cast<QAccessibleTextInsertEvent*>(e))
                g_heard->changes.push_back({'+', t->changePosition(), t->textInserted()});
            else
                ++g_heard->wrongKind;
            break;
        case QAccessible::TextRemoved:
            if (auto* t = dynamic_cast<QAccessibleTextRemoveEvent*>(e))
                g_heard->changes.push_back({'-', t->changePosition(), t->textRemoved()});
            else
                ++g_heard->wrongKind;
            break;
        // One update is recorded as a removal and an insertion at the same position, so a case
        // expects the same list whether the box sends one update or two separate events.
        case QAccessible::TextUpdated:
            if (auto* t = dynamic_cast<QAccessibleTextUpdateEvent*>(e)) {
                g_heard->changes.push_back({'-', t->changePosition(), t->textRemoved()});
                g_heard->changes.push_back({'+', t->changePosition(), t->textInserted()});
            } else {
                ++g_heard->wrongKind;
            }
            break;
        case QAccessible::TextCaretMoved:
            if (auto* t = dynamic_cast<QAccessibleTextCursorEvent*>(e))
                g_heard->carets.push_back(t->cursorPosition());
            else
                ++g_heard->wrongKind;
            break;
        case QAccessible::TextSelectionChanged:
            if (auto* t = dynamic_cast<QAccessibleTextSelectionEvent*>(e))
                g_heard->selections.emplace_back(t->selectionStart(), t->selectionEnd());
            else
                ++g_heard->wrongKind;
            break;
        default:
            break;
    }
}

// A box shown and focused, with a screen reader listening.
class ScreenReader : public ::testing::Test {
protected:
    // Listening starts only after the box is shown and focused, so what those steps tell is not in
    // the record.
    void SetUp() override {
        box.resize(300, 120);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.activateWindow();
        box.setFocus();
        platform::ListenWithoutBridge(Listen);
        g_heard = &heard;
    }
    // The pointer is cleared first because heard is declared after box and so is destroyed before
    // it: an event sent while the box goes away must not reach a record that is gone.
    void TearDown() override {
        g_heard = nullptr;
        platform::ListenWithoutBridge(nullptr);
        EXPECT_EQ(heard.wrongKind, 0) << "a text event that is not of its own class";
    }
    // Asks for the interface anew at each call, and gives null where the box has none or it has no
    // text part.
    QAccessibleTextInterface* text() {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
        return iface ? iface->textInterface() : nullptr;
    }
    QAccessibleEditableTextInterface* editable() {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
        return iface ? iface->editableTextInterface() : nullptr;
    }
    // Puts the box in a known state and then empties the record. The order matters: setting the
    // bytes and the caret may itself be told, and a test must see only what its own action causes.
    void Start(const QByteArray& bytes, qsizetype caret) {
        box.setBytes(bytes);
        box.setSelection(caret, caret);
        heard = {};
    }

    EditBox box;
    Heard heard;
};

// The bytes go under the box's own MIME type, so a lone trail byte such as 82 arrives as it is,
// without passing through a QString. The clipboard takes ownership of the data object, which is
// why it is not deleted here.
void PasteBytes(EditBox& box, const QByteArray& bytes) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(EditBox::kBytesMimeType), bytes);
    QApplication::clipboard()->setMimeData(data);
    box.paste();
}

// Each case starts from given bytes and a caret, does one thing and compares the whole list of
// changes, so an extra event fails as surely as a missing one.
TEST_F(ScreenReader, EachChangeIsToldAsTheCharactersThatDiffer) {
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype caret;
        std::function<void(EditBox&)> act;
        std::vector<Told> want;
    };
    // Offsets and texts are those of the reading. "x\0" reads "xNUL", four units, so a letter
    // typed after it is at 4. E3 81 is an unfinished character and reads "xE3x81"; the pasted 82
    // completes it, so six units go and one comes, both at 0.
    const Case cases[] = {
        {"typing into an empty box", {}, 0,
         [](EditBox& b) { Key(&b, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); },
         {{'+', 0, QStringLiteral("a")}}},
        {"typing after a zero byte", Bytes("x\0"), 2,
         [](EditBox& b) { Key(&b, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")); },
         {{'+', 4, QStringLiteral("b")}}},
        {"Backspace", Bytes("ab"), 2, [](EditBox& b) { Key(&b, Qt::Key_Backspace); },
         {{'-', 1, QStringLiteral("b")}}},
        {"Delete of a selection", Bytes("hello world"), 0,
         [](EditBox& b) {
             // The selection is made inside the action. It adds to the carets and selections
             // heard, but it is no text change and so is not in the expected list.
             b.setSelection(5, 11);
             Key(&b, Qt::Key_Delete);
         },
         {{'-', 5, QStringLiteral(" world")}}},
        {"a paste over a selection keeps what is the same", Bytes("abcd"), 0,
         [](EditBox& b) {
             // The selected "bc" is replaced by "bX". The b is the same before and after, so the
             // change told starts at 2 and holds only c and X.
             b.setSelection(1, 3);
             PasteBytes(b, "bX");
         },
         {{'-', 2, QStringLiteral("c")}, {'+', 2, QStringLiteral("X")}}},
        {"a pasted byte that completes a character", Bytes("\xE3\x81"), 2,
         [](EditBox& b) { PasteBytes(b, "\x82"); },
         {{'-', 0, QStringLiteral("xE3x81")}, {'+', 0, QString::fromUtf8("\xE3\x81\x82")}}},
        {"a new text", Bytes("abc"), 1, [](EditBox& b) { b.setBytes(Bytes("A\0")); },
         {{'-', 0, QStringLiteral("abc")}, {'+', 0, QStringLiteral("ANUL")}}},
        {"undo of a typed word", Bytes("go"), 2,
         [](EditBox& b) {
             // Two keys typed in a row are one undo step: a single undo takes both away, told as
             // one removal of "es" at 2.
             for (const char* c : {"e", "s"})
                 Key(&b, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(c));
             // Drops what the typing told, so that only the undo is compared. The lambda captures
             // nothing and reaches the record through the global pointer.
             g_heard->changes.clear();
             b.undo();
         },
         {{'-', 2, QStringLiteral("es")}}},
        {"redo", Bytes("go"), 2,
         [](EditBox& b) {
             Key(&b, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("!"));
             b.undo();
             // The typing and the undo were told as well; only the redo is to be compared.
             g_heard->changes.clear();
             b.redo();
         },
         {{'+', 2, QStringLiteral("!")}}},
        {"another code page", Bytes("\x82\xA0"), 0,
         [](EditBox& b) { b.setCodec(platform::CodecOf(platform::CodePage::ShiftJis)); },
         {{'-', 0, QStringLiteral("x82xA0")}, {'+', 0, QString::fromUtf8("\xE3\x81\x82")}}},
    };
    for (const Case& c : cases) {
        // All cases share one box, and the last one leaves it in Shift_JIS, so each begins from
        // UTF-8. This comes before Start, which then clears whatever the change of codec told.
        box.setCodec(platform::Utf8Codec());
        Start(c.bytes, c.caret);
        c.act(box);
        EXPECT_EQ(heard.changes, c.want) << c.name;
        // Stops here when no caret was told, since back() on an empty vector is undefined.
        ASSERT_FALSE(heard.carets.empty()) << c.name << ": the caret was not told";
        // Moves on the way may be told too; only the last one has to agree with what the interface
        // answers when asked.
        EXPECT_EQ(heard.carets.back(), text()->cursorPosition()) << c.name;
    }
}

TEST_F(ScreenReader, CaretAndSelectionAreToldInUnitsOfTheReading) {
    // Reads "NULab": the byte positions 0, 1, 2, 3 are the offsets 0, 3, 4, 5.
    Start(Bytes("\0ab"), 0);
    Key(&box, Qt::Key_Right);
    EXPECT_EQ(heard.carets, std::vector<int>{3}) << "after the NUL label";
    EXPECT_TRUE(heard.selections.empty()) << "no selection, none to tell";
    // From byte 1 to byte 2, over the a: offsets 3 to 4.
    Key(&box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(heard.selections, (std::vector<std::pair<int, int>>{{3, 4}}));
    // An arrow without Shift ends the selection. That is told as one more event whose start and
    // end are equal, without which a reader would go on taking the a as selected.
    Key(&box, Qt::Key_Right);
    ASSERT_EQ(heard.selections.size(), 2u) << "the selection's end is told too";
    EXPECT_EQ(heard.selections.back().first, heard.selections.back().second);
}

// Here the selection grows with no new input event: the mouse is held below the view and the box
// scrolls by itself. That growth has to be told like the one made by a key.
TEST_F(ScreenReader, TheSelectionGrownByAutoScrollIsTold) {
    QByteArray lines;
    for (int i = 0; i < 200; ++i) lines += "line " + QByteArray::number(i) + "\n";
    Start(lines, 0);
    QWidget* view = box.viewport();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    // Built by hand to say that the left button is still held, at a point 30 pixels below the
    // view; a move with no button down would not be a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, view->height() + 30),
                     view->mapToGlobal(QPointF(10, view->height() + 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    // Taken after the move has been handled, and the record is cleared next, so whatever is heard
    // from here on comes from the scrolling and not from the move itself.
    const qsizetype reached = box.caretPosition();
    heard.selections.clear();
    // Runs the event loop, so timers can fire, until the caret is past that place or three seconds
    // have gone by.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.caretPosition() > reached; }, 3000))
        << "auto-scroll grows the selection";
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, view->height() + 30));
    ASSERT_FALSE(heard.selections.empty()) << "the grown selection was not told";
    const auto [from, to] = heard.selections.back();
    // Start at -1 so that outputs left unset cannot match a selection that was told.
    int start = -1, end = -1;
    text()->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(from, to), std::make_pair(start, end));
}

TEST_F(ScreenReader, TextReadsWholeWithMarksByTheirLabels) {
    Start(Bytes("a\0b\xFF\r\nc"), 0);
    QAccessibleTextInterface* t = text();
    ASSERT_NE(t, nullptr);
    // a is 1, NUL 3, b 1, xFF 3, the line end 2 and c 1, which makes 11 units for 7 bytes.
    EXPECT_EQ(t->characterCount(), 11);
    EXPECT_EQ(t->text(0, -1), QStringLiteral("aNULbxFF\r\nc"));
    // The units are a at 0, N U L at 1 to 3, b at 4 and x F F at 5 to 7, so [2, 6) is U, L, b, x.
    EXPECT_EQ(t->text(2, 6), QStringLiteral("ULbx")) << "a range may start inside a label";
    t->setCursorPosition(2);
    EXPECT_EQ(box.caretPosition(), 1) << "an offset inside a label is at its mark";
    // Offset 4 is the b, which is byte 2, after the a and the zero byte.
    t->setCursorPosition(4);
    EXPECT_EQ(box.caretPosition(), 2);
}

TEST_F(ScreenReader, CharacterRectanglesAndOffsetsComeFromTheLayout) {
    // Offsets: i 0, W 1 and 2, あ 3, tab 4, x 5, NUL 6 to 8, y 9, the line end 10, z 11.
    Start(Bytes("iWW\xE3\x81\x82\tx\0y\nz"), 0);
    QAccessibleTextInterface* t = text();
    const int count = t->characterCount();
    std::vector<QRect> rects;
    for (int k = 0; k < count; ++k) rects.push_back(t->characterRect(k));
    EXPECT_LT(rects[0].width(), rects[1].width()) << "i is narrower than W";
    // Goes as far as 6, where the label of NUL starts; nothing is asked of the offsets inside the
    // label.
    for (int k = 1; k < 7; ++k)
        EXPECT_GT(rects[k].left(), rects[k - 1].left()) << "offset " << k << " moves right";
    EXPECT_GT(rects[count - 1].top(), rects[0].top()) << "z is on the second line";
    // Each character start's centre leads back to it: i, W, W, あ, tab, x, NUL, y.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 9, 11})
        EXPECT_EQ(t->offsetAtPoint(rects[k].center()), k) << "offset " << k;
    // Points and rectangles are in screen coordinates, hence mapToGlobal.
    EXPECT_EQ(t->offsetAtPoint(box.mapToGlobal(QPoint(-50, -50))), -1) << "outside the box";
}

TEST_F(ScreenReader, EditsThroughTheInterfaceChangeOnlyTheirRange) {
    QByteArray lines;
    for (int i = 0; i < 300; ++i) lines += "line " + QByteArray::number(i).rightJustified(3, '0') + "\n";
    box.setBytes(lines);
    const qsizetype caret = 200 * 9 + 2;
    box.setSelection(caret, caret);
    const int top = box.verticalScrollBar()->value();
    // The view must already be scrolled down, or the check that it stays where it is would prove
    // nothing.
    ASSERT_GT(top, 0);
    heard = {};
    // "line 100" becomes "LINE 100": [900, 904) by units, which are bytes here.
    editable()->replaceText(900, 904, QStringLiteral("LINE"));
    QByteArray want = lines;
    want.replace(900, 4, "LINE");
    EXPECT_EQ(box.bytes(), want);
    EXPECT_EQ(box.caretPosition(), caret) << "the caret after the range stays with its text";
    EXPECT_EQ(box.verticalScrollBar()->value(), top) << "the view does not scroll";
    EXPECT_EQ(heard.changes, (std::vector<Told>{{'-', 900, QStringLiteral("line")},
                                                {'+', 900, QStringLiteral("LINE")}}));
    // Text put in exactly at the caret goes after it, so the caret is still at 1802 here.
    editable()->insertText(caret, QStringLiteral("++"));  // the caret stays before it
    // Five bytes before the caret go, so it moves back with its text to 1797.
    editable()->deleteText(0, 5);
    EXPECT_EQ(box.caretPosition(), caret - 5);
    // Each undo takes back one call, the last one first: the deletion, the insertion, the
    // replacement. Had any two been merged into one step, the third undo would have nothing of
    // these left to take back.
    box.undo();
    box.undo();
    box.undo();
    EXPECT_EQ(box.bytes(), lines) << "three steps, each its own range";
}

// An offset may fall inside what reads as one character but is several units: a mark's label
// ("xFF" is three) or a character outside the BMP (two UTF-16 units). An insertion there goes
// before that character and takes no byte away; text the bridge has cut inside a surrogate pair
// (it counts lengths in characters, a QString in units) is refused, never written as "?".
TEST_F(ScreenReader, AnInsertionInsideACharacterGoesBeforeItAndKeepsEveryByte) {
    struct Case {
        const char* name;
        platform::CodePage page;
        QByteArray bytes;
        int offset;
        QString text;
        QByteArray want;
    };
    // The first half of a pair, with no second half after it.
    const QString loneHighSurrogate(QChar(0xD83D));
    // In A FF B the label xFF takes offsets 1 to 3, so offset 2 is inside it and Z goes in at byte
    // 1. In the Shift_JIS text the first character is one unit, so offset 3 is again inside the
    // label. The literals are split before a letter such as B because a hex escape would take it
    // in as a further digit.
    const Case cases[] = {
        {"UTF-8, inside the label of xFF", platform::CodePage::Utf8, Bytes("A\xFF" "B"), 2,
         QStringLiteral("Z"), Bytes("AZ\xFF" "B")},
        {"UTF-8, between the halves of a pictograph", platform::CodePage::Utf8,
         Bytes("\xF0\x9F\x98\x80" "A"), 1, QStringLiteral("Z"), Bytes("Z\xF0\x9F\x98\x80" "A")},
        {"UTF-8, inside the label of NUL", platform::CodePage::Utf8, Bytes("A\0B"), 3,
         QStringLiteral("Z"), Bytes("AZ\0B")},
        {"Shift_JIS, inside the label of xFF", platform::CodePage::ShiftJis,
         Bytes("\x82\xA0\xFF\x82\xA2"), 3, QStringLiteral("Z"), Bytes("\x82\xA0Z\xFF\x82\xA2")},
        {"UTF-8, half a surrogate pair", platform::CodePage::Utf8, Bytes("AB"), 1,
         loneHighSurrogate, Bytes("AB")},
        {"Shift_JIS, half a surrogate pair", platform::CodePage::ShiftJis, Bytes("\x82\xA0"), 1,
         loneHighSurrogate, Bytes("\x82\xA0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.setCodec(platform::CodecOf(c.page));
        // Both ways to insert must give the same bytes: insertText, and replaceText over a range
        // that is empty. Start puts the text back before each.
        for (const bool asReplace : {false, true}) {
            Start(c.bytes, 0);
            if (asReplace)
                editable()->replaceText(c.offset, c.offset, c.text);
            else
                editable()->insertText(c.offset, c.text);
            // Compared as hex, so a failure shows the bytes even where they are no text.
            EXPECT_EQ(box.bytes().toHex(' '), c.want.toHex(' '))
                << (asReplace ? "replaceText over an empty range" : "insertText");
        }
    }
    box.setCodec(platform::Utf8Codec());
}

TEST_F(ScreenReader, ReplacingAllALargeTextShowsReplacesAllOfIt) {
    // One line with no line end, all ASCII, so within the window a unit is a byte.
    QByteArray line;
    while (line.size() < 4'000'000) line += "%E3%81%82";
    // The window lies around the caret, so these three put it at the start, in the middle and at
    // the end of the text.
    for (const qsizetype caret : {qsizetype{0}, line.size() / 2, line.size()}) {
        Start(line, caret);
        const int count = text()->characterCount();
        ASSERT_LT(count, 100'000) << "a window, not the 4 MB";
        // What the bridge does to set a text's contents, and a delete of all it can see.
        editable()->replaceText(0, count, QStringLiteral("hello"));
        // The range names only the window's units, but it reaches from its first to its last, and
        // so stands for the whole text: the bytes outside the window go too.
        EXPECT_EQ(box.bytes(), QByteArray("hello")) << "caret at " << caret;
        // The text is only "hello" by now, so the large one is set again before the delete.
        Start(line, caret);
        editable()->deleteText(0, text()->characterCount());
        EXPECT_EQ(box.bytes(), QByteArray()) << "caret at " << caret;
    }
    // Inside the window, a range that does not reach both of its ends stays a range.
    Start(line, line.size() / 2);
    const int count = text()->characterCount();
    // One unit short of the window's end, so this is an ordinary range and the text around the
    // window stays.
    editable()->replaceText(0, count - 1, QString());
    // At most count - 1 bytes went, so more than the size less count must be left.
    EXPECT_GT(box.bytes().size(), line.size() - count) << "only the window's part went";
    EXPECT_LT(box.bytes().size(), line.size());
}

TEST_F(ScreenReader, ALargeTextIsAWindowThatMovesWithTheCaret) {
    QByteArray line;
    while (line.size() < 4'000'000) line += "%E3%81%82";
    Start(line, 2'000'001);
    QAccessibleTextInterface* t = text();
    const int count = t->characterCount();
    EXPECT_LT(count, 100'000) << "a window, not the 4 MB";
    // The caret's offset in the window, which is not its byte position of 2,000,001.
    const int caret = t->cursorPosition();
    Key(&box, Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z"));
    EXPECT_EQ(heard.changes, (std::vector<Told>{{'+', caret, QStringLiteral("Z")}}))
        << "an edit inside the window is told in the window's offsets";
    // The unit repeats every 9 bytes and 1,999,998 starts one, so byte 2,000,000 is its "3" and
    // the next its second "%": the reading around the caret is "3Z%".
    EXPECT_EQ(t->text(caret - 1, caret + 2), QString::fromLatin1(line.mid(2'000'000, 1) + "Z" +
                                                                 line.mid(2'000'001, 1)));
    heard = {};
    // Far outside the window, so the window has to move. A reader knows only the window's text, so
    // the move is told as all of the old text removed at 0 and all of the new put in at 0.
    Key(&box, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(heard.changes.size(), 2u) << "the window's move is told";
    EXPECT_EQ(heard.changes[0].kind, '-');
    EXPECT_EQ(heard.changes[0].at, 0);
    // One more than the first count, for the Z typed into the same window.
    EXPECT_EQ(heard.changes[0].text.size(), count + 1);
    EXPECT_EQ(heard.changes[1].kind, '+');
    EXPECT_EQ(heard.changes[1].at, 0);
    EXPECT_EQ(heard.changes[1].text, t->text(0, -1));
    EXPECT_EQ(t->cursorPosition(), t->characterCount()) << "the caret at the end of the window";
    EXPECT_TRUE(t->text(0, -1).endsWith(QStringLiteral("%E3%81%82")));
    heard = {};
    Key(&box, Qt::Key_Left);
    EXPECT_TRUE(heard.changes.empty()) << "a step inside the window moves nothing";
}

}  // namespace

namespace {

// What a screen reader reads of a box at a few places: the count, and the caret's offset at
// byte positions all along.
std::vector<int> Readings(EditBox& box) {
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(&box)->textInterface();
    std::vector<int> out{t->characterCount()};
    // 997 is no multiple of the lengths of the repeated units, so the places read fall on
    // different bytes of the unit.
    for (qsizetype pos = 0; pos < box.bytes().size(); pos += 997) {
        box.setSelection(pos, pos);
        out.push_back(t->cursorPosition());
    }
    return out;
}

// Offsets found after edits (from checkpoints kept through them) are those of the same bytes
// read afresh, also where an edit makes the text after it pair up differently.
TEST_F(ScreenReader, OffsetsAfterEditsAreThoseOfTheSameBytesReadAfresh) {
    struct Case {
        const char* name;
        platform::CodePage page;
        QByteArray unit;  // repeated to some 100 KB (checkpoints every 4 KB)
        qsizetype at;
        QByteArray typed;  // pasted as bytes at `at`
    };
    // 9000 starts a unit of 81 82 z, so an E3 there turns "x81x82" into one character, six units
    // into one. In the third case a run of 6000 equal bytes, read in pairs, becomes 6001 long, and
    // the bytes after the edit change partners as far as the run's end.
    const Case cases[] = {
        {"UTF-8, a mark and a character put in", platform::CodePage::Utf8,
         Bytes("ab\0c\xE3\x81\x82\xFF"), 8000, Bytes("\0\xE3\x81\x82")},
        {"UTF-8, a lead byte before trail bytes", platform::CodePage::Utf8,
         Bytes("\x81\x82z"), 9000, Bytes("\xE3")},
        {"Shift_JIS, a lead byte that pairs a long run anew", platform::CodePage::ShiftJis,
         QByteArray(6000, '\x82') + "A", 6002, Bytes("\x82")},
    };
    for (const Case& c : cases) {
        QByteArray text;
        while (text.size() < 100'000) text += c.unit;
        box.setCodec(platform::CodecOf(c.page));
        Start(text, text.size());
        (void)Readings(box);  // checkpoints all along
        // Reading moved the caret, so it is put where the edit belongs.
        box.setSelection(c.at, c.at);
        PasteBytes(box, c.typed);
        const std::vector<int> edited = Readings(box);

        // This box has had no edit, so nothing it finds can come from checkpoints kept through
        // one.
        EditBox fresh;
        fresh.setCodec(platform::CodecOf(c.page));
        fresh.setBytes(box.bytes());
        EXPECT_EQ(edited, Readings(fresh)) << c.name;
    }
}

}  // namespace

namespace {

// Characters, words, sentences and lines are found in a slice around the offset, as Qt finds them
// in the whole text; a line longer than the slice is the slice's part of it.
TEST_F(ScreenReader, BoundariesAreQtsOwnFoundNearTheOffset) {
    QByteArray lines;
    for (int i = 0; lines.size() < 30'000; ++i)
        lines += "Line " + QByteArray::number(i) + " has words. And a second sentence\n";
    // All ASCII, so offsets are byte positions.
    Start(lines, 0);
    QAccessibleTextInterface* t = text();
    // Qt's own answers over the whole text.
    const platform::AccessibleTextPiece whole(t->text(0, -1));
    using Ask = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*,
                                                      int*) const;
    // The same member pointers are called on the box's interface and on the piece that holds the
    // whole text, so both answer the very same question.
    const Ask asks[] = {&QAccessibleTextInterface::textAtOffset,
                        &QAccessibleTextInterface::textBeforeOffset,
                        &QAccessibleTextInterface::textAfterOffset};
    const QAccessible::TextBoundaryType types[] = {
        QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::LineBoundary};
    for (const Ask ask : asks)
        for (const QAccessible::TextBoundaryType type : types)
            for (const int offset : {0, 1, 7, 12'345, 20'000, whole.characterCount() - 1}) {
                int s1 = 0, e1 = 0, s2 = 0, e2 = 0;
                const QString got = (t->*ask)(offset, type, &s1, &e1);
                const QString want = (whole.*ask)(offset, type, &s2, &e2);
                EXPECT_EQ(got, want) << "type " << type << " at " << offset;
                // The text alone would not do: "And a second sentence" is on every line, so a
                // right answer found at the wrong place shows only in its bounds.
                EXPECT_EQ(std::make_pair(s1, e1), std::make_pair(s2, e2))
                    << "type " << type << " at " << offset;
            }

    // A text with no border of any kind in it, the caret in the middle.
    Start(QByteArray(500'000, 'x'), 250'000);
    int start = 0, end = 0;
    // An offset of -2 asks at the caret. The part given back may be cut on both sides, but it must
    // hold the caret's place and stay within 8192 units.
    const QString line = t->textAtOffset(-2, QAccessible::LineBoundary, &start, &end);
    EXPECT_LE(line.size(), 8192) << "a line as long as the text is read in a slice";
    EXPECT_LE(start, 250'000);
    EXPECT_GT(end, 250'000);
}

}  // namespace
