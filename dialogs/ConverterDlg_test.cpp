// The converter window through the platform's real message path: buttons, keys, closing, the icon,
// the system menu and the About box.
#include "dialogs/ConverterDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "dialogs/tests/ConverterHarness.h"
#include "platform/Testing.h"
#include "resources/resource.h"

using namespace std::string_view_literals;
namespace pt = platform::testing;
using converter_testing::Box;
using converter_testing::SetBox;

namespace {

// Sends the converter window clicks, keys, messages and paints, and checks its boxes, its modal
// result, its icon and its menus. A test builds a CTestConverterDlg and hands RunModal a body that
// works on the open window; what the body stores can be checked after the run. The result tells
// whether something in the body closed the window: IDOK after a close, -2 when it was left open.
// This object must exist before a dialog is built, because the dialog's constructor loads the icon
// through it.
CWinApp g_app;  // the icon is loaded through the application object

// Test access to what the window keeps to itself.
class CTestConverterDlg : public CConverterDlg {
public:
    using CConverterDlg::m_hIcon;
};

INT_PTR RunModal(CTestConverterDlg& dlg, const std::function<void(CTestConverterDlg&)>& body) {
    return converter_testing::RunModal(g_app, dlg, body);
}

// An entry pairs a way to encode with a way to decode, so one table of conversions can be run
// through each pair.
struct Command {
    const char* name;
    std::function<void(CTestConverterDlg&)> encode;
    std::function<void(CTestConverterDlg&)> decode;
};

// Escape arrives as IDCANCEL, which the dialog's message map sends to OnDecode, so it decodes from
// a button and from a box alike and closes nothing. The last entry encodes by a click because
// Return inside a box only adds a line.
const Command kCommands[] = {
    {"buttons clicked", [](CTestConverterDlg& d) { pt::Click(*d.GetDlgItem(IDOK)); },
     [](CTestConverterDlg& d) { pt::Click(*d.GetDlgItem(IDCANCEL)); }},
    {"Return and Escape on a button",
     [](CTestConverterDlg& d) {
         d.GetDlgItem(IDOK)->SetFocus();
         pt::PressKey(pt::Key::Return);
     },
     [](CTestConverterDlg& d) {
         d.GetDlgItem(IDOK)->SetFocus();
         pt::PressKey(pt::Key::Escape);
     }},
    {"Escape inside a box", [](CTestConverterDlg& d) { pt::Click(*d.GetDlgItem(IDOK)); },
     [](CTestConverterDlg& d) {
         d.GetDlgItem(IDC_ENCODED)->SetFocus();
         pt::PressKey(pt::Key::Escape);
     }},
};

// Both boxes are checked because a command may also change its source: decoding rewrites %e3 as
// %E3 in the lower box.
struct ConversionCase {
    const char* name;
    std::string_view plain, encoded;  // the boxes before the command
    bool encode;                      // encode, else decode
    std::string_view wantPlain, wantEncoded;
};

// Each byte encodes to three characters, so AB, zero, CD gives five escapes, %41%42%00%43%44. The
// sv suffix keeps the bytes after the zero. The rows with an empty source rely on OnOK and
// OnDecode returning before they write either box.
const ConversionCase kConversions[] = {
    {"letters encode", "abc"sv, ""sv, true, "abc"sv, "%61%62%63"sv},
    {"lower-case escapes decode, lower box upper-cased", ""sv, "%e3%81%82"sv, false,
     "\xE3\x81\x82"sv, "%E3%81%82"sv},
    {"encode replaces the whole lower box", "A"sv, "typed"sv, true, "A"sv, "%41"sv},
    {"decode replaces the whole upper box", "typed"sv, "%41"sv, false, "A"sv, "%41"sv},
    {"empty upper box: nothing changes", ""sv, "typed here"sv, true, ""sv, "typed here"sv},
    {"empty lower box: nothing changes", "typed here"sv, ""sv, false, "typed here"sv, ""sv},
    {"line breaks from a box", "a\r\nb\n"sv, ""sv, true, "a\r\nb\n"sv, "%61%0D%0A%62%0A"sv},
    {"zero byte is kept after decoding", ""sv, "AB%00CD"sv, false, "AB\0CD"sv, "AB%00CD"sv},
    {"zero byte is encoded", "AB\0CD"sv, ""sv, true, "AB\0CD"sv, "%41%42%00%43%44"sv},
    {"bytes that are not UTF-8 survive", ""sv, "%82%A0"sv, false, "\x82\xA0"sv, "%82%A0"sv},
    {"and encode back", "\x82\xA0"sv, ""sv, true, "\x82\xA0"sv, "%82%A0"sv},
    {"CR LF decodes", ""sv, "%0d%0a"sv, false, "\r\n"sv, "%0D%0A"sv},
};

TEST(ConverterDlg, ConversionsByEveryWayOfGivingTheCommand) {
    for (const Command& command : kCommands) {
        CTestConverterDlg dlg;
        const INT_PTR result = RunModal(dlg, [&](CTestConverterDlg& d) {
            // One window serves the whole table, so both boxes are set for each row and nothing
            // carries over.
            for (const ConversionCase& c : kConversions) {
                SetBox(d, IDC_PLAIN, c.plain);
                SetBox(d, IDC_ENCODED, c.encoded);
                (c.encode ? command.encode : command.decode)(d);
                EXPECT_EQ(Box(d, IDC_PLAIN), c.wantPlain) << command.name << ": " << c.name;
                EXPECT_EQ(Box(d, IDC_ENCODED), c.wantEncoded) << command.name << ": " << c.name;
                EXPECT_FALSE(d.IsEnded()) << command.name << ": " << c.name;
            }
        });
        EXPECT_EQ(result, -2) << command.name << ": no command ends the window";
    }
}

TEST(ConverterDlg, RoundTripOfEveryByteThroughTheBoxes) {
    std::string all;
    // The counter is an int because a char could not reach 256 to end the loop; the values from
    // 128 up go in as raw bytes that form no valid UTF-8.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        SetBox(d, IDC_PLAIN, all);
        pt::Click(*d.GetDlgItem(IDOK));
        // Emptied so that the 256 bytes can come back only from the 768 characters of escapes in
        // the lower box.
        SetBox(d, IDC_PLAIN, "");
        pt::Click(*d.GetDlgItem(IDCANCEL));
        EXPECT_EQ(Box(d, IDC_PLAIN), all);
    });
}

