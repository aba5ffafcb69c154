// Dialogs from templates: the modal run, data exchange, the dialog manager's keys, closing, the
// system menu and ownership, driven through real input events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Testing.h"
#include "platform/tests/DemoDialog.h"

using namespace std::string_view_literals;
namespace pt = platform::testing;

namespace {

using Log = std::vector<std::string>;

// Runs a demo dialog modally with body as its first event, and gives DoModal's result.
INT_PTR RunDemo(CDemoDlg& dlg, std::function<void(CDemoDlg&)> body) {
    // Capturing body by reference is sound because DoModal returns before this function does. The
    // cast relies on dlg being the next dialog to run modally. Body has to end the dialog,
    // directly or through input it sends, or DoModal does not return.
    pt::OnNextModalRun([&body](CDialog& d) { body(static_cast<CDemoDlg&>(d)); });
    return dlg.DoModal();
}

// Reads the text from the control itself, not from the dialog's member, so no exchange is run or
// logged. nID must name a control of the dialog.
CString BoxText(CDialog& dlg, int nID) {
    CString text;
    dlg.GetDlgItem(nID)->GetWindowText(text);
    return text;
}

TEST(Dialog, ModalRunInitialisesExchangesAndEndsWithTheResult) {
    CDemoDlg dlg;
    dlg.m_strNotes = "first";
    bool shown = false;
    const INT_PTR result = RunDemo(dlg, [&](CDemoDlg& d) {
        shown = pt::IsShown(d);
        EXPECT_EQ(BoxText(d, IDC_DEMO_NOTES).View(), "first"sv) << "OnInitDialog showed the member";
        EXPECT_EQ(pt::FocusedControlID(), IDC_DEMO_NOTES) << "first tab stop has the focus";
        d.EndDialog(42);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is destroyed when the run ends";
    // EndDialog closes without taking the boxes in, so there is no "exchange in" here.
    EXPECT_EQ(dlg.m_log, (Log{"init", "exchange out"}));
}

TEST(Dialog, ControlsSitAtTheirTemplateRectanglesInTheFontsUnits) {
    struct Expected {
        int nID;
        CRect du;  // as the demo template gives it
    };
    // The template gives position and size, these give edges: the notes box at 7, 7 with size 100
    // by 40 becomes 7, 7, 107, 47, and Cancel at x 95 with width 40 ends at 135.
    const Expected controls[] = {
        {IDC_DEMO_NOTES, {7, 7, 107, 47}},  {IDOK, {7, 60, 47, 74}},
        {IDC_DEMO_OTHER, {50, 60, 90, 74}}, {IDC_DEMO_SECOND, {7, 80, 107, 100}},
        {IDCANCEL, {95, 60, 135, 74}},
    };
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        const DialogBaseUnits units = pt::BaseUnitsOf(d);
        EXPECT_GE(units.cxChar, 4);
        EXPECT_GE(units.cyChar, 10) << "9-point Japanese gothic";
        const CRect client = pt::PixelRect(d);
        // 150 by 110 is the demo template's size. It describes the client area, so the caption and
        // frame are not part of the comparison.
        const CRect wantClient = MapDialogRect(units, CRect(0, 0, 150, 110));
        EXPECT_EQ(client.Width(), wantClient.Width());
        EXPECT_EQ(client.Height(), wantClient.Height());
        for (const Expected& c : controls) {
            const CRect got = pt::PixelRect(*d.GetDlgItem(c.nID));
            const CRect want = MapDialogRect(units, c.du);
            EXPECT_EQ(got.left, want.left) << c.nID;
            EXPECT_EQ(got.top, want.top) << c.nID;
            EXPECT_EQ(got.right, want.right) << c.nID;
            EXPECT_EQ(got.bottom, want.bottom) << c.nID;
        }
        d.EndDialog(IDOK);
    });
}

TEST(Dialog, StaticTextReadsBackAsItWasGiven) {
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        CWnd* label = d.GetDlgItem(IDC_DEMO_LABEL);
        // The ampersands come back as written: "&N" is not reduced to a mnemonic, nor "&&" to a
        // single ampersand.
        EXPECT_EQ(BoxText(d, IDC_DEMO_LABEL).View(), "&Name && more"sv) << "the template's text";
        label->SetWindowText("新しい &Text && more");
        EXPECT_EQ(BoxText(d, IDC_DEMO_LABEL).View(), "新しい &Text && more"sv);
        d.EndDialog(IDOK);
    });
}

