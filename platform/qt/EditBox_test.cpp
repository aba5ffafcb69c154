// Tests of the dialogs' edit box and of the dialog font, run on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/EditBox.h"
#include "platform/qt/FontResolver.h"

using platform::EditBox;

namespace {

// The length comes from the array, less its closing zero: Bytes("\0") has N = 2 and gives one zero
// byte, and Bytes("A\0B") gives three bytes instead of stopping after the A.
template <qsizetype N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// Each index holds its own value, 0 to 255; the cast turns those from 128 up into negative numbers
// where char is signed, with the same bits.
QByteArray AllByteValues() {
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    return all;
}

QByteArray RandomBytes(qsizetype size) {
    // The fixed seed gives the same bytes on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 generator(20240611u);
    // The distribution works on int because the standard does not allow character types as its
    // result.
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i) out[i] = static_cast<char>(byte(generator));
    return out;
}

// Everything a box must not lose: zero bytes, a truncated and a stray UTF-8 sequence, each kind
// of line end, control characters and valid Japanese text.
QByteArray Awkward() {
    // The bars keep the pieces apart: E3 81 followed by a bar stays a truncated sequence, and the
    // lone \r and \n do not join into one line end.
    return Bytes("A\0B\xE3\x81|\xFF\xFE|\r|\n|\r\n|\x01\x1B\x7F|\xE3\x81\x82\t") + AllByteValues();
}

void SelectRange(EditBox& box, qsizetype from, qsizetype to) { box.setSelection(from, to); }

void CaretToEnd(EditBox& box) { box.setSelection(box.bytes().size(), box.bytes().size()); }

// Puts two formats side by side, the box's own bytes and plain text. Callers can give a text that
// differs from the bytes, so that the result of a paste tells which format was used.
void PutBytesOnClipboard(const QByteArray& bytes, const QString& text) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(EditBox::kBytesMimeType), bytes);
    data->setText(text);
    // The clipboard takes ownership of the data, so it is neither deleted here nor kept.
    QApplication::clipboard()->setMimeData(data);
}

// The result is empty both when the clipboard holds nothing and when it holds no bytes in the
// box's own format, such as text alone.
QByteArray ClipboardBytes() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(EditBox::kBytesMimeType)) : QByteArray();
}

// --- Bytes in, the same bytes out ---------------------------------------------------------------

struct ByteCase {
    const char* name;
    QByteArray bytes;
};

// Gives the size instead of the contents, which for the random case would be 4 MiB of output.
void PrintTo(const ByteCase& c, std::ostream* os) {
    *os << c.name << " (" << c.bytes.size() << " bytes)";
}

class EditBoxBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(EditBoxBytes, ReadsBackExactlyWhatWasSet) {
    EditBox box;
    // Over earlier, longer text, so that nothing of it may survive either.
    const QByteArray earlier = QByteArray(1000, 'x') + "\r\n";
    box.setBytes(earlier);
    box.setBytes(GetParam().bytes);
    const QByteArray back = box.bytes();
    // The size is checked first and fatally, so a lost tail or an added byte is reported as two
    // numbers. The contents go through EXPECT_TRUE, since EXPECT_EQ would print both arrays on a
    // failure.
    ASSERT_EQ(back.size(), GetParam().bytes.size());
    EXPECT_TRUE(back == GetParam().bytes);
    // Setting is one undo step, which brings the earlier text back.
    box.undo();
    EXPECT_TRUE(box.bytes() == earlier);
}