TEST(ConverterDlg, StartsWithEmptyBoxesAndFocusOnTheEncodeButton) {
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        EXPECT_EQ(Box(d, IDC_PLAIN), "");
        EXPECT_EQ(Box(d, IDC_ENCODED), "");
        EXPECT_EQ(pt::FocusedControlID(), IDOK);
        // Tab order is template order: encode, lower box, upper box, decode.
        std::vector<int> order;
        // Four steps visit the four controls once, and the last one shows that the order wraps
        // round to the encode button.
        for (int i = 0; i < 4; ++i) {
            pt::PressKey(pt::Key::Tab);
            order.push_back(pt::FocusedControlID());
        }
        EXPECT_EQ(order, (std::vector<int>{IDC_ENCODED, IDC_PLAIN, IDCANCEL, IDOK}));
    });
}

TEST(ConverterDlg, TheFocusedButtonIsDrawnAsTheDefaultAndReturnPressesIt) {
    using Ids = std::vector<int>;
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        EXPECT_EQ(pt::DefaultButtonIDs(d), Ids{IDOK})
            << "both buttons have the style; one shows it";
        pt::PressKey(pt::Key::Tab);  // into the lower box
        EXPECT_EQ(pt::DefaultButtonIDs(d), Ids{IDOK}) << "in a box";
        pt::TypeText("%41");
        pt::PressKey(pt::Key::Tab);
        pt::PressKey(pt::Key::Tab);  // the decode button
        ASSERT_EQ(pt::FocusedControlID(), IDCANCEL);
        EXPECT_EQ(pt::DefaultButtonIDs(d), Ids{IDCANCEL}) << "on the decode button";
        pt::PressKey(pt::Key::Return);
        EXPECT_EQ(Box(d, IDC_PLAIN), "A") << "Return runs the button drawn as the default";
        pt::PressKey(pt::Key::Tab, pt::Shift);  // the upper box
        EXPECT_EQ(pt::DefaultButtonIDs(d), Ids{IDOK}) << "back in a box";
        // The lower box already holds %41, so it is emptied to make the result below prove that
        // Return ran the encoding.
        SetBox(d, IDC_ENCODED, "");
        d.GetDlgItem(IDOK)->SetFocus();
        pt::PressKey(pt::Key::Return);
        EXPECT_EQ(Box(d, IDC_ENCODED), "%41");
    });
}

