// The converter window's boxes in each code page, through the boxes, the keys, the buttons and
// the system menu: what they show, what typing and pasting put in, and that no byte ever changes
// with the code page.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/ConverterDlg.h"
#include "dialogs/tests/ConverterHarness.h"
#include "platform/Testing.h"
#include "resources/resource.h"

using namespace std::string_literals;
using namespace std::string_view_literals;
namespace pt = platform::testing;
using converter_testing::Box;
using converter_testing::SetBox;

namespace {

// Drives a live converter window whose code page is picked from the system menu, then compares the
// raw bytes in its two boxes. A test builds a dialog and gives RunModal a body that works on it
// while it is open. Table rows share one window, so a row chooses its page and refills the upper
// box before it acts. The percent conversions work on bytes alone; the code page matters to what
// is shown, typed, pasted or copied as text.
CWinApp g_app;

// Neither 82 nor A0 can start a UTF-8 character, so each byte gives its own U+FFFD when copied as
// text.
constexpr std::string_view kTwoMarks = "\uFFFD\uFFFD";

void RunModal(CConverterDlg& dlg, const std::function<void(CConverterDlg&)>& body) {
    converter_testing::RunModal(g_app, dlg, body);
}

void Choose(CDialog& d, UINT page) {
    ASSERT_TRUE(pt::ChooseSystemMenuEntry(d, page)) << std::hex << page;
}

const char* NameOf(UINT page) {
    switch (page) {
        case SC_CODEPAGE_SHIFT_JIS:
            return "Shift_JIS";
        case SC_CODEPAGE_EUC_JP:
            return "EUC-JP";
        default:
            return "UTF-8";
    }
}

// The text/plain a copy of the whole box gives other programs.
std::string CopyOfBox(CDialog& d, int nID) {
    // Keys go to the focused control, and Ctrl+A makes the copy cover the whole box. The focus,
    // the selection and the clipboard stay changed afterwards.
    d.GetDlgItem(nID)->SetFocus();
    pt::PressKey(pt::Key::A, pt::Ctrl);
    pt::PressKey(pt::Key::C, pt::Ctrl);
    return pt::ClipboardText();
}

// A row is checked both ways, so encoded must be in the encoder's own form: an upper-case escape
// for each byte, even for a letter, as in %41 rather than A.
struct DecodeCase {
    const char* name;
    UINT page;
    std::string_view encoded;  // typed into the lower box, then decoded
    std::string_view bytes;    // the upper box then
    std::string_view shown;    // what a screen reader reads of the upper box: a mark by its label
    std::string_view copied;   // its copy as text for other programs
};

// 82 A0 is one character in Shift_JIS but two stray bytes in UTF-8, hence the labels x82 and xA0.
// In the last row 0A cannot be a trail byte, so 82 becomes a mark alone and the line feed and A
// stay as they are.
const DecodeCase kDecodes[] = {
    {"Shift_JIS あ", SC_CODEPAGE_SHIFT_JIS, "%82%A0", "\x82\xA0", "あ", "あ"},
    {"the same bytes in UTF-8 are two marks", SC_CODEPAGE_UTF8, "%82%A0", "\x82\xA0", "x82xA0",
     kTwoMarks},
    {"EUC-JP あ", SC_CODEPAGE_EUC_JP, "%A4%A2", "\xA4\xA2", "あ", "あ"},
    {"Shift_JIS half-width ｱ", SC_CODEPAGE_SHIFT_JIS, "%B1", "\xB1", "ｱ", "ｱ"},
    {"Shift_JIS ①", SC_CODEPAGE_SHIFT_JIS, "%87%40", "\x87\x40", "①", "①"},
    {"EUC-JP JIS X 0212 丂", SC_CODEPAGE_EUC_JP, "%8F%B0%A1", "\x8F\xB0\xA1", "丂", "丂"},
    {"Shift_JIS lone lead byte is a mark", SC_CODEPAGE_SHIFT_JIS, "%82", "\x82", "x82", "\uFFFD"},
    {"Shift_JIS lead byte with a bad trail", SC_CODEPAGE_SHIFT_JIS, "%82%0A%41", "\x82\nA",
     "x82\nA", "\uFFFD\nA"},
};

TEST(ConverterCodePage, DecodedBytesShowInTheCodePageAndEncodeBackUnchanged) {
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        for (const DecodeCase& c : kDecodes) {
            Choose(d, c.page);
            SetBox(d, IDC_PLAIN, "");
            SetBox(d, IDC_ENCODED, c.encoded);
            pt::Click(*d.GetDlgItem(IDCANCEL));
            EXPECT_EQ(Box(d, IDC_PLAIN), c.bytes) << c.name;
            EXPECT_EQ(pt::ShownText(*d.GetDlgItem(IDC_PLAIN)), c.shown) << c.name;
            EXPECT_EQ(CopyOfBox(d, IDC_PLAIN), c.copied) << c.name;

            // The lower box must be empty here, or the expected escapes would already be in it and
            // the encoding would prove nothing.
            SetBox(d, IDC_ENCODED, "");
            pt::Click(*d.GetDlgItem(IDOK));
            EXPECT_EQ(Box(d, IDC_ENCODED), c.encoded) << c.name << ": every byte survives";
        }
    });
}