// MixedLineEnds also has \n\r, which is two line ends and not a CRLF the wrong way round.
// TruncatedUtf8 has two bytes of a three-byte sequence, and FF and FE occur nowhere in valid
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, EditBoxBytes,
    ::testing::Values(ByteCase{"Empty", {}}, ByteCase{"ZeroInside", Bytes("A\0B")},
                      ByteCase{"OnlyZero", Bytes("\0")}, ByteCase{"LoneCR", Bytes("\r")},
                      ByteCase{"LoneLF", Bytes("\n")}, ByteCase{"CRLF", Bytes("\r\n")},
                      ByteCase{"MixedLineEnds", Bytes("a\rb\nc\r\n\n\rd")},
                      ByteCase{"TruncatedUtf8", Bytes("\xE3\x81")},
                      ByteCase{"NotUtf8", Bytes("\xFF\xFE")},
                      ByteCase{"Japanese", Bytes("\xE5\xA4\x89\xE6\x8F\x9B")},
                      ByteCase{"AllByteValues", AllByteValues()},
                      ByteCase{"AllByteValuesBackwards",
                               [] {
                                   // In descending order the continuation bytes BF to 80 come
                                   // right after the lead bytes; in ascending order they stand
                                   // before them, so the two cases put different neighbours
                                   // together.
                                   QByteArray b = AllByteValues();
                                   std::reverse(b.begin(), b.end());
                                   return b;
                               }()},
                      ByteCase{"Random4MiB", RandomBytes(4 * 1024 * 1024)}),
    [](const ::testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.name); });

// --- Keys, in a dialog as the program shows it --------------------------------------------------

