// 自動判定 in the converter window, through the buttons, the keys and the system menu: decoded
// bytes and pasted bytes of our own choose the code page, typing never does, a code page chosen
// by hand ends it, and no byte ever changes with it.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "dialogs/ConverterDlg.h"
#include "dialogs/tests/ConverterHarness.h"
#include "platform/Testing.h"
#include "resources/resource.h"

using namespace std::string_view_literals;
namespace pt = platform::testing;
using converter_testing::Box;
using converter_testing::SetBox;

namespace {

CWinApp g_app;

void RunModal(CConverterDlg& dlg, const std::function<void(CConverterDlg&)>& body) {
    converter_testing::RunModal(g_app, dlg, body);
}

void Choose(CDialog& d, UINT nID) {
    ASSERT_TRUE(pt::ChooseSystemMenuEntry(d, nID)) << std::hex << nID;
}

// The two marks of the code page pop-up: whether 自動判定 is checked, and the code page checked.
struct Marks {
    bool detecting = false;
    std::string page;
    bool operator==(const Marks&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Marks& m) {
    return out << (m.detecting ? "自動判定 + " : "") << m.page;
}

Marks MarksOf(CDialog& d) {
    Marks marks;
    int pagesChecked = 0;
    for (const pt::MenuEntry& entry : pt::SystemMenuEntries(d)) {
        for (const pt::MenuEntry& e : entry.popup) {
            if (!e.checked) continue;
            if (e.nID == SC_CODEPAGE_AUTO) {
                marks.detecting = true;
            } else {
                marks.page = std::string(e.text.View().substr(0, e.text.View().find('(')));
                ++pagesChecked;
            }
        }
    }
    EXPECT_EQ(pagesChecked, 1) << "one code page is in force";
    return marks;
}

// Both boxes draw in one code page, and it is the one checked.
void ExpectInForce(CDialog& d, const Marks& want, const std::string& context) {
    EXPECT_EQ(MarksOf(d), want) << context;
    EXPECT_EQ(pt::CodePageName(*d.GetDlgItem(IDC_PLAIN)), want.page) << context;
    EXPECT_EQ(pt::CodePageName(*d.GetDlgItem(IDC_ENCODED)), want.page) << context;
}

// Decodes form with the decode button; the upper box then.
void Decode(CDialog& d, std::string_view form) {
    SetBox(d, IDC_PLAIN, "");
    SetBox(d, IDC_ENCODED, form);
    pt::Click(*d.GetDlgItem(IDCANCEL));
}

// Encodes the upper box with the encode button; the lower box then.
std::string Encode(CDialog& d) {
    SetBox(d, IDC_ENCODED, "");
    pt::Click(*d.GetDlgItem(IDOK));
    return Box(d, IDC_ENCODED);
}

constexpr std::string_view kKonnichiwaShiftJis = "%82%B1%82%F1%82%C9%82%BF%82%CD";
constexpr std::string_view kKonnichiwaEucJp = "%A4%B3%A4%F3%A4%CB%A4%C1%A4%CF";
constexpr std::string_view kKonnichiwaUtf8 = "%E3%81%93%E3%82%93%E3%81%AB%E3%81%A1%E3%81%AF";

struct DecodeCase {
    const char* name;
    std::string_view form;
    const char* page;        // in force after the decode
    std::string_view shown;  // what the upper box shows
};

// One after another: each starts from the code page the one before left in force.
const DecodeCase kDecodes[] = {
    {"こんにちは in Shift_JIS", kKonnichiwaShiftJis, "Shift_JIS", "こんにちは"},
    {"こんにちは in EUC-JP", kKonnichiwaEucJp, "EUC-JP", "こんにちは"},
    {"こんにちは in UTF-8", kKonnichiwaUtf8, "UTF-8", "こんにちは"},
    {"ASCII keeps UTF-8", "%41%42%43", "UTF-8", "ABC"},
    {"東京都 in Shift_JIS", "%93%8C%8B%9E%93%73", "Shift_JIS", "東京都"},
    {"ASCII keeps Shift_JIS", "%54%6F%6B%79%6F", "Shift_JIS", "Tokyo"},
    {"あい in EUC-JP is too short to tell: Shift_JIS stays", "%A4%A2%A4%A4", "Shift_JIS", "､｢､､"},
    {"a sentence in EUC-JP",
     "%CB%DC%C6%FC%A4%CE%B2%F1%B5%C4%A4%CF%B8%E1%B8%E5%BB%B0%BB%FE%A4%AB%A4%E9%A4%C7%A4%B9%A1%A3",
     "EUC-JP", "本日の会議は午後三時からです。"},
};

TEST(ConverterAutoDetect, DecodedBytesChooseTheCodePageAndEncodeBackUnchanged) {
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        // The tests run in a locale that is not Japanese: 自動判定 starts off, as UTF-8 does.
        ExpectInForce(d, {false, "UTF-8"}, "at the start");
        Choose(d, SC_CODEPAGE_AUTO);
        ExpectInForce(d, {true, "UTF-8"}, "自動判定 chosen, nothing decoded yet");
        for (const DecodeCase& c : kDecodes) {
            Decode(d, c.form);
            ExpectInForce(d, {true, c.page}, c.name);
            EXPECT_EQ(pt::ShownText(*d.GetDlgItem(IDC_PLAIN)), c.shown) << c.name;
            // The decoded bytes are the form's, whatever they are drawn in.
            EXPECT_EQ(Encode(d), c.form) << c.name;
            ExpectInForce(d, {true, c.page}, std::string(c.name) + ", encoded back");
        }
    });
}

