// Mouse events go through the window, as real ones do, so that an open pop-up sees them first.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/qt/DialogFrame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/qt/CaptionPainter.h"
#include "platform/qt/Contrast.h"
#include "platform/qt/EditBox.h"

namespace {

using platform::DialogFrame;

constexpr UINT kAboutId = 0x10;
// The "(&A)" makes A the access key that AccessKeyInTheOpenMenuChoosesTheEntry presses.
const char* const kAboutText = "ﾊﾞｰｼﾞｮﾝ情報(Quorvel) (&A)...";

// The system menu as the program leaves it: the standard entries, then its About entry.
CMenu programSystemMenu() {
    // Gives four entries: Move, Close, a separator and About. Tests count on this order, with
    // About at index 3 and anything they append at index 4.
    CMenu menu;
    DialogFrame::addStandardSystemMenuItems(menu);
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kAboutId, kAboutText);
    return menu;
}

// Null both when no pop-up is open and when the open one is not a menu, so a test can use it to
// check that no menu is up.
QMenu* activePopupMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Closing the active pop-up makes the one beneath it active, so nested menus go one by one. Calls
// that the closing queued run in processEvents, while the frame still exists.
void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QApplication::processEvents();
}

// Runs each test against a shown, active frame whose callbacks merely record. Nothing carries out
// a command, so a test can send SC_CLOSE and still find the frame visible, then compare what was
// recorded with what it expected. Commands arrive through the event loop, so the tests process
// events before they look.
class DialogFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.setFont(QFont("IPAPGothic", 9));
        frame.setCaptionText(QString::fromUtf8("ﾊﾟｰｾﾝﾄ変換"));
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        frame.setCaptionIcon(QIcon(icon));
        frame.setSystemMenu(&sysMenu);
        frame.setClientSize(QSize(320, 180));
        frame.onSysCommand = [this](UINT nID) { commands.push_back(nID); };
        frame.onCloseRequest = [this] { ++closeRequests; };
        frame.move(100, 100);
        frame.show();
        frame.activateWindow();
        // Shortcuts such as Alt+Space and Alt+F4 answer in the active window, and the caption's
        // colours depend on activation too. A fatal failure here keeps gtest from running the test
        // body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    }

    // Called even when the body stopped at a failed ASSERT, so a menu left open there does not
    // stay the active pop-up.
    void TearDown() override { closePopups(); }

public:
    // Public because the openers are plain functions outside the fixture.
    bool focusInBox = true;  // false where an opener meant to press its key in a box and could not

protected:
    // A point in caption coordinates that lies on the text side of the icon, so a press there
    // starts a drag and opens no menu. The icon covers x 4 to 19 and the text starts at 24; this
    // gives x = 49.
    QPoint captionTextPoint() const {
        const QRect icon = frame.captionIconRect();
        return QPoint(icon.right() + 30, icon.center().y());
    }

    // Declared before the frame and so destroyed after it: the frame keeps a bare pointer to this
    // menu and reads it at each opening.
    CMenu sysMenu = programSystemMenu();
    DialogFrame frame;
    std::vector<UINT> commands;
    int closeRequests = 0;
};

TEST_F(DialogFrameTest, MenuListsTheCMenuEntriesInOrder) {
    sysMenu.AppendMenu(MF_STRING | MF_GRAYED, 0x20, "Grayed");
    // The menu is also a child of the frame. Deleting it here first takes it off the frame's list
    // of children, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(frame.buildSystemMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(menu->font(), frame.font()) << "a pop-up does not inherit its parent's font";

    struct Expected {
        bool separator;
        const char* text;
        bool enabled;
    };
    // Move is enabled where canMoveByKeyboard says yes; on a Wayland platform buildSystemMenu
    // would grey it and the first row would not match.
    const Expected expected[] = {
        {false, "移動(&M)", true}, {false, "閉じる(&C)\tAlt+F4", true},
        {true, "", true},          {false, kAboutText, true},
        {false, "Grayed", false},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->isSeparator(), expected[i].separator);
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(expected[i].text));
        EXPECT_EQ(actions[i]->isEnabled(), expected[i].enabled);
    }
}