class EditBoxDialog : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        // The order of creation is also the tab order: first, second, button. The tests that move
        // the focus depend on it.
        first = new EditBox(&dialog);
        second = new EditBox(&dialog);
        button = new QPushButton(QStringLiteral("OK"), &dialog);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        dialog.show();
        // A widget gets the keyboard focus only in the active window, so setFocus() has to wait
        // for this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        first->setFocus();
        ASSERT_TRUE(first->hasFocus());
    }

    // Owns the layout, the boxes and the button through Qt's parent relation; the pointers below
    // own nothing and are valid as long as the dialog is.
    QDialog dialog;
    EditBox* first = nullptr;
    EditBox* second = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(EditBoxDialog, ReturnAndEnterTypeOneLineFeedAndLeaveOtherLineEndsAlone) {
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Qt reports the Enter key of the number pad as Key_Enter with the keypad modifier, so it is a
    // case apart from Return.
    for (const Press press :
         {Press{Qt::Key_Return, Qt::NoModifier}, Press{Qt::Key_Enter, Qt::KeypadModifier},
          Press{Qt::Key_Return, Qt::ShiftModifier}}) {
        SCOPED_TRACE(press.key);
        // Indented last line: a code editor would indent the new line too.
        first->setBytes(Bytes("a\r\nb\rc\n  d"));
        // Puts the caret after the d, so that the new line end is the last byte and any
        // indentation typed with it would show up behind it.
        CaretToEnd(*first);
        QTest::keyClick(first, press.key, press.modifiers);
        EXPECT_EQ(first->bytes(), Bytes("a\r\nb\rc\n  d\n"));
        EXPECT_TRUE(first->hasFocus());
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(EditBoxDialog, TabAndShiftTabMoveBetweenControlsWithoutTyping) {
    first->setBytes(Bytes("one"));
    second->setBytes(Bytes("two"));

    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_TRUE(button->hasFocus());
    // Shift+Tab can arrive as Key_Tab with Shift or as Key_Backtab; the two steps back use one
    // form each.
    QTest::keyClick(button, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(first->hasFocus());

    // A tab typed by any of the four key presses would show up in one of these texts.
    EXPECT_EQ(first->bytes(), Bytes("one"));
    EXPECT_EQ(second->bytes(), Bytes("two"));
}

TEST_F(EditBoxDialog, CtrlTabTypesATabAndKeepsFocus) {
    first->setBytes(Bytes("ab"));
    SelectRange(*first, 1, 1);
    // Plain Tab moves the focus, so Ctrl+Tab is the way to type a tab here; with the caret at 1 it
    // lands between the a and the b.
    QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(first->bytes(), Bytes("a\tb"));
    EXPECT_TRUE(first->hasFocus());
}

TEST_F(EditBoxDialog, EscapeReachesTheDialog) {
    first->setBytes(Bytes("keep"));
    // The key is sent to the box, and QDialog rejects itself on Escape only if the event travels
    // up to it. A box that accepted the key would leave the dialog open.
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(first->bytes(), Bytes("keep"));
}

TEST_F(EditBoxDialog, ScrollBarsComeAndGoWithTheText) {
    QScrollBar* across = first->horizontalScrollBar();
    QScrollBar* down = first->verticalScrollBar();
    first->setBytes(Bytes("short"));
    // Waits instead of checking at once, since the bars may be shown or hidden only when the event
    // loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !across->isVisible() && !down->isVisible(); }));

    // Long lines never wrap: the text is reached by scrolling across.
    first->setBytes(QByteArray(2000, 'w'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return across->isVisible() && !down->isVisible(); }));

    // 200 line feeds make 201 empty lines: too tall for the box but with no width, so only the
    // vertical bar is wanted.
    first->setBytes(QByteArray(200, '\n'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return down->isVisible() && !across->isVisible(); }));
}

TEST_F(EditBoxDialog, TypedTextCanBeUndone) {
    first->setBytes(Bytes("x"));
    CaretToEnd(*first);
    QTest::keyClicks(first, QStringLiteral("yz"));
    QTest::keyClick(first, Qt::Key_Return);
    // The Return belongs to the same step as the letters: three key presses, and the single Ctrl+Z
    // below takes back y, z and the line feed together.
    EXPECT_EQ(first->bytes(), Bytes("xyz\n"));
    // One word typed is one step; the step before it is the text as set.
    QTest::keyClick(first, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(first->bytes(), Bytes("x"));
}

// --- Clipboard ----------------------------------------------------------------------------------

class EditBoxClipboard : public ::testing::Test {
protected:
    // The clipboard is shared by the whole process, so what an earlier test left there would
    // otherwise enable the paste entry or be pasted.
    void SetUp() override { QApplication::clipboard()->clear(); }

    // Compares the whole label, including the access key in brackets. The action belongs to the
    // menu, so the caller has to keep the menu alive while using it.
    QAction* MenuEntry(QMenu& menu, const char* text) {
        for (QAction* action : menu.actions())
            if (action->text() == QString::fromUtf8(text)) return action;
        ADD_FAILURE() << "no menu entry " << text;
        return nullptr;
    }

    // Builds a new menu for every choice, so its entries match the box as it is at that moment. A
    // failed ASSERT leaves only this function; the calling test goes on to its own checks.
    void Choose(EditBox& box, const char* text) {
        std::unique_ptr<QMenu> menu = box.createEditMenu();
        QAction* action = MenuEntry(*menu, text);
        ASSERT_NE(action, nullptr);
        // Triggering a disabled action does nothing, which would otherwise show only later as a
        // wrong text.
        ASSERT_TRUE(action->isEnabled()) << text;
        action->trigger();
    }

    EditBox source;
    EditBox target;
};

TEST_F(EditBoxClipboard, CopyAndPasteThroughTheMenuKeepEveryByte) {
    source.setBytes(Awkward());
    Choose(source, "すべて選択(&A)");
    Choose(source, "コピー(&C)");
    EXPECT_EQ(source.bytes(), Awkward());

    target.setBytes(Bytes("<>"));
    // A caret between the two brackets: the paste must insert there and leave both in place.
    SelectRange(target, 1, 1);
    Choose(target, "貼り付け(&P)");
    EXPECT_TRUE(target.bytes() == "<" + Awkward() + ">");

    // Other programs get text; only the valid UTF-8 can come through there.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(Awkward()));
}

TEST_F(EditBoxClipboard, CutThroughTheMenuTakesTheSelectionAsOneUndoStep) {
    source.setBytes(Bytes("ab\0\xFF\r\ncd"));
    // Positions count bytes and the end is exclusive: 2 to 6 takes 00 FF 0D 0A and leaves "ab"
    // before it and "cd" after it.
    SelectRange(source, 2, 6);
    Choose(source, "切り取り(&T)");
    EXPECT_EQ(ClipboardBytes(), Bytes("\0\xFF\r\n"));
    EXPECT_EQ(source.bytes(), Bytes("abcd"));
    Choose(source, "元に戻す(&U)");
    EXPECT_EQ(source.bytes(), Bytes("ab\0\xFF\r\ncd"));
}

TEST_F(EditBoxClipboard, DeleteThroughTheMenuLeavesTheClipboardAlone) {
    PutBytesOnClipboard(Bytes("kept"), QStringLiteral("kept"));
    source.setBytes(Bytes("a\0b"));
    // Selects just the zero byte, which has to count as a position of its own like any other byte.
    SelectRange(source, 1, 2);
    Choose(source, "削除(&D)");
    EXPECT_EQ(source.bytes(), Bytes("ab"));
    EXPECT_EQ(ClipboardBytes(), Bytes("kept"));
}

struct ClipboardKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Unscoped, so that the table and the switch can write ClipboardKey::Copy without a name for
    // the enumeration.
    enum { Copy, Cut, Paste } command;
};

void PrintTo(const ClipboardKey& k, std::ostream* os) { *os << k.name; }

class EditBoxClipboardKeys : public EditBoxClipboard,
                             public ::testing::WithParamInterface<ClipboardKey> {};

TEST_P(EditBoxClipboardKeys, KeepEveryByte) {
    const ClipboardKey& press = GetParam();
    // Five bytes with a zero, a truncated UTF-8 sequence and a lone CR, none of which may be
    // changed or dropped on the way. Between the brackets they take positions 1 to 6.
    const QByteArray payload = Bytes("x\0\xE3\x81\r");
    switch (press.command) {
        case ClipboardKey::Copy:
        case ClipboardKey::Cut:
            source.setBytes("[" + payload + "]");
            SelectRange(source, 1, 1 + payload.size());
            QTest::keyClick(&source, press.key, press.modifiers);
            EXPECT_EQ(ClipboardBytes(), payload);
            EXPECT_EQ(source.bytes(),
                      press.command == ClipboardKey::Cut ? Bytes("[]") : "[" + payload + "]");
            break;
        case ClipboardKey::Paste:
            // The text differs from the payload, so a paste that took the text instead of the
            // bytes would leave "[lossy]".
            PutBytesOnClipboard(payload, QStringLiteral("lossy"));
            target.setBytes(Bytes("[old]"));
            // Selects "old", which the paste has to replace, not push aside.
            SelectRange(target, 1, 4);
            QTest::keyClick(&target, press.key, press.modifiers);
            EXPECT_EQ(target.bytes(), "[" + payload + "]");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditBoxClipboardKeys,
    ::testing::Values(
        ClipboardKey{"CtrlC", Qt::Key_C, Qt::ControlModifier, ClipboardKey::Copy},
        ClipboardKey{"CtrlInsert", Qt::Key_Insert, Qt::ControlModifier, ClipboardKey::Copy},
        ClipboardKey{"CtrlX", Qt::Key_X, Qt::ControlModifier, ClipboardKey::Cut},
        ClipboardKey{"ShiftDelete", Qt::Key_Delete, Qt::ShiftModifier, ClipboardKey::Cut},
        ClipboardKey{"CtrlV", Qt::Key_V, Qt::ControlModifier, ClipboardKey::Paste},
        ClipboardKey{"ShiftInsert", Qt::Key_Insert, Qt::ShiftModifier, ClipboardKey::Paste}),
    [](const ::testing::TestParamInfo<ClipboardKey>& info) {
        return std::string(info.param.name);
    });

TEST_F(EditBoxClipboard, TextFromOtherProgramsIsPastedAsUtf8WithItsLineEnds) {
    // Only text is set here, without the box's own format, so the paste has to encode it itself: あ
    // becomes E3 81 82, and both the CRLF and the lone CR stay as they are.
    QApplication::clipboard()->setText(QString::fromUtf8("\xE3\x81\x82\r\nb\rc"));
    target.paste();
    EXPECT_EQ(target.bytes(), Bytes("\xE3\x81\x82\r\nb\rc"));
}

TEST_F(EditBoxClipboard, OwnBytesWinOverTheTextBesideThem) {
    // The two formats disagree, and the bytes could not have been recovered from a text: FF is not
    // valid UTF-8.
    PutBytesOnClipboard(Bytes("\xFF\0"), QStringLiteral("other"));
    target.paste();
    EXPECT_EQ(target.bytes(), Bytes("\xFF\0"));
}

// --- Context menu -------------------------------------------------------------------------------

std::vector<std::string> EnabledEntries(EditBox& box) {
    std::vector<std::string> names;
    std::unique_ptr<QMenu> menu = box.createEditMenu();
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            names.push_back(action->text().toStdString());
    return names;
}

TEST_F(EditBoxClipboard, MenuHasTheJapaneseEntriesInOrder) {
    std::unique_ptr<QMenu> menu = source.createEditMenu();
    std::vector<std::string> entries;
    // A separator has no label to compare, so a dash stands for it and its place in the order is
    // checked as well.
    for (const QAction* action : menu->actions())
        entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"元に戻す(&U)", "-", "切り取り(&T)", "コピー(&C)",
                                        "貼り付け(&P)", "削除(&D)", "-", "すべて選択(&A)"}));
}