struct TypeCase {
    const char* name;
    UINT page;
    const char* typed;         // after an "a" typed into the empty upper box
    bool paste;                // pasted from another program's text rather than typed
    std::string_view encoded;  // the upper box encoded: "%61" alone when refused
};

// The same あ becomes 82 A0, A4 A2 or E3 81 82 by page. A paste is all or nothing: あ😀 in Shift_JIS
// loses the あ as well, so only %61 remains.
const TypeCase kTyping[] = {
    {"あ typed in Shift_JIS", SC_CODEPAGE_SHIFT_JIS, "あ", false, "%61%82%A0"},
    {"あ typed in EUC-JP", SC_CODEPAGE_EUC_JP, "あ", false, "%61%A4%A2"},
    {"あ typed in UTF-8", SC_CODEPAGE_UTF8, "あ", false, "%61%E3%81%82"},
    {"ｱ typed in Shift_JIS", SC_CODEPAGE_SHIFT_JIS, "ｱ", false, "%61%B1"},
    {"① typed in Shift_JIS", SC_CODEPAGE_SHIFT_JIS, "①", false, "%61%87%40"},
    {"あ pasted in Shift_JIS", SC_CODEPAGE_SHIFT_JIS, "あい", true, "%61%82%A0%82%A2"},
    {"😀 typed in Shift_JIS is refused", SC_CODEPAGE_SHIFT_JIS, "😀", false, "%61"},
    {"😀 pasted in Shift_JIS is refused whole", SC_CODEPAGE_SHIFT_JIS, "あ😀", true, "%61"},
    {"① pasted in EUC-JP, which lacks it, is refused", SC_CODEPAGE_EUC_JP, "①", true, "%61"},
    {"😀 typed in UTF-8 is taken", SC_CODEPAGE_UTF8, "😀", false, "%61%F0%9F%98%80"},
};

TEST(ConverterCodePage, TypedAndPastedTextBecomesBytesOfTheCodePageOrIsRefused) {
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        for (const TypeCase& c : kTyping) {
            Choose(d, c.page);
            SetBox(d, IDC_PLAIN, "");
            d.GetDlgItem(IDC_PLAIN)->SetFocus();
            // The a keeps the box from being empty when the next text is refused. Encoding an
            // empty box returns early, which would leave the last row's result in the lower box.
            pt::TypeText("a");
            if (c.paste) {
                pt::SetClipboardText(c.typed);
                pt::PressKey(pt::Key::V, pt::Ctrl);
            } else {
                pt::TypeText(c.typed);
            }
            pt::Click(*d.GetDlgItem(IDOK));
            EXPECT_EQ(Box(d, IDC_ENCODED), c.encoded) << c.name;
        }
    });
}

TEST(ConverterCodePage, BoxToBoxCopyKeepsBytesThatAreNoTextOfTheCodePage) {
    const std::string bytes = "\x82\xA0\x82\xFF\x80"s;  // あ, a lone lead byte, two strays
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        Choose(d, SC_CODEPAGE_SHIFT_JIS);
        SetBox(d, IDC_PLAIN, bytes);
        EXPECT_EQ(CopyOfBox(d, IDC_PLAIN), "あ\uFFFD\uFFFD\uFFFD") << "as text for others";
        // The text form holds three equal marks and no longer tells 82, FF and 80 apart, so the
        // paste can match only if the copy also carried the raw bytes.
        d.GetDlgItem(IDC_ENCODED)->SetFocus();
        pt::PressKey(pt::Key::V, pt::Ctrl);
        EXPECT_EQ(Box(d, IDC_ENCODED), bytes) << "our own copy goes in byte for byte";
    });
}