// A built menu is a snapshot: the entry appended in between shows in the second menu, while the
// first keeps its four.
TEST_F(DialogFrameTest, MenuIsBuiltAfreshEachTime) {
    std::unique_ptr<QMenu> before(frame.buildSystemMenu());
    sysMenu.AppendMenu(MF_STRING, 0x30, "Later");
    std::unique_ptr<QMenu> after(frame.buildSystemMenu());
    EXPECT_EQ(before->actions().size(), 4);
    ASSERT_EQ(after->actions().size(), 5);
    EXPECT_EQ(after->actions().back()->text(), "Later");
}

TEST_F(DialogFrameTest, TriggeringAnEntrySendsItsCommandFromTheEventLoop) {
    std::unique_ptr<QMenu> menu(frame.buildSystemMenu());
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) action->trigger();
    }
    EXPECT_TRUE(commands.empty()) << "a handler may delete the frame, so it must not run inside "
                                     "the menu's own signal";
    QApplication::processEvents();
    // Queued calls to one receiver run in the order they were posted, so the commands come in menu
    // order.
    EXPECT_EQ(commands, (std::vector<UINT>{SC_MOVE, SC_CLOSE, kAboutId}));
}

TEST_F(DialogFrameTest, MenuShowsPopUpsWithTheirRadioEntriesChecked) {
    auto* popup = new CMenu;
    popup->AppendMenu(MF_STRING | MFT_RADIOCHECK, 0x40, "One");
    popup->AppendMenu(MF_STRING | MFT_RADIOCHECK, 0x50, "Two");
    popup->AppendMenu(MF_STRING | MF_CHECKED, 0x60, "Alone");
    sysMenu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), "Pop-up(&P)");
    // Moves the radio mark within the range 0x40 to 0x50 onto 0x50, so "Two" starts out checked
    // and "One" does not.
    sysMenu.CheckMenuRadioItem(0x40, 0x50, 0x50, MF_BYCOMMAND);

    std::unique_ptr<QMenu> menu(frame.buildSystemMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    QMenu* sub = actions[4]->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Pop-up(&P)"));
    EXPECT_EQ(sub->font(), frame.font());
    const QList<QAction*> entries = sub->actions();
    ASSERT_EQ(entries.size(), 3);
    // "One" is checkable without being checked, because the radio flag alone is enough; "Alone" is
    // checkable because of its check mark.
    for (QAction* a : entries) EXPECT_TRUE(a->isCheckable()) << a->text().toStdString();
    EXPECT_FALSE(entries[0]->isChecked());
    EXPECT_TRUE(entries[1]->isChecked());
    EXPECT_TRUE(entries[2]->isChecked());
    ASSERT_NE(entries[0]->actionGroup(), nullptr);
    // Neighbouring radio entries share one group. "Alone" lacks the radio flag, which ends the
    // run, so it stays outside.
    EXPECT_EQ(entries[0]->actionGroup(), entries[1]->actionGroup());
    EXPECT_TRUE(entries[0]->actionGroup()->isExclusive());
    EXPECT_EQ(entries[2]->actionGroup(), nullptr) << "a plain check mark is in no group";
    EXPECT_FALSE(actions[0]->isCheckable()) << "entries without a mark show none";

    // The exclusive group unchecks "Two" inside the trigger itself, whereas the command waits for
    // the event loop. The mark moves in this pop-up alone; the frame does not write to the CMenu.
    entries[0]->trigger();
    EXPECT_FALSE(entries[1]->isChecked()) << "the group moves the mark at once";
    QApplication::processEvents();
    EXPECT_EQ(commands, std::vector<UINT>{0x40});
}