TEST(ConverterAutoDetect, NoByteChangesWhateverCodePageTheBytesChoose) {
    // Random bytes, and Japanese text with a few random bytes in it, decoded one after another:
    // whichever code page each chooses, the box holds them exactly and they encode back.
    std::mt19937 random(11);  // the same bytes on every run
    const std::string_view texts[] = {"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD",
                                      "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF", "こんにちは"};
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        Choose(d, SC_CODEPAGE_AUTO);
        for (int run = 0; run < 30; ++run) {
            std::string bytes(texts[run % 3]);
            for (int i = 0; i < run % 7; ++i)
                bytes.insert(random() % (bytes.size() + 1), 1, static_cast<char>(random() & 0xFF));
            if (run % 5 == 4) {
                bytes.resize(1 + random() % 64);
                for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
            }
            std::string form;
            for (const char b : bytes) {
                static constexpr char kDigits[] = "0123456789ABCDEF";
                const auto v = static_cast<unsigned char>(b);
                form += {'%', kDigits[v >> 4], kDigits[v & 15]};
            }
            Decode(d, form);
            EXPECT_EQ(Box(d, IDC_PLAIN), bytes) << "run " << run;
            EXPECT_EQ(Encode(d), form) << "run " << run;
            EXPECT_TRUE(MarksOf(d).detecting) << "run " << run;
        }
    });
}

TEST(ConverterAutoDetect, TypingAndOthersTextWriteThePageInForceAndNeverChangeIt) {
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        Choose(d, SC_CODEPAGE_AUTO);
        Decode(d, kKonnichiwaEucJp);
        ExpectInForce(d, {true, "EUC-JP"}, "decoded");
        d.GetDlgItem(IDC_PLAIN)->SetFocus();
        pt::PressKey(pt::Key::End, pt::Ctrl);
        pt::TypeText("あ");
        ExpectInForce(d, {true, "EUC-JP"}, "typed");
        // Text from another program goes through the code page in force too.
        pt::SetClipboardText("東京");
        pt::PressKey(pt::Key::V, pt::Ctrl);
        ExpectInForce(d, {true, "EUC-JP"}, "another program's text pasted");
        EXPECT_EQ(Encode(d), std::string(kKonnichiwaEucJp) + "%A4%A2%C5%EC%B5%FE");
        ExpectInForce(d, {true, "EUC-JP"}, "encoded");
    });
}