TEST(ConverterCodePage, ChoosingACodePageSwitchesBothBoxesAndChangesNoByte) {
    std::string upper = "あ\x82\xA0\x8F\xB0\xA1 ok\r\n";
    // With all 256 values in the box, zero and a bare CR included, any conversion on a switch
    // would show as a changed byte.
    for (int b = 0; b < 256; ++b) upper += static_cast<char>(b);
    // The s suffix keeps the length; as a plain literal the text would stop at the zero byte.
    const std::string lower = "%82%A0 and \xA4\xA2 and \xFF\x00 typed"s;
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        SetBox(d, IDC_PLAIN, upper);
        SetBox(d, IDC_ENCODED, lower);
        for (UINT page :
             {SC_CODEPAGE_SHIFT_JIS, SC_CODEPAGE_EUC_JP, SC_CODEPAGE_SHIFT_JIS, SC_CODEPAGE_UTF8}) {
            Choose(d, page);
            EXPECT_EQ(pt::CodePageName(*d.GetDlgItem(IDC_PLAIN)), NameOf(page));
            EXPECT_EQ(pt::CodePageName(*d.GetDlgItem(IDC_ENCODED)), NameOf(page));
            EXPECT_EQ(Box(d, IDC_PLAIN), upper) << NameOf(page);
            EXPECT_EQ(Box(d, IDC_ENCODED), lower) << NameOf(page);

            // The check mark moves with the choice, and stays in its place in the menu.
            const auto entries = pt::SystemMenuEntries(d);
            ASSERT_EQ(entries.size(), 5u);
            EXPECT_EQ(entries[1].nID, SC_CLOSE);
            EXPECT_EQ(entries[4].nID, IDM_ABOUTBOX);
            for (const pt::MenuEntry& e : entries[2].popup)
                EXPECT_EQ(e.checked, e.nID == page) << NameOf(page) << ": " << e.text.View();
        }
        // The list of pages ends with UTF-8, where the three bytes E3 81 82 at the start read as
        // one あ.
        EXPECT_EQ(pt::ShownText(*d.GetDlgItem(IDC_PLAIN)).substr(0, 3), "あ");
    });
}

// Caret positions count bytes, so one step right gives 2 for 82 A0 and 3 for 8F B0 A1.
struct CaretCase {
    const char* name;
    UINT page;
    std::string_view bytes;
    long afterRight;                  // the caret after one Right from the start
    std::string_view afterBackspace;  // the box after Backspace there
};

// The b stands in a literal of its own because a hex escape takes every hex digit that follows:
// \xA1b would be one escape.
const CaretCase kCarets[] = {
    {"Shift_JIS double-byte character", SC_CODEPAGE_SHIFT_JIS, "\x82\xA0\x82\xA2", 2, "\x82\xA2"},
    {"EUC-JP three-byte character", SC_CODEPAGE_EUC_JP,
     "\x8F\xB0\xA1"
     "b",
     3, "b"},
    {"the same bytes in UTF-8 are marks of one byte", SC_CODEPAGE_UTF8, "\x82\xA0\x82\xA2", 1,
     "\xA0\x82\xA2"},
    {"Shift_JIS lone lead byte is one mark", SC_CODEPAGE_SHIFT_JIS, "\x82\n", 1, "\n"},
};

TEST(ConverterCodePage, CaretAndBackspaceStepOverACharacterAsOne) {
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        for (const CaretCase& c : kCarets) {
            Choose(d, c.page);
            SetBox(d, IDC_PLAIN, c.bytes);
            CWnd& box = *d.GetDlgItem(IDC_PLAIN);
            box.SetFocus();
            ASSERT_EQ(pt::CaretPosition(box), 0) << c.name;
            pt::PressKey(pt::Key::Right);
            EXPECT_EQ(pt::CaretPosition(box), c.afterRight) << c.name;
            pt::PressKey(pt::Key::Backspace);
            EXPECT_EQ(Box(d, IDC_PLAIN), c.afterBackspace) << c.name;
            EXPECT_EQ(pt::CaretPosition(box), 0) << c.name;
        }
    });
}

}  // namespace