TEST_F(DialogFrameTest, CloseButtonSendsScClose) {
    QAbstractButton* button = frame.closeButton();
    ASSERT_TRUE(button->isVisible());
    // The button is a child of the caption bar, so both numbers are in caption coordinates: the
    // box must start in the right half.
    EXPECT_GT(button->geometry().left(), frame.captionBar()->width() / 2);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(commands, std::vector<UINT>{SC_CLOSE});
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(DialogFrameTest, HandlerMayDeleteTheFrameOnClose) {
    // On the heap, since the handler deletes it, which the fixture's own frame could not survive.
    // The QPointer turns null at the deletion and so serves as the proof.
    QPointer<DialogFrame> doomed = new DialogFrame;
    doomed->setClientSize(QSize(100, 50));
    // The delete has to be the handler's last act: the std::function it runs from is a member of
    // the frame and is destroyed with it.
    doomed->onSysCommand = [&doomed](UINT) { delete doomed.data(); };
    doomed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(doomed.data()));
    QTest::mouseClick(doomed->closeButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(doomed.isNull());
}

TEST_F(DialogFrameTest, WindowManagerCloseRequestIsPassedOnAndIgnored) {
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);  // as it arrives from the window system
    // Sent to the native window, not the widget, so it reaches closeEvent by the way a real
    // request takes. The frame ignores it and queues onCloseRequest, hence the processing of
    // events before the count is read.
    QApplication::instance()->notify(frame.windowHandle(), &event);
    QApplication::processEvents();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(commands.empty());
}