TEST(ConverterDlg, TypingAndReturnInABoxConvertNothing) {
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        d.GetDlgItem(IDC_PLAIN)->SetFocus();
        pt::TypeText("abc");
        // Return adds a lone line feed, which is why the encoding below has %0A with no %0D before
        // it.
        pt::PressKey(pt::Key::Return);
        pt::TypeText("あ");
        EXPECT_EQ(Box(d, IDC_PLAIN), "abc\nあ");
        EXPECT_EQ(Box(d, IDC_ENCODED), "") << "Return in a box inserts a line, runs nothing";
        pt::PressKey(pt::Key::Tab, pt::Shift);  // back to the lower box
        pt::PressKey(pt::Key::Tab, pt::Shift);  // and to the encode button
        pt::PressKey(pt::Key::Return);
        EXPECT_EQ(Box(d, IDC_ENCODED), "%61%62%63%0A%E3%81%82");
    });
}

TEST(ConverterDlg, ClosingEndsWithOkAndConvertsNothing) {
    // All four ways lead to OnClose, which calls the base class OnOK and not the override, so the
    // boxes are read into the members and no encoding runs.
    const std::function<void(CTestConverterDlg&)> closers[] = {
        [](CTestConverterDlg& d) { d.SendMessage(WM_CLOSE); },
        [](CTestConverterDlg&) { pt::PressKey(pt::Key::F4, pt::Alt); },
        [](CTestConverterDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); },
        [](CTestConverterDlg& d) { pt::ClickCloseBox(d); },
    };
    for (const auto& close : closers) {
        CTestConverterDlg dlg;
        const INT_PTR result = RunModal(dlg, [&](CTestConverterDlg& d) {
            // With these texts either conversion would show: encoding would put %61%62%63 below,
            // decoding would put A above.
            SetBox(d, IDC_PLAIN, "abc");
            SetBox(d, IDC_ENCODED, "%41");
            close(d);
            pt::ProcessEvents();  // the posted cancel click must never run the decoding
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.m_strPlain.View(), "abc"sv) << "the boxes were taken in";
        EXPECT_EQ(dlg.m_strEncoded.View(), "%41"sv) << "and not converted";
    }
}

TEST(ConverterDlg, IconHasSmallPalettePicturesAndLargerOnesForDenseScreens) {
    CTestConverterDlg dlg;
    ASSERT_NE(dlg.m_hIcon, nullptr);
    EXPECT_EQ(dlg.m_hIcon, g_app.LoadIcon(IDR_MAINFRAME)) << "one shared copy";
    struct SizeCase {
        int size;
        bool palette;  // one of the 16-colour pictures, as drawn
    };
    // 24 and 40 are 16 and 32 at a pixel ratio of 1.5 or 1.25: a larger picture made smaller,
    // smoothly, never a smaller one stretched into blocks.
    const SizeCase cases[] = {{16, true},   {32, true},   {48, false}, {64, false},
                              {128, false}, {256, false}, {24, false}, {40, false}};
    for (const SizeCase& c : cases) {
        const pt::Image image = pt::IconPixels(dlg.m_hIcon, c.size, c.size);
        EXPECT_EQ(image.cx, c.size);
        const int colours = pt::IconColourCount(dlg.m_hIcon, c.size, c.size);
        if (c.palette) {
            // A 16-colour picture cannot give more than 16; the lower bound rules out an empty or
            // two-coloured one.
            EXPECT_LE(colours, 16) << c.size;
            EXPECT_GT(colours, 2) << c.size;
        } else {
            EXPECT_GT(colours, 16) << c.size;
        }
    }
    RunModal(dlg, [&](CTestConverterDlg& d) {
        EXPECT_EQ(d.GetIcon(TRUE), d.m_hIcon);
        EXPECT_EQ(d.GetIcon(FALSE), d.m_hIcon);
        // The desktop never asks for the drag picture, so the message is sent by hand to reach
        // OnQueryDragIcon.
        EXPECT_EQ(d.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(d.m_hIcon));
    });
}