TEST_F(EditBoxClipboard, MenuEnablesWhatTheBoxCanDo) {
    using Names = std::vector<std::string>;
    // An empty box with no history and, after SetUp, an empty clipboard offers nothing at all.
    EXPECT_EQ(EnabledEntries(source), Names{});

    // Setting the text is a step that can be undone.
    source.setBytes(Bytes("abc"));
    EXPECT_EQ(EnabledEntries(source), (Names{"元に戻す(&U)", "すべて選択(&A)"}));
    source.undo();
    // Undo empties the box again, so there is nothing to select and no earlier step either. The
    // step that could be redone has no entry in this menu.
    EXPECT_EQ(EnabledEntries(source), Names{});
    source.redo();
    EXPECT_EQ(EnabledEntries(source), (Names{"元に戻す(&U)", "すべて選択(&A)"}));

    QApplication::clipboard()->setText(QStringLiteral("z"));
    EXPECT_EQ(EnabledEntries(source), (Names{"元に戻す(&U)", "貼り付け(&P)", "すべて選択(&A)"}));

    // A selection is what cut, copy and delete need; the other entries stay as they were.
    SelectRange(source, 0, 1);
    EXPECT_EQ(EnabledEntries(source), (Names{"元に戻す(&U)", "切り取り(&T)", "コピー(&C)",
                                             "貼り付け(&P)", "削除(&D)", "すべて選択(&A)"}));

    // The paste replaces the selected "a" with "z" and leaves no selection, so cut, copy and
    // delete go off again.
    source.paste();
    EXPECT_EQ(EnabledEntries(source), (Names{"元に戻す(&U)", "貼り付け(&P)", "すべて選択(&A)"}));

    SelectRange(source, 0, 1);
    // Text is still selected, there is a step to undo and the clipboard holds text, yet only the
    // two entries that change nothing remain.
    source.setReadOnly(true);
    EXPECT_EQ(EnabledEntries(source), (Names{"コピー(&C)", "すべて選択(&A)"}));
}

