// The edit adapter's scroll bars: WS_VSCROLL / WS_HSCROLL keep a bar there, enabled only while
// the text does not fit; without them a bar shows only while the text needs it.
#include "platform/qt/EditAdapter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <ostream>
#include <string>

namespace {

using platform::EditAdapter;

// What a bar looks like once the box has laid its text out; enabled counts only while shown.
struct Bar {
    bool shown;
    bool enabled;
};
constexpr Bar kHidden{false, false};
constexpr Bar kUsable{true, true};
constexpr Bar kDisabled{true, false};

bool Matches(const QScrollBar& bar, Bar want) {
    return bar.isVisible() == want.shown && (!want.shown || bar.isEnabled() == want.enabled);
}

std::string Describe(const QScrollBar& bar) {
    return !bar.isVisible() ? "hidden" : bar.isEnabled() ? "usable" : "disabled";
}

std::string Describe(Bar bar) {
    return !bar.shown ? "hidden" : bar.enabled ? "usable" : "disabled";
}

struct ScrollCase {
    const char* name;
    DWORD dwStyle;
    QByteArray text;
    Bar vertical;
    Bar horizontal;
};

std::ostream& operator<<(std::ostream& os, const ScrollCase& c) { return os << c.name; }

const QByteArray kShort("short");
const QByteArray kTall(200, '\n');  // more lines than the box shows
const QByteArray kWide(2000, 'w');  // one line wider than the box; lines never wrap

CString Text(const QByteArray& bytes) {
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

// An edit box of 200 x 80 pixels with the scroll styles given, shown in a client area.
struct ShownBox {
    explicit ShownBox(DWORD scrollStyles)
        : item{.cls = ControlClass::Edit,
               .nID = 100,
               .pszText = "",
               .x = 0,
               .y = 0,
               .cx = 0,
               .cy = 0,
               .dwStyle = WS_VISIBLE | WS_BORDER | ES_MULTILINE | scrollStyles},
          adapter(item, {.parent = &client,
                         .font = client.font(),
                         .notify = [](UINT) {},
                         .bytesArrived = {}}) {
        client.resize(240, 120);
        adapter.place(CRect(0, 0, 200, 80));
        client.show();
    }
    const QScrollBar& down() const { return *adapter.editBox()->verticalScrollBar(); }
    const QScrollBar& across() const { return *adapter.editBox()->horizontalScrollBar(); }

    QWidget client;
    DialogItemTemplate item;
    EditAdapter adapter;
};

class EditScrollBars : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(EditScrollBars, FollowStyleAndText) {
    const ScrollCase& c = GetParam();
    ShownBox box(c.dwStyle);
    box.adapter.setText(Text(c.text));
    const QScrollBar& down = box.down();
    const QScrollBar& across = box.across();
    const auto settled = [&] { return Matches(down, c.vertical) && Matches(across, c.horizontal); };
    // The editor lays its text out from the event loop, so wait for the state, then make sure
    // it stays once the queue is empty.
    (void)QTest::qWaitFor(settled, 2000);
    QApplication::processEvents();
    EXPECT_TRUE(settled()) << "vertical: got " << Describe(down) << ", want "
                           << Describe(c.vertical) << "; horizontal: got " << Describe(across)
                           << ", want " << Describe(c.horizontal);
}

INSTANTIATE_TEST_SUITE_P(
    StylesAndText, EditScrollBars,
    ::testing::Values(
        // No scroll styles: each bar only while the text needs it.
        ScrollCase{"NoStyleShort", 0, kShort, kHidden, kHidden},
        ScrollCase{"NoStyleTall", 0, kTall, kUsable, kHidden},
        ScrollCase{"NoStyleWide", 0, kWide, kHidden, kUsable},
        // WS_VSCROLL: the vertical bar always, disabled while the lines fit.
        ScrollCase{"VScrollShort", WS_VSCROLL, kShort, kDisabled, kHidden},
        ScrollCase{"VScrollTall", WS_VSCROLL, kTall, kUsable, kHidden},
        ScrollCase{"VScrollWide", WS_VSCROLL, kWide, kDisabled, kUsable},
        // WS_HSCROLL: the horizontal bar always, disabled while the lines are narrow enough.
        ScrollCase{"HScrollShort", WS_HSCROLL, kShort, kHidden, kDisabled},
        ScrollCase{"HScrollTall", WS_HSCROLL, kTall, kUsable, kDisabled},
        ScrollCase{"HScrollWide", WS_HSCROLL, kWide, kHidden, kUsable},
        // Both, as the converter's boxes have them.
        ScrollCase{"BothShort", WS_VSCROLL | WS_HSCROLL, kShort, kDisabled, kDisabled},
        ScrollCase{"BothTall", WS_VSCROLL | WS_HSCROLL, kTall, kUsable, kDisabled},
        ScrollCase{"BothWide", WS_VSCROLL | WS_HSCROLL, kWide, kDisabled, kUsable}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

// A bar that the text needed goes back to disabled, not away, when the text shrinks again.
TEST(EditScrollBarsChange, DisabledAgainWhenTheTextFitsAgain) {
    ShownBox box(WS_VSCROLL | WS_HSCROLL);
    const QScrollBar& down = box.down();
    const QScrollBar& across = box.across();

    box.adapter.setText(Text(kWide + '\n' + kTall));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Matches(down, kUsable) && Matches(across, kUsable); }));
    box.adapter.setText("short");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Matches(down, kDisabled) && Matches(across, kDisabled);
    })) << "vertical "
        << Describe(down) << ", horizontal " << Describe(across);
}

// The horizontal bar tells where the view is in the line: after typing past the box's right edge,
// and after setting a long line and going to its end, the slider stands at the right end and is
// as long as the view is part of the line; at the line's start it stands at the left.
TEST(EditScrollBarsChange, HorizontalBarFollowsTheCaretAlongALongLine) {
    ShownBox box(WS_VSCROLL | WS_HSCROLL);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box.client));
    platform::EditBox& edit = *box.adapter.editBox();
    const QScrollBar& across = box.across();
    edit.setFocus();

    const QByteArray line = QByteArray("abcdefghij").repeated(12);
    const double width = QFontMetricsF(edit.boxFont()).horizontalAdvance(QString::fromLatin1(line));
    ASSERT_GT(width, 1.5 * edit.viewport()->width());
    auto expectAtEnd = [&](const char* how) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(across.isEnabled()) << how;
        EXPECT_EQ(edit.caretPosition(), line.size()) << how;
        EXPECT_EQ(across.value(), across.maximum()) << how;
        EXPECT_NEAR(across.maximum() + across.pageStep(), width, 4) << how;
    };
    auto expectAtStart = [&](const char* how) {
        QCoreApplication::processEvents();
        EXPECT_EQ(across.value(), 0) << how;
        EXPECT_NEAR(across.maximum() + across.pageStep(), width, 4) << how;
    };

    QTest::keyClicks(&edit, QString::fromLatin1(line));
    expectAtEnd("typed");
    QTest::keyClick(&edit, Qt::Key_Home);
    expectAtStart("typed, then Home");

    box.adapter.setText("");
    box.adapter.setText(Text(line));
    expectAtStart("set");
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    expectAtEnd("set, then Ctrl+End");
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
    expectAtStart("set, then Ctrl+Home");

    // Nothing left to scroll to once the line is gone.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_FALSE(across.isEnabled())
        << "an empty box's bar stays usable, up to " << across.maximum();
}

}  // namespace