TEST(ConverterDlg, PaintsTheIconCentredOnlyWhileMinimised) {
    struct PaintCase {
        int cx, cy;
        int wantX, wantY;  // (client - 32 + 1) / 2, truncated toward zero
    };
    // A width of 100 gives 69 / 2 = 34 and a height of 40 gives 9 / 2 = 4. A width of 0 gives -31
    // / 2 = -15, where rounding down would give -16.
    const PaintCase cases[] = {{36, 36, 2, 2}, {35, 35, 2, 2}, {100, 40, 34, 4}, {0, 33, -15, 1}};
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        const std::uint32_t kBackground = 0xFF00FF00;
        const pt::Image icon = pt::IconPixels(d.m_hIcon, 32, 32);
        pt::SetClientSize(d, 60, 60);
        // Outside the minimised state OnPaint leaves everything to Default, which is expected to
        // draw nothing into this picture.
        const pt::Image normal = pt::PaintOffscreen(d, kBackground);
        for (std::uint32_t pixel : normal.argb) ASSERT_EQ(pixel, kBackground) << "drew nothing";

        pt::SetMinimized(d, true);
        ASSERT_TRUE(d.IsIconic());
        for (const PaintCase& c : cases) {
            pt::SetClientSize(d, c.cx, c.cy);
            CRect rc;
            d.GetClientRect(&rc);
            ASSERT_EQ(rc.Width(), c.cx);
            const pt::Image painted = pt::PaintOffscreen(d, kBackground);
            // An opaque pixel of the icon shows up where the icon was drawn, on erased ground.
            int checked = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const int px = c.wantX + x, py = c.wantY + y;
                    // Parts of the icon may fall outside the picture: at wantX -15 its first 15
                    // columns do.
                    if (px < 0 || py < 0 || px >= painted.cx || py >= painted.cy) continue;
                    // Only fully opaque pixels can be compared, as the others let the erased
                    // ground show through.
                    if ((icon.At(x, y) >> 24) != 0xFF) continue;
                    EXPECT_EQ(painted.At(px, py), icon.At(x, y)) << c.cx << "x" << c.cy;
                    ++checked;
                }
            // Without this, a run in which every pixel was skipped would pass.
            EXPECT_GT(checked, 0);
            // With a positive wantX the corner lies left of the icon, so only the erasing can have
            // changed it.
            if (c.wantX > 0) {
                EXPECT_NE(painted.At(0, 0), kBackground) << "the background was erased";
            }
        }
        pt::SetMinimized(d, false);
    });
}

TEST(ConverterDlg, SystemMenuHasTheCodePagesThenEndsWithTheAboutEntry) {
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        const auto entries = pt::SystemMenuEntries(d);
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries[0].nID, SC_MOVE);
        EXPECT_EQ(entries[1].nID, SC_CLOSE);
        EXPECT_EQ(entries[2].text.View(), "文字コード(&K)"sv);
        ASSERT_EQ(entries[2].popup.size(), 5u);
        EXPECT_TRUE(entries[3].separator);
        // OnInitDialog appends only the separator and this entry, so they follow whatever the menu
        // held before.
        EXPECT_EQ(entries[4].nID, IDM_ABOUTBOX);
        EXPECT_EQ(entries[4].text.View(), "ﾊﾞｰｼﾞｮﾝ情報(Quorvel) (&A)..."sv);

        // The tests run in a UTF-8 or plain C locale, whose code page is UTF-8 and which is no
        // Japanese locale, so 自動判定 starts off.
        struct Want {
            // In this table 0 marks the separator, which has no identifier, text or radio mark to
            // compare.
            UINT nID;
            std::string_view text;
            bool checked;
        };
        const Want want[] = {{SC_CODEPAGE_AUTO, "自動判定(&A)", false},
                             {0, "", false},
                             {SC_CODEPAGE_UTF8, "UTF-8(&U)", true},
                             {SC_CODEPAGE_SHIFT_JIS, "Shift_JIS(&S)", false},
                             {SC_CODEPAGE_EUC_JP, "EUC-JP(&E)", false}};
        for (std::size_t i = 0; i < std::size(want); ++i) {
            const pt::MenuEntry& e = entries[2].popup[i];
            EXPECT_EQ(e.separator, want[i].nID == 0) << i;
            if (e.separator) continue;
            EXPECT_EQ(e.nID, want[i].nID) << i;
            EXPECT_EQ(e.text.View(), want[i].text) << i;
            EXPECT_TRUE(e.radio) << i;
            EXPECT_EQ(e.checked, want[i].checked) << i;
        }
    });
}