// --- Display ------------------------------------------------------------------------------------

TEST(EditBoxDisplay, BytesThatAreNotTextAreDrawnVisibly) {
    EditBox box;
    box.resize(200, 60);
    box.setBytes({});
    // The picture of the empty box is the reference: a byte drawn as nothing, or as blank space,
    // would give the same image.
    const QImage empty = box.grab().toImage();
    for (const QByteArray& bytes :
         {Bytes("\0"), Bytes("\x01"), Bytes("\x7F"), Bytes("\xE3"), Bytes("\xFF")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        box.setBytes(bytes);
        EXPECT_NE(box.grab().toImage(), empty);
    }
}

TEST(EditBoxDisplay, BoxFontIsTheFontTheTextIsDrawnIn) {
    EditBox box;
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    font.setBold(true);
    box.setBoxFont(font);
    // QFont::family() returns the name that was asked for, so this holds even where the font is
    // not installed.
    EXPECT_EQ(box.boxFont().family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(box.boxFont().pointSize(), 9);
    EXPECT_EQ(box.boxFont().weight(), QFont::Bold);
}

// --- Dialog font --------------------------------------------------------------------------------

struct FaceCase {
    const char* requested;
    const char* expected;  // the IPA family it should come out as
};

void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.requested; }

class DialogFont : public ::testing::TestWithParam<FaceCase> {};

TEST_P(DialogFont, WindowsFacesBecomeTheIpaFontOfTheSameDesign) {
    QString expected = QString::fromUtf8(GetParam().expected);
    // The mincho fonts are optional; without them a mincho request falls back to the gothic.
    if (!QFontDatabase::hasFamily(expected))
        expected = expected.contains(QLatin1String("PMincho")) ? QStringLiteral("IPAPGothic")
                                                               : QStringLiteral("IPAGothic");

    const QFont font = platform::ResolveDialogFont(QString::fromUtf8(GetParam().requested), 9);
    // QFontInfo describes the font Qt really found, while the QFont itself would only repeat the
    // request.
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), expected);
    EXPECT_EQ(info.pointSize(), 9);
    const QFontMetrics metrics(font);
    // One character each of hiragana and katakana, two kanji and a Latin letter; a font lacking
    // one of them would have it drawn from another font or as a box.
    for (const char32_t c : {U'あ', U'ア', U'変', U'換', U'A'})
        EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
}

