// The menu model: pop-ups appended with MF_POPUP, check marks and radio groups.
#include "platform/Menu.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace std::string_view_literals;

namespace {

// The radio commands ascend, so kFirst to kThird forms a range, and kOther lies outside it.
constexpr UINT kFirst = 0x100, kSecond = 0x110, kThird = 0x120, kOther = 0x200;

// A menu with one entry, then a pop-up of three radio entries, then another entry.
CMenu MenuWithPopup() {
    CMenu menu;
    menu.AppendMenu(MF_STRING, kOther, "Other");
    // Not a local, because the tests read the pop-up through the menu after this function has
    // returned.
    auto* popup = new CMenu;
    popup->AppendMenu(MF_STRING | MFT_RADIOCHECK, kFirst, "First");
    popup->AppendMenu(MF_STRING | MFT_RADIOCHECK, kSecond, "Second");
    popup->AppendMenu(MF_STRING | MFT_RADIOCHECK, kThird, "Third");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), "Pop-up");
    menu.AppendMenu(MF_SEPARATOR);
    return menu;
}

// Packs the check marks into bits, entry i at bit i, so one comparison shows both a missing mark
// and a stray one: only kSecond checked gives 1u << 1, or 0b010.
UINT CheckedOf(const CMenu& popup) {
    UINT checked = 0;
    for (int i = 0; i < popup.GetMenuItemCount(); ++i)
        if (popup.GetMenuState(i) & MF_CHECKED) checked |= 1u << i;
    return checked;
}

TEST(Menu, PopupIsAnEntryWithItsOwnEntries) {
    CMenu menu = MenuWithPopup();
    // The separator counts as an entry too.
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);
    CMenu* popup = menu.GetSubMenu(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(menu.GetMenuString(1).View(), "Pop-up"sv);
    EXPECT_EQ(menu.GetMenuItemID(1), static_cast<UINT>(-1)) << "a pop-up sends no command";
    EXPECT_TRUE(menu.GetMenuState(1) & MF_POPUP);
    EXPECT_EQ(popup->GetMenuItemCount(), 3);
    EXPECT_EQ(popup->GetMenuItemID(2), kThird);
    // The last position is 2, so 5 is past the end.
    EXPECT_EQ(menu.GetSubMenu(5), nullptr);
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, 0, "No pop-up")) << "a pop-up needs its menu";
}

TEST(Menu, CheckMenuItemGivesThePreviousState) {
    CMenu menu = MenuWithPopup();
    EXPECT_EQ(menu.CheckMenuItem(kSecond, MF_CHECKED), MF_UNCHECKED) << "found in the pop-up";
    // The same call again now reports the mark that the first one set.
    EXPECT_EQ(menu.CheckMenuItem(kSecond, MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(CheckedOf(*menu.GetSubMenu(1)), 0b010u);
    // By position, 0 is the menu's own first entry, not a command 0.
    EXPECT_EQ(menu.CheckMenuItem(0, MF_CHECKED | MF_BYPOSITION), MF_UNCHECKED);
    EXPECT_TRUE(menu.GetMenuState(0) & MF_CHECKED);
    EXPECT_EQ(menu.CheckMenuItem(kSecond, MF_UNCHECKED), MF_CHECKED);
    // An unknown command must give a value that can't be taken for MF_UNCHECKED, which is 0.
    EXPECT_EQ(menu.CheckMenuItem(0x999, MF_CHECKED), static_cast<UINT>(-1));
}

TEST(Menu, CheckMenuRadioItemChecksOneOfTheGroup) {
    struct Case {
        const char* name;
        UINT first, last, item, flags;
        BOOL wantResult;
        UINT wantChecked;  // bit i: entry i of the pop-up
    };
    // In the third row the item, 0x120, lies above the range's last, 0x110, so the call must fail
    // and leave bit 0 set.
    const Case cases[] = {
        {"by command, found in the pop-up", kFirst, kThird, kSecond, MF_BYCOMMAND, TRUE, 0b010},
        {"the last of the group", kFirst, kThird, kThird, MF_BYCOMMAND, TRUE, 0b100},
        {"outside the range changes nothing", kFirst, kSecond, kThird, MF_BYCOMMAND, FALSE, 0b001},
        {"no such command changes nothing", kFirst, kThird, 0x999, MF_BYCOMMAND, FALSE, 0b001},
    };
    for (const Case& c : cases) {
        CMenu menu = MenuWithPopup();
        // Each case starts with the first entry checked. A successful call then has to move the
        // mark, not just add one, and a refused call has to leave 0b001.
        ASSERT_TRUE(menu.CheckMenuRadioItem(kFirst, kThird, kFirst, MF_BYCOMMAND));
        EXPECT_EQ(menu.CheckMenuRadioItem(c.first, c.last, c.item, c.flags), c.wantResult)
            << c.name;
        const CMenu& popup = *menu.GetSubMenu(1);
        EXPECT_EQ(CheckedOf(popup), c.wantChecked) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(popup.GetMenuState(i) & MFT_RADIOCHECK)
                << c.name << ": still a radio entry";
        EXPECT_FALSE(menu.GetMenuState(0) & MF_CHECKED) << c.name << ": outside the pop-up";
    }

    CMenu menu = MenuWithPopup();
    CMenu& popup = *menu.GetSubMenu(1);
    // Called on the pop-up itself, since positions count within the menu the call is made on.
    EXPECT_TRUE(popup.CheckMenuRadioItem(0, 2, 1, MF_BYPOSITION));
    EXPECT_EQ(CheckedOf(popup), 0b010u) << "by position";
}

}  // namespace