TEST(Dialog, AHandlerThatRefusesLeavesTheWindowAsItWasAndPrintsNothing) {
    CDemoDlg dlg;
    dlg.m_strNotes = "kept";
    dlg.m_bOtherThrows = true;
    RunDemo(dlg, [&](CDemoDlg& d) {
        ::testing::internal::CaptureStderr();
        // The click goes through real event delivery, so the exception from OnOther has to be
        // stopped there. If it escaped, the checks below would not be reached.
        pt::Click(*d.GetDlgItem(IDC_DEMO_OTHER));
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, "");
        EXPECT_TRUE(pt::IsShown(d));
        EXPECT_EQ(BoxText(d, IDC_DEMO_NOTES).View(), "kept"sv);
        d.EndDialog(IDOK);
    });
    // "other" proves that the click did reach the handler, so the unchanged window is not simply
    // the result of a missed click.
    EXPECT_EQ(dlg.m_log, (Log{"init", "exchange out", "other"}));
}

TEST(Dialog, MissingTemplateGivesMinusOne) {
    // No template in the demo module has this ID. DoModal returns at once, so no body is set up
    // for the run.
    CDemoDlg dlg(12345);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST(Dialog, DataExchangeKeepsEveryByteBothWays) {
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        // The sv suffix keeps the length, so the zero byte in the first entry does not cut it
        // short. The others cover bytes that are not valid UTF-8, line ends that must not be
        // converted, and empty text.
        const std::string_view kBytes[] = {
            "A\0B"sv, "\xE3\x81\x82\x82\xA0"sv, "\r\n\r\n"sv, "\xFF"sv, ""sv, "line\nline"sv};
        for (std::string_view bytes : kBytes) {
            d.m_strNotes = CString(bytes);
            d.m_strSecond = CString("second");
            d.UpdateData(FALSE);
            // Both members are emptied so that the values read back can only have come from the
            // boxes; otherwise an exchange that did nothing would pass.
            d.m_strNotes.Empty();
            d.m_strSecond.Empty();
            d.UpdateData(TRUE);
            EXPECT_EQ(d.m_strNotes.View(), bytes);
            EXPECT_EQ(d.m_strSecond.View(), "second"sv);
        }
        // Drops the entries of the loop above, so that the next call is shown to log exactly one
        // exchange.
        d.m_log.clear();
        d.UpdateData(TRUE);
        EXPECT_EQ(d.m_log, (Log{"exchange in"}));
        d.EndDialog(IDOK);
    });
}

// A box's text may be hundreds of megabytes: taking it in reuses the member's storage rather
// than holding the text a third time, and giving a box the bytes it holds copies nothing.
TEST(Dialog, DataExchangeOfALargeTextReusesTheMembersStorage) {
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        // 4 << 20 is 4,194,304 bytes.
        const std::string large(4 << 20, 'x');
        d.m_strNotes = CString(large);
        d.UpdateData(FALSE);
        // The pointer is taken after the text went to the box and compared after it comes back. An
        // equal address means that the member's buffer was filled in place.
        const char* storage = d.m_strNotes.GetString();
        d.UpdateData(TRUE);
        EXPECT_EQ(d.m_strNotes.GetString(), storage) << "the same storage, written over";
        EXPECT_EQ(d.m_strNotes.View(), large);
        // The box still holds the large text, because this assignment changes only the member. Its
        // storage is now too small and has to grow.
        d.m_strNotes = CString("short");
        d.UpdateData(TRUE);
        EXPECT_EQ(d.m_strNotes.View(), large) << "a member too small for the text still takes it";
        d.EndDialog(IDOK);
    });
}