TEST(ConverterDlg, AboutBoxHasNoCodePageEntry) {
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        std::vector<UINT> ids;
        // The hook has to be set first: the message below returns only after the About box has
        // closed, so nothing after it could act on the open box.
        pt::OnNextModalRun([&](CDialog& about) {
            for (const pt::MenuEntry& e : pt::SystemMenuEntries(about)) ids.push_back(e.nID);
            pt::PressKey(pt::Key::Escape);
        });
        d.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
        EXPECT_EQ(ids, (std::vector<UINT>{SC_MOVE, SC_CLOSE})) << "it has no edit box";
    });
}

TEST(ConverterDlg, AboutBoxForEveryIdentifierWithTheLowBitsIgnored) {
    // The ways to close the About box, taken in turn.
    const std::function<void(CDialog&)> closers[] = {
        [](CDialog& about) { pt::Click(*about.GetDlgItem(IDOK)); },
        [](CDialog&) { pt::PressKey(pt::Key::Escape); },
        [](CDialog& about) { pt::ClickCloseBox(about); },
        [](CDialog&) { pt::PressKey(pt::Key::Return); },
    };
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        SetBox(d, IDC_PLAIN, "upper");
        SetBox(d, IDC_ENCODED, "lower");
        // OnSysCommand clears the low four bits, so 0x0010 to 0x001F all count as the About entry;
        // 0x001F & 0xFFF0 is 0x0010.
        for (UINT nID = 0x0010; nID <= 0x001F; ++nID) {
            CString caption;
            bool ownerBlocked = false;
            // Set again for each identifier, since a hook serves just the next modal run.
            pt::OnNextModalRun([&](CDialog& about) {
                about.GetWindowText(caption);
                ownerBlocked = !d.IsWindowEnabled();
                // Sixteen identifiers over four ways use each way four times; 0x0010 is 16 and
                // starts with the first.
                closers[nID % 4](about);
            });
            d.SendMessage(WM_SYSCOMMAND, nID);
            EXPECT_EQ(caption.View(), "ﾊﾞｰｼﾞｮﾝ情報 Quorvel"sv) << nID;
            EXPECT_TRUE(ownerBlocked) << nID;
            EXPECT_TRUE(d.IsWindowEnabled()) << nID;
            // Closing by OK or Escape concerns the About box alone: the same commands would
            // convert in the window behind it.
            EXPECT_EQ(Box(d, IDC_PLAIN), "upper") << nID;
            EXPECT_EQ(Box(d, IDC_ENCODED), "lower") << nID;
            EXPECT_FALSE(d.IsEnded()) << nID;
        }
    });
}

TEST(ConverterDlg, AboutBoxShowsItsTexts) {
    CTestConverterDlg dlg;
    RunModal(dlg, [&](CTestConverterDlg& d) {
        std::vector<std::string> texts;
        pt::OnNextModalRun([&](CDialog& about) {
            texts = pt::ControlTexts(about);
            pt::PressKey(pt::Key::Escape);
        });
        d.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
        // Comparing the whole list fixes the order and number of the texts too. The version comes
        // from the build's macro, so a new version needs no change here.
        EXPECT_EQ(texts, (std::vector<std::string>{
                             "", std::string("Quorvel Version ") + QUORVEL_PROJECT_VERSION_SHORT,
                             "Copyright (C) 2026 Quorvel の開発者", "OK",
                             "文字を %ほげ%ほげ%ほげ．．．化する"}));
    });
}

TEST(ConverterDlg, OtherSystemCommandsGoToTheDefaultHandling) {
    CTestConverterDlg dlg;
    const INT_PTR result = RunModal(dlg, [&](CTestConverterDlg& d) {
        d.SendMessage(WM_SYSCOMMAND, 0x0020);  // nothing the platform knows: nothing happens
        EXPECT_FALSE(d.IsEnded());
        // The low four bits are ignored here as well, so 0xF added to SC_CLOSE still closes.
        d.SendMessage(WM_SYSCOMMAND, SC_CLOSE | 0x000F);
    });
    EXPECT_EQ(result, IDOK);
}

}  // namespace