// The same face is asked for by its Japanese name in full-width letters, by its Latin name and in
// lower case, and IPA fonts also by names spelled differently from the installed family.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogFont,
    ::testing::Values(FaceCase{"ＭＳ Ｐゴシック", "IPAPGothic"},
                      FaceCase{"MS PGothic", "IPAPGothic"}, FaceCase{"ms pgothic", "IPAPGothic"},
                      FaceCase{"MS UI Gothic", "IPAPGothic"},
                      FaceCase{"ＭＳ ゴシック", "IPAGothic"}, FaceCase{"MS Gothic", "IPAGothic"},
                      FaceCase{"IPA P Gothic", "IPAPGothic"},
                      FaceCase{"IPAPゴシック", "IPAPGothic"}, FaceCase{"ＭＳ Ｐ明朝", "IPAPMincho"},
                      FaceCase{"ＭＳ 明朝", "IPAMincho"}));

TEST(DialogFontFallback, UnknownFacesStillGetJapaneseGlyphs) {
    // No name at all, a name that no font has, and one that is not in the table above: each must
    // still end in a font that can show Japanese.
    for (const char* face : {"", "No Such Face 12345", "System"}) {
        SCOPED_TRACE(face);
        const QFont font = platform::ResolveDialogFont(QString::fromUtf8(face), 12);
        EXPECT_EQ(QFontInfo(font).pointSize(), 12);
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'あ'));
        // Asks beyond the single glyph that the family found is one Qt lists as supporting
        // Japanese.
        EXPECT_TRUE(
            QFontDatabase::families(QFontDatabase::Japanese).contains(QFontInfo(font).family()));
    }
}

TEST(DialogFontFallback, NoSizeKeepsTheDefaultSize) {
    // QFont refuses a point size of zero, so 0 cannot be passed on as it is; the result has to
    // have the size of the application's font.
    const QFont font = platform::ResolveDialogFont(QStringLiteral("MS PGothic"), 0);
    EXPECT_EQ(font.pointSize(), QApplication::font().pointSize());
}

}  // namespace