TEST(ConverterAutoDetect, OurOwnBytesPastedChooseTheCodePage) {
    // 東京都です in Shift_JIS, and in EUC-JP a line of it many times over, so that the box's text
    // is far longer than the sample and the pasted bytes lie in a block of their own.
    const std::string shiftJis = "\x93\x8C\x8B\x9E\x93\x73\x82\xC5\x82\xB7";
    std::string eucJp;
    while (eucJp.size() < 200 * 1024) eucJp += "\xC5\xEC\xB5\xFE\xC5\xD4\xA4\xC7\xA4\xB9\n";
    struct Case {
        const char* name;
        const std::string& pasted;
        std::string before;  // in the upper box, set while 自動判定 is off
        const char* page;
    };
    const Case cases[] = {
        {"a few Shift_JIS bytes after a typed A", shiftJis, "", "Shift_JIS"},
        {"a long EUC-JP text after long ASCII lines", eucJp,
         [] {
             std::string lines;
             while (lines.size() < 300 * 1024) lines += "an ASCII line\n";
             return lines;
         }(),
         "EUC-JP"},
    };
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        for (const Case& c : cases) {
            Choose(d, SC_CODEPAGE_UTF8);
            // Copied from the lower box as our own bytes, and the upper box filled, while off.
            SetBox(d, IDC_ENCODED, c.pasted);
            SetBox(d, IDC_PLAIN, c.before);
            ExpectInForce(d, {false, "UTF-8"}, std::string(c.name) + ": set while off");
            d.GetDlgItem(IDC_ENCODED)->SetFocus();
            pt::PressKey(pt::Key::A, pt::Ctrl);
            pt::PressKey(pt::Key::C, pt::Ctrl);

            Choose(d, SC_CODEPAGE_AUTO);
            d.GetDlgItem(IDC_PLAIN)->SetFocus();
            pt::PressKey(pt::Key::End, pt::Ctrl);
            pt::TypeText("A");
            ExpectInForce(d, {true, "UTF-8"}, std::string(c.name) + ": typed");
            pt::PressKey(pt::Key::V, pt::Ctrl);
            ExpectInForce(d, {true, c.page}, std::string(c.name) + ": our bytes pasted");
            EXPECT_EQ(Box(d, IDC_PLAIN), c.before + "A" + c.pasted) << c.name << ": byte for byte";
            if (c.before.empty()) {
                EXPECT_EQ(pt::ShownText(*d.GetDlgItem(IDC_PLAIN)), "A東京都です");
            }
        }
    });
}

TEST(ConverterAutoDetect, ACodePageChosenByHandEndsDetectingAndKeepsThePage) {
    CConverterDlg dlg;
    RunModal(dlg, [&](CConverterDlg& d) {
        Choose(d, SC_CODEPAGE_AUTO);
        Decode(d, kKonnichiwaShiftJis);
        ExpectInForce(d, {true, "Shift_JIS"}, "detected");

        // The page in force chosen again by hand: 自動判定 goes off, the page stays.
        Choose(d, SC_CODEPAGE_SHIFT_JIS);
        ExpectInForce(d, {false, "Shift_JIS"}, "chosen by hand");
        Decode(d, kKonnichiwaUtf8);
        ExpectInForce(d, {false, "Shift_JIS"}, "UTF-8 decoded while off");
        EXPECT_EQ(Encode(d), kKonnichiwaUtf8) << "drawn in Shift_JIS, the bytes are the same";

        // Chosen again, it waits for the next bytes to come in.
        Choose(d, SC_CODEPAGE_AUTO);
        ExpectInForce(d, {true, "Shift_JIS"}, "on again");
        Choose(d, SC_CODEPAGE_AUTO);
        ExpectInForce(d, {true, "Shift_JIS"}, "chosen twice: still on");
        Decode(d, kKonnichiwaUtf8);
        ExpectInForce(d, {true, "UTF-8"}, "decoded while on again");

        Choose(d, SC_CODEPAGE_EUC_JP);
        ExpectInForce(d, {false, "EUC-JP"}, "another page chosen by hand");
    });
}

}  // namespace