TEST(Dialog, TypedTextAndReturnInAMultiLineBox) {
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        // The notes box is the first tab stop and has the focus when the run starts, so no
        // SetFocus is needed.
        pt::TypeText("ab");
        pt::PressKey(pt::Key::Return);
        pt::TypeText("c");
        d.UpdateData(TRUE);
        EXPECT_EQ(d.m_strNotes.View(), "ab\nc"sv) << "Return inserts LF, runs no command";
        pt::PressKey(pt::Key::Tab, pt::Ctrl);
        d.UpdateData(TRUE);
        EXPECT_EQ(d.m_strNotes.View(), "ab\nc\t"sv) << "Ctrl+Tab inserts a tab";
        d.EndDialog(IDOK);
    });
    // OK is the default button, so a Return that got past the box would have logged "ok".
    EXPECT_EQ(std::count(dlg.m_log.begin(), dlg.m_log.end(), "ok"), 0);
}

TEST(Dialog, TabMovesInTemplateOrderAndWraps) {
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        std::vector<int> forward, backward;
        // The demo has five tab stops, so five presses make a full circle. The label has no
        // WS_TABSTOP and is skipped.
        for (int i = 0; i < 5; ++i) {
            pt::PressKey(pt::Key::Tab);
            forward.push_back(pt::FocusedControlID());
        }
        // The forward pass ended back on the notes box, so the first Shift+Tab wraps to Cancel,
        // the last tab stop.
        for (int i = 0; i < 5; ++i) {
            pt::PressKey(pt::Key::Tab, pt::Shift);
            backward.push_back(pt::FocusedControlID());
        }
        EXPECT_EQ(forward, (std::vector<int>{IDOK, IDC_DEMO_OTHER, IDC_DEMO_SECOND, IDCANCEL,
                                             IDC_DEMO_NOTES}));
        EXPECT_EQ(backward, (std::vector<int>{IDCANCEL, IDC_DEMO_SECOND, IDC_DEMO_OTHER, IDOK,
                                              IDC_DEMO_NOTES}));
        d.EndDialog(IDOK);
    });
}

TEST(Dialog, ReturnRunsTheFocusedButtonOrTheDefaultOne) {
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        // OK is the default button, yet with the focus on Other, Return must run Other. The demo's
        // OnOK only logs, so the dialog is still open for the steps after it.
        d.GetDlgItem(IDC_DEMO_OTHER)->SetFocus();
        pt::PressKey(pt::Key::Return);
        d.GetDlgItem(IDOK)->SetFocus();
        pt::PressKey(pt::Key::Enter);
        pt::Click(*d.GetDlgItem(IDC_DEMO_OTHER));
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.m_log, (Log{"init", "exchange out", "other", "ok", "other"}));
}

TEST(Dialog, EscapeSendsCancelFromAnywhere) {
    CDemoDlg dlg;
    const INT_PTR result = RunDemo(dlg, [&](CDemoDlg&) {
        // The notes box keeps Return for itself, as its style asks, but must let Escape through to
        // the dialog.
        pt::TypeText("x");  // focus is in the notes box
        pt::PressKey(pt::Key::Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(Dialog, CloseRequestsBecomeAPostedCancel) {
    struct CloseCase {
        const char* name;
        bool synchronous;  // the request itself is delivered before it returns
        std::function<void(CDemoDlg&)> close;
    };
    // The low four bits of a WM_SYSCOMMAND parameter belong to the system, so SC_CLOSE | 2 must
    // count as SC_CLOSE. Alt+F4 is a key press and not a direct send, so nothing is claimed about
    // when it arrives.
    const CloseCase cases[] = {
        {"Alt+F4", false, [](CDemoDlg&) { pt::PressKey(pt::Key::F4, pt::Alt); }},
        {"system close command", true, [](CDemoDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
        {"close command with low bits", true,
         [](CDemoDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE | 2); }},
        {"close request", true, [](CDemoDlg& d) { d.SendMessage(WM_CLOSE); }},
    };
    for (const auto& c : cases) {
        CDemoDlg dlg;
        const INT_PTR result = RunDemo(dlg, [&](CDemoDlg& d) {
            c.close(d);
            // The cancel click is queued: it has not run yet when the request returns.
            if (c.synchronous) {
                EXPECT_FALSE(d.IsEnded()) << c.name;
            }
        });
        // No body calls EndDialog here: the run ends only if the request really turned into a
        // cancel.
        EXPECT_EQ(result, IDCANCEL) << c.name;
        // "close" is last because the cancel that follows has no logging handler in the demo
        // dialog.
        EXPECT_EQ(dlg.m_log.back(), "close") << c.name;
    }
}

TEST(Dialog, MessagesQueuedWhenTheDialogEndsAreDropped) {
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        // Posting only queues the click. The dialog ends before the queue is served, so OnOther
        // must not run.
        d.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_DEMO_OTHER, BN_CLICKED));
        d.EndDialog(7);
    });
    // Gives a message that survived the dialog the chance to be delivered before the log is
    // checked.
    pt::ProcessEvents();
    EXPECT_EQ(dlg.m_log, (Log{"init", "exchange out"}));

    // The counterpart: the same post with the queue served before the end. It shows that the
    // message works, so the first half did not pass merely because the post had no effect.
    CDemoDlg posted;
    RunDemo(posted, [&](CDemoDlg& d) {
        d.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_DEMO_OTHER, BN_CLICKED));
        pt::ProcessEvents();
        d.EndDialog(7);
    });
    EXPECT_EQ(posted.m_log.back(), "other") << "delivered while the dialog runs";
}