TEST_F(DialogFrameTest, WindowLayersOwnCloseIsLetThrough) {
    // Otherwise an application quit, which closes every window, would be refused.
    EXPECT_TRUE(frame.close());
    // Gives a wrongly queued onCloseRequest the chance to run before the count is checked.
    QApplication::processEvents();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(DialogFrameTest, ClientAreaHasExactlyTheRequestedSize) {
    // The second font is large enough to show a caption or client area that wrongly follows the
    // dialog's font.
    for (const QFont& font : {QFont("IPAPGothic", 9), QFont("IPAPGothic", 28)}) {
        SCOPED_TRACE(font.pointSize());
        frame.setFont(font);
        frame.setClientSize(QSize(300, 200));
        QApplication::processEvents();

        EXPECT_EQ(frame.client()->size(), QSize(300, 200));
        EXPECT_EQ(frame.clientSize(), QSize(300, 200));
        EXPECT_EQ(frame.clientRect(), QRect(0, 0, 300, 200));

        // The border is worked out from the width and then checked against the height. With the
        // present border of 3 the width is 306, giving (306 - 300) / 2 = 3, and the height must be
        // 200 + caption + 6.
        const int border = (frame.width() - 300) / 2;
        EXPECT_GE(border, 1);
        EXPECT_LE(border, 3);
        EXPECT_EQ(frame.width(), 300 + 2 * border);
        EXPECT_EQ(frame.height(), 200 + frame.captionBar()->height() + 2 * border);
        // The caption has the desktop's title font, whatever the dialog's own font.
        EXPECT_EQ(frame.captionBar()->font().family(),
                  QFontDatabase::systemFont(QFontDatabase::TitleFont).family());
        EXPECT_EQ(frame.captionBar()->font().pointSizeF(),
                  QFontDatabase::systemFont(QFontDatabase::TitleFont).pointSizeF());
        EXPECT_GE(frame.captionBar()->height(), frame.captionBar()->fontMetrics().height());
        // QRect::bottom() is the last row inside the rectangle, so the client area starts on the
        // very next row, without gap or overlap.
        EXPECT_EQ(frame.client()->geometry().top(), frame.captionBar()->geometry().bottom() + 1);
        EXPECT_TRUE(frame.captionBar()->rect().contains(frame.captionIconRect()));
    }
}

TEST(DialogFrame, KeyboardMoveOnlyWhereTheWindowSystemAllowsIt) {
    struct Case {
        const char* platform;
        bool can;
    };
    // The names with a suffix check that the rule goes by the prefix "wayland", not by the whole
    // name.
    const Case cases[] = {{"xcb", true},          {"offscreen", true},
                          {"minimal", true},      {"wayland", false},
                          {"wayland-egl", false}, {"wayland-xcomposite-egl", false}};
    for (const Case& c : cases)
        EXPECT_EQ(DialogFrame::canMoveByKeyboard(QString::fromLatin1(c.platform)), c.can)
            << c.platform;
}

// The caption bar as painted at a device pixel ratio.
QImage paintedCaption(DialogFrame& frame, qreal dpr) {
    QWidget* caption = frame.captionBar();
    // The image has device pixels while painting stays in logical ones: a caption 320 wide at
    // ratio 1.5 gives an image 480 wide. Callers must scale caption coordinates by the same ratio
    // before they read pixels.
    QImage image(caption->size() * dpr, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    // No palette used here contains magenta, so a spot the caption failed to paint stands out.
    image.fill(Qt::magenta);
    // render() draws the child widgets as well, so the icon and the close box are in the picture.
    caption->render(&image);
    return image;
}

// The largest difference of one colour channel between any pixel of rect (device pixels) and c.
int farthestFrom(const QImage& image, QRect rect, QColor c) {
    // Takes the largest difference over all pixels and channels. An upper limit on the result
    // therefore binds every pixel, while a lower limit is met by a single one; callers wanting a
    // lower limit pass a rect of one pixel. Between the dark palette's Window and Highlight the
    // channels differ by 32, 30 and 105, so the result is 105.
    int far = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            far = std::max({far, std::abs(p.red() - c.red()), std::abs(p.green() - c.green()),
                            std::abs(p.blue() - c.blue())});
        }
    return far;
}

QPalette darkPalette() {
    QPalette p;
    // Both groups get the same colours, so an inactive caption that comes out dimmer owes that to
    // the caption's own colouring and not to the palette.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
        p.setColor(group, QPalette::WindowText, QColor(0xEE, 0xEE, 0xEC));
        p.setColor(group, QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

QPalette lightPalette() {
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        // Window and Highlight lie 193 apart in red, which leaves ample room between the limits
        // the caption test sets: at most 24 from the one, at least 60 from the other.
        p.setColor(group, QPalette::Window, QColor(0xF6, 0xF5, 0xF4));
        p.setColor(group, QPalette::WindowText, QColor(0x2E, 0x34, 0x36));
        p.setColor(group, QPalette::Highlight, QColor(0x35, 0x84, 0xE4));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

// The most contrast any pixel of rect (device pixels) has against background: a stroke's core.
double inkContrast(const QImage& image, QRect rect, QColor background) {
    // A colour against itself has the ratio 1, so a rect holding nothing but background returns 1.
    // The maximum is taken because smoothed edges blend into the background and would pull down an
    // average.
    double most = 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            most = std::max(most, platform::ContrastRatio(image.pixelColor(x, y), background));
    return most;
}

TEST_F(DialogFrameTest, CaptionInTheDesktopsNeutralColoursAndReadable) {
    QWidget other;  // takes the activation away, to see the inactive caption
    other.resize(50, 50);
    for (const auto& [name, palette] :
         {std::pair{"light", lightPalette()}, {"dark", darkPalette()}}) {
        SCOPED_TRACE(name);
        frame.setPalette(palette);
        const QColor window = palette.color(QPalette::Window);
        // Indexed by the bool: [0] is the inactive caption, [1] the active one. They are compared
        // once both have been measured.
        double textContrast[2] = {};
        for (const bool active : {true, false}) {
            SCOPED_TRACE(active ? "active" : "inactive");
            // One window is activated at the expense of the other, so activating "other" is what
            // makes the frame's caption inactive.
            QWidget* focus = active ? static_cast<QWidget*>(&frame) : &other;
            focus->show();
            focus->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(focus));
            const QImage image = paintedCaption(frame, 1);
            const QRect icon = frame.captionIconRect();
            // Sampled in the gap between icon and text: the icon ends at x = 19 and the text
            // starts at 24, so x = 21 shows bare caption.
            const QColor background = image.pixelColor(icon.right() + 2, 1);
            // A shade of the window colour, not the selection's: it stands off the client area
            // and stays next to the window manager's grey title bars.
            EXPECT_NE(background, window);
            EXPECT_LE(farthestFrom(image, QRect(icon.right() + 2, 1, 1, 1), window), 24);
            EXPECT_GE(farthestFrom(image, QRect(icon.right() + 2, 1, 1, 1),
                                   palette.color(QPalette::Highlight)),
                      60);
            // Leaves out the bottom row: the hairline there contrasts with the background and
            // would count as text.
            const QRect text(icon.right() + 4, 0, 60, image.height() - 1);
            textContrast[active] = inkContrast(image, text, background);
            EXPECT_GE(textContrast[active], 4.5) << "caption text";
            const QRect close = frame.closeButton()->geometry();
            EXPECT_GE(inkContrast(image, close, background), 4.5) << "close box";
            // The hairline between caption and client area.
            const QColor hairline = image.pixelColor(icon.right() + 2, image.height() - 1);
            EXPECT_GE(
                farthestFrom(image, QRect(icon.right() + 2, image.height() - 1, 1, 1), background),
                30);
            EXPECT_NE(hairline, window);
            // Prints the measured values for the log; the checks do not depend on it.
            std::printf("%s %s: caption %s, text contrast %.1f:1\n", name,
                        active ? "active" : "inactive", background.name().toLatin1().constData(),
                        textContrast[active]);
        }
        // Both states must reach 4.5, so the dimming is a difference above that floor.
        EXPECT_LT(textContrast[false], textContrast[true] - 0.5) << "inactive text is dimmed";
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    }
}

TEST(CaptionColours, TextReadableOnAnyPalette) {
    struct Case {
        const char* name;
        QColor window, text;
    };
    // In the last three cases the palette's own text falls short (ratio 1 for equal colours, about
    // 1.6 for the faint grey on white), so CaptionColoursOf has to come up with a better text
    // colour itself.
    const Case cases[] = {
        {"light", QColor(0xF6, 0xF5, 0xF4), QColor(0x2E, 0x34, 0x36)},
        {"dark", QColor(0x35, 0x35, 0x35), QColor(0xEE, 0xEE, 0xEC)},
        {"text as the window", QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80)},
        {"faint text", QColor(Qt::white), QColor(0xCC, 0xCC, 0xCC)},
        {"black on black", QColor(Qt::black), QColor(Qt::black)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPalette palette;
        // setColor without a group sets the role in every colour group, so the active and the
        // inactive run start from the same colours.
        palette.setColor(QPalette::Window, c.window);
        palette.setColor(QPalette::WindowText, c.text);
        for (const bool active : {true, false}) {
            const platform::CaptionColours colours = platform::CaptionColoursOf(palette, active);
            EXPECT_GE(platform::ContrastRatio(colours.text, colours.background), 4.5) << active;
        }
    }
}

TEST_F(DialogFrameTest, CaptionIconAndCloseBoxAtTheScreensPixelRatio) {
    // A picture per size: which one shows tells which the caption chose.
    QIcon icon;
    for (const auto& [size, colour] : {std::pair{16, Qt::red}, {24, Qt::green}, {32, Qt::blue}}) {
        QPixmap picture(size, size);
        picture.fill(colour);
        icon.addPixmap(picture);
    }
    frame.setCaptionIcon(icon);
    const QRect iconRect = frame.captionIconRect();
    // The icon is 16 logical pixels wide, so it needs 16, 24 and 32 device pixels at these ratios,
    // and each size has its own colour. Red at 1.5 would mean a stretched small picture.
    for (const auto& [dpr, want] :
         {std::pair{1.0, QColor(Qt::red)}, {1.5, QColor(Qt::green)}, {2.0, QColor(Qt::blue)}}) {
        SCOPED_TRACE(dpr);
        const QImage image = paintedCaption(frame, dpr);
        // Scaled from the QRectF centre, because QRect::center() rounds to whole pixels before the
        // ratio is applied.
        const QPoint centre = (QRectF(iconRect).center() * dpr).toPoint();
        EXPECT_EQ(image.pixelColor(centre), want);
        // The cross is drawn at the device's resolution: its stroke is wider in device pixels.
        const QRect close = frame.closeButton()->geometry();
        const QRect device(close.topLeft() * dpr, close.size() * dpr);
        // A pixel just inside the box's corner, clear of the cross, stands for the background;
        // each pixel that differs from it counts as ink.
        const QColor bg = image.pixelColor(device.topLeft() + QPoint(1, 1));
        int inked = 0;
        for (int y = device.top(); y <= device.bottom(); ++y)
            for (int x = device.left(); x <= device.right(); ++x)
                inked += image.pixelColor(x, y) != bg;
        // The same count at ratio 1, where logical and device pixels coincide, so the button's
        // geometry needs no scaling.
        const int inkedAtOne = [&] {
            const QImage one = paintedCaption(frame, 1);
            const QColor b = one.pixelColor(close.topLeft() + QPoint(1, 1));
            int n = 0;
            for (int y = close.top(); y <= close.bottom(); ++y)
                for (int x = close.left(); x <= close.right(); ++x) n += one.pixelColor(x, y) != b;
            return n;
        }();
        // Ink is an area and grows with the square of the ratio, so a scaled cross has about 4
        // times the ink at 2.0. Half of that is asked for, more than twice the ink; a cross that
        // grew longer but kept its stroke width would merely reach about twice.
        EXPECT_GT(inked, inkedAtOne * dpr * dpr / 2) << "the cross scales with the screen";
    }
}

// Each gesture that opens the system menu, and where the menu should appear.
struct Opener {
    const char* name;
    // A plain function pointer, which a lambda converts to when it captures nothing; fixture and
    // frame are therefore passed in.
    void (*open)(DialogFrameTest&, DialogFrame&);
    // False leaves the position unchecked, as for the menu opened at the cursor.
    bool belowIcon;
    // Keyboard and screen reader openings start on the first entry; mouse openings must not select
    // it.
    bool firstSelected;
};

// So that test names and failures show the gesture instead of its bytes.
void PrintTo(const Opener& opener, std::ostream* os) { *os << opener.name; }

class SystemMenuOpens : public DialogFrameTest, public ::testing::WithParamInterface<Opener> {};

TEST_P(SystemMenuOpens, WithTheCMenuEntries) {
    GetParam().open(*this, frame);
    QApplication::processEvents();
    QMenu* menu = activePopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[3]->text(), QString::fromUtf8(kAboutText));
    if (GetParam().belowIcon) {
        const QPoint captionBottomLeft =
            frame.captionBar()->mapToGlobal(QPoint(0, frame.captionBar()->height()));
        // The menu hangs from the caption's left edge, not the icon's. This needs room below the
        // caption, since Qt shifts a pop-up that would leave the screen.
        EXPECT_EQ(menu->geometry().topLeft(), captionBottomLeft);
    }
    // Comparing the two bools checks both ways: a missing selection fails for the keyboard, an
    // unwanted one for the mouse.
    EXPECT_EQ(menu->activeAction() == menu->actions()[0], GetParam().firstSelected);
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(focusInBox) << "the box did not take the focus; F10 was not pressed in a box";
}

const Opener kOpeners[] = {
    {"LeftPressOnIcon",
     [](DialogFrameTest&, DialogFrame& f) {
         // A press without release is enough, as the caption bar opens the menu on the press.
         QTest::mousePress(f.captionBar(), Qt::LeftButton, {}, f.captionIconRect().center());
     },
     true, false},
    {"RightClickOnCaption",
     [](DialogFrameTest&, DialogFrame& f) {
         QTest::mouseClick(f.captionBar(), Qt::RightButton, {}, QPoint(f.width() / 2, 5));
     },
     false, false},
    {"AltSpace",
     [](DialogFrameTest&, DialogFrame& f) { QTest::keyClick(&f, Qt::Key_Space, Qt::AltModifier); },
     true, true},
    // A box has the focus, as it mostly has; F10 types and edits nothing, so the box lets it by.
    {"F10FromABox",
     [](DialogFrameTest& t, DialogFrame& f) {
         auto* box = new platform::EditBox(f.client());
         box->setGeometry(10, 10, 200, 80);
         box->show();
         box->setFocus();
         // Recorded here and checked in the test body, so that a menu opened without the box
         // having the focus does not pass for this gesture.
         t.focusInBox = box->hasFocus();
         QTest::keyClick(box, Qt::Key_F10);
     },
     true, true},
    {"IconPressedByAScreenReader",
     [](DialogFrameTest&, DialogFrame& f) {
         QAccessibleInterface* icon = QAccessible::queryAccessibleInterface(f.iconButton());
         // A failed ASSERT leaves just this lambda; the test body goes on and stops where it finds
         // no menu.
         ASSERT_NE(icon, nullptr);
         ASSERT_NE(icon->actionInterface(), nullptr);
         icon->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         // The button plays its click out, as a button pressed by a screen reader does.
         QTRY_VERIFY_WITH_TIMEOUT(activePopupMenu() != nullptr, 2000);
     },
     true, true},
};

// The opener's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Gestures, SystemMenuOpens, ::testing::ValuesIn(kOpeners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogFrame, CaptionIconIsAPushButtonNamedByTheStringTable) {
    struct Case {
        const char* table;  // the string table's entry, or none
        const char* name;
    };
    // No entry and an empty entry both lead to the built-in name; an entry with text replaces it.
    const Case cases[] = {{nullptr, "ウィンドウ メニュー"},
                          {"システム メニュー", "システム メニュー"},
                          {"", "ウィンドウ メニュー"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table ? c.table : "(no entry)");
        // Without an entry this element holds a null text; the empty span passed below keeps it
        // out of the module.
        const StringResource strings[] = {{AFX_IDS_SYSTEM_MENU, c.table}};
        const ResourceModule module = {
            {}, c.table ? std::span(strings) : std::span(strings, 0), {}};
        // Has to come before the frame: the icon button loads its name once, in its constructor.
        AfxResourceModuleRegistrar laidOver(&module);
        DialogFrame frame;
        QAccessibleInterface* icon = QAccessible::queryAccessibleInterface(frame.iconButton());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->role(), QAccessible::Button);
        EXPECT_EQ(icon->text(QAccessible::Name), QString::fromUtf8(c.name));
        ASSERT_NE(icon->actionInterface(), nullptr);
        EXPECT_TRUE(icon->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        EXPECT_EQ(frame.iconButton()->focusPolicy(), Qt::NoFocus) << "Tab must not stop on it";
        EXPECT_EQ(frame.iconButton()->geometry(), frame.captionIconRect());
    }
}

TEST_F(DialogFrameTest, AccessKeyInTheOpenMenuChoosesTheEntry) {
    QTest::keyClick(&frame, Qt::Key_Space, Qt::AltModifier);
    QMenu* menu = activePopupMenu();
    ASSERT_NE(menu, nullptr);
    // Sent to the menu without Alt: an open menu takes a bare access key.
    QTest::keyClick(menu, Qt::Key_A);
    QApplication::processEvents();
    EXPECT_EQ(commands, std::vector<UINT>{kAboutId});
    EXPECT_EQ(activePopupMenu(), nullptr);
}

TEST_F(DialogFrameTest, DoubleClickOnIconSendsOneScClose) {
    // With a menu the second click lands on the open pop-up; without one, on the caption.
    const CMenu empty;
    // With entries, the first press opens the pop-up and handleMenuClick judges the second by its
    // time. With no entries nothing opens, and the caption bar's own double-click handler acts.
    // Either one resets m_iconPressTime, which keeps a second SC_CLOSE from being sent.
    const CMenu* const menus[] = {&sysMenu, &empty};
    for (const CMenu* menu : menus) {
        SCOPED_TRACE(menu == &empty ? "empty menu" : "program menu");
        // The frame and its record serve both rounds, so the first round's command must go.
        commands.clear();
        frame.setSystemMenu(menu);
        QTest::mouseDClick(frame.captionBar(), Qt::LeftButton, {},
                           frame.captionIconRect().center());
        QApplication::processEvents();
        EXPECT_EQ(commands, std::vector<UINT>{SC_CLOSE});
        EXPECT_EQ(activePopupMenu(), nullptr);
    }
}

TEST_F(DialogFrameTest, LaterClickOnIconOnlyShutsTheMenu) {
    const QPoint icon = frame.captionIconRect().center();
    QTest::mouseClick(frame.captionBar(), Qt::LeftButton, {}, icon);
    ASSERT_NE(activePopupMenu(), nullptr);
    // Comes later than the double-click interval, so handleMenuClick closes the menu without a
    // command. It also swallows the press, which would otherwise reach the caption bar and open
    // the menu again.
    QTest::mouseClick(frame.captionBar(), Qt::LeftButton, {}, icon);  // QTest spaces the clicks
    QApplication::processEvents();
    EXPECT_EQ(activePopupMenu(), nullptr);
    EXPECT_TRUE(commands.empty());
}

TEST_F(DialogFrameTest, AltF4SendsScClose) {
    frame.client()->setFocus();
    // The shortcut belongs to the whole window, so it answers although the key goes to a child
    // widget.
    QTest::keyClick(frame.client(), Qt::Key_F4, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(commands, std::vector<UINT>{SC_CLOSE});
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(DialogFrameTest, DraggingTheCaptionMovesTheWindowWithoutWindowManager) {
    // The frame follows the mouse itself when startSystemMove() declines, as it does on the
    // offscreen platform.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "a window manager would take the drag";
    const QPoint start = frame.pos();
    QWidget* caption = frame.captionBar();
    const QPoint grip = captionTextPoint();
    QTest::mousePress(caption, Qt::LeftButton, {}, grip);
    // The drag keeps the distance from cursor to window constant, so moving the cursor by (40, 25)
    // takes the frame from (100, 100) to (140, 125).
    QTest::mouseMove(caption, grip + QPoint(40, 25));
    // The caption came along, so under the cursor it is the grip again.
    QTest::mouseRelease(caption, Qt::LeftButton, {}, grip);
    EXPECT_EQ(frame.pos(), start + QPoint(40, 25));
    EXPECT_EQ(activePopupMenu(), nullptr);
}

TEST_F(DialogFrameTest, KeyboardMoveFollowsArrowsAndEscapeRestores) {
    const QPoint start = frame.pos();
    frame.beginKeyboardMove();
    ASSERT_TRUE(frame.isKeyboardMoving());
    QTest::keyClick(&frame, Qt::Key_Right);
    QTest::keyClick(&frame, Qt::Key_Right);
    QTest::keyClick(&frame, Qt::Key_Up);
    QTest::keyClick(&frame, Qt::Key_Left, Qt::ShiftModifier);
    const QPoint moved = frame.pos() - start;
    EXPECT_GT(moved.x(), 1);
    // Two steps right and one Shift step left give 8 + 8 - 1 = 15, an odd number. If Shift were
    // ignored the sum would be 8, and even.
    EXPECT_EQ(moved.x() % 2, 1) << "Shift should move by a single pixel";
    EXPECT_LT(moved.y(), 0);
    // Keys that mean something elsewhere belong to the move while it lasts.
    QTest::keyClick(&frame, Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(activePopupMenu(), nullptr);
    QTest::keyClick(&frame, Qt::Key_Escape);
    EXPECT_FALSE(frame.isKeyboardMoving());
    // Escape returns to the position saved when the move began, undoing all the steps at once.
    EXPECT_EQ(frame.pos(), start);
    EXPECT_TRUE(commands.empty());
}

TEST_F(DialogFrameTest, KeyboardMoveEndsInPlaceOnReturnOrClick) {
    for (bool byClick : {false, true}) {
        SCOPED_TRACE(byClick);
        // Taken anew in each round, since the frame stays where the round before left it.
        const QPoint start = frame.pos();
        frame.beginKeyboardMove();
        QTest::keyClick(&frame, Qt::Key_Down);
        const QPoint moved = frame.pos();
        EXPECT_GT(moved.y(), start.y());
        if (byClick)
            QTest::mouseClick(frame.client(), Qt::LeftButton);
        else
            QTest::keyClick(&frame, Qt::Key_Return);
        EXPECT_FALSE(frame.isKeyboardMoving());
        EXPECT_EQ(frame.pos(), moved);
        // Once the move has ended the event filter is gone, so an arrow key must leave the window
        // where it is.
        QTest::keyClick(&frame, Qt::Key_Down);
        EXPECT_EQ(frame.pos(), moved);
    }
}

}  // namespace
