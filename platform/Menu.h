// CMenu: a window's menu as a list of entries; the system menu is the one the program extends.
//
// Departs from the classic API in that the menu is a plain model the window owns: the caption's
// pop-up is built from it each time it opens, so entries appended at any time show next time.
// Further departures:
// 1. A menu's handle (HMENU) is the CMenu itself. A pop-up appended with MF_POPUP belongs to the
//    menu it is appended to from then on, as a classic menu destroys its pop-ups with it: create
//    it with new and do not delete it.
// 2. CheckMenuRadioItem leaves the unchecked entries of the group radio entries (MFT_RADIOCHECK),
//    so that the pop-up shows the whole group as one set of radio entries.
// 3. GetMenuState gives the entry's flags only, for a pop-up too.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/CString.h"
#include "platform/Types.h"

class CMenu;

struct MenuItem {
    // MF_STRING, MF_SEPARATOR or MF_POPUP, possibly with MF_GRAYED, MF_CHECKED, MFT_RADIOCHECK
    UINT nFlags = MF_STRING;
    UINT_PTR nID = 0;               // command sent when chosen; 0 for a separator or a pop-up
    CString strText;                // "&" marks the access key; "\t" starts the shortcut column
    std::unique_ptr<CMenu> pPopup;  // the entries of an MF_POPUP entry
};

class CMenu {
public:
    // With MF_POPUP, nIDNewItem is the pop-up's HMENU (see above).
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command of entry nPos; 0 for a separator, or (UINT)-1 for a pop-up and past the end.
    UINT GetMenuItemID(int nPos) const;
    CString GetMenuString(int nPos) const;
    UINT GetMenuState(int nPos) const;
    // The pop-up of entry nPos, or nullptr when it is none.
    CMenu* GetSubMenu(int nPos) const;
    HMENU GetSafeHmenu() { return this; }

    // Checks or unchecks one entry (nCheck: MF_CHECKED or MF_UNCHECKED, with MF_BYCOMMAND or
    // MF_BYPOSITION). Gives its previous state, or (UINT)-1 when there is no such entry.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // Checks nIDItem as a radio entry and unchecks the others from nIDFirst to nIDLast, all in
    // the one menu that holds nIDItem (by command this menu or one of its pop-ups; by position
    // this menu). FALSE, and nothing changed, when nIDItem is not found or not in the range.
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);

    const std::vector<MenuItem>& Items() const { return m_items; }

private:
    // The menu holding the entry and the entry's position in it, or {nullptr, -1}.
    std::pair<CMenu*, int> Find(UINT nID, UINT nFlags);

    std::vector<MenuItem> m_items;
};