TEST(Dialog, SystemMenuHasTheFramesEntriesAndWhatIsAppended) {
    CDemoDlg dlg;
    RunDemo(dlg, [&](CDemoDlg& d) {
        // Asking with FALSE gives the menu to be changed; TRUE would reset it.
        CMenu* menu = d.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        menu->AppendMenu(MF_SEPARATOR);
        CString text;
        text.LoadString(IDS_DEMO);
        menu->AppendMenu(MF_STRING, 0x10, text.GetString());
        const auto entries = pt::SystemMenuEntries(d);
        // The code pages come with the edit boxes, before what the program appends.
        ASSERT_EQ(entries.size(), 5u);
        // The order is move, close, the code page submenu, then the separator and the item
        // appended above.
        EXPECT_EQ(entries[0].nID, SC_MOVE);
        EXPECT_EQ(entries[0].text.View(), "移動(&M)"sv);
        EXPECT_EQ(entries[1].nID, SC_CLOSE);
        EXPECT_EQ(entries[2].text.View(), "文字コード(&K)"sv);
        EXPECT_EQ(entries[2].popup.size(), 5u);  // 自動判定, a separator, the three code pages
        EXPECT_TRUE(entries[3].separator);
        EXPECT_EQ(entries[4].nID, 0x10u);
        EXPECT_EQ(entries[4].text.View(), "デモ (&D)"sv);
        d.EndDialog(IDOK);
    });
}

TEST(Dialog, DialogWithoutParentIsOwnedByTheMainWindow) {
    CWinApp app;
    CDemoDlg main;
    // The child below is given no parent, so its owner has to be found through the application's
    // main window.
    app.m_pMainWnd = &main;
    bool ownerDisabled = false, ownerEnabledAfter = false, childShown = false;
    RunDemo(main, [&](CDemoDlg& m) {
        CDialog child(IDD_DEMO_CHILD);
        // Set inside the outer body, when the main dialog's own run has already begun, so it
        // applies to the child. It must come before the child's DoModal, which blocks until the
        // child ends.
        pt::OnNextModalRun([&](CDialog& c) {
            childShown = pt::IsShown(c);
            ownerDisabled = !m.IsWindowEnabled();
            // The child is a plain CDialog, so its default OK button ends it with IDOK, unlike the
            // demo's OnOK, which only logs.
            pt::PressKey(pt::Key::Return);  // the child's default button
        });
        EXPECT_EQ(child.DoModal(), IDOK);
        // Read while the main dialog is still running, since its window is gone once the run ends.
        ownerEnabledAfter = m.IsWindowEnabled();
        m.EndDialog(IDOK);
    });
    // main is declared after app and so is destroyed first; clearing the pointer keeps app from
    // referring to a dialog that no longer exists.
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(childShown);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(ownerEnabledAfter);
}

}  // namespace
