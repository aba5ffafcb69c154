/*
 * Keeps a menu as a list of items in which a popup item owns its submenu, forming a tree. Check
 * marks go through Find, which yields the menu that directly holds the item and its position
 * there, so changes by identifier reach into submenus while the position getters see one level.
 */
#include "platform/Menu.h"

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    MenuItem item;
    item.nFlags = nFlags;
    if (nFlags & MF_POPUP) {
        if (!nIDNewItem) return FALSE;
        // The item takes ownership of the popup, so the caller must not delete it or append it
        // twice.
        item.pPopup.reset(reinterpret_cast<HMENU>(nIDNewItem));
        item.strText = lpszNewItem;
    } else if (!(nFlags & MF_SEPARATOR)) {
        item.nID = nIDNewItem;
        item.strText = lpszNewItem;
    }
    m_items.push_back(std::move(item));
    return TRUE;
}

UINT CMenu::GetMenuItemID(int nPos) const {
    if (nPos < 0 || nPos >= GetMenuItemCount()) return static_cast<UINT>(-1);
    const MenuItem& item = m_items[static_cast<std::size_t>(nPos)];
    // A popup gives the same -1 as a bad position, so the result alone can't tell them apart.
    return item.pPopup ? static_cast<UINT>(-1) : static_cast<UINT>(item.nID);
}

CString CMenu::GetMenuString(int nPos) const {
    if (nPos < 0 || nPos >= GetMenuItemCount()) return {};
    return m_items[static_cast<std::size_t>(nPos)].strText;
}

UINT CMenu::GetMenuState(int nPos) const {
    if (nPos < 0 || nPos >= GetMenuItemCount()) return static_cast<UINT>(-1);
    return m_items[static_cast<std::size_t>(nPos)].nFlags;
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    if (nPos < 0 || nPos >= GetMenuItemCount()) return nullptr;
    return m_items[static_cast<std::size_t>(nPos)].pPopup.get();
}

std::pair<CMenu*, int> CMenu::Find(UINT nID, UINT nFlags) {
    if (nFlags & MF_BYPOSITION) {
        if (nID >= m_items.size()) return {nullptr, -1};
        return {this, static_cast<int>(nID)};
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const MenuItem& item = m_items[i];
        if (item.pPopup) {
            // Depth first: with duplicate identifiers, one inside an earlier popup wins over a
            // later item at this level.
            if (auto found = item.pPopup->Find(nID, nFlags); found.first) return found;
        } else if (!(item.nFlags & MF_SEPARATOR) && item.nID == nID) {
            return {this, static_cast<int>(i)};
        }
    }
    return {nullptr, -1};
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    // nCheck carries both the lookup mode and the new state.
    const auto [menu, pos] = Find(nIDCheckItem, nCheck);
    if (!menu) return static_cast<UINT>(-1);
    UINT& flags = menu->m_items[static_cast<std::size_t>(pos)].nFlags;
    const UINT previous = flags & MF_CHECKED;
    flags = (flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return previous;
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    const auto [menu, pos] = Find(nIDItem, nFlags);
    if (!menu || nIDItem < nIDFirst || nIDItem > nIDLast) return FALSE;
    for (std::size_t i = 0; i < menu->m_items.size(); ++i) {
        MenuItem& item = menu->m_items[i];
        if (item.pPopup || (item.nFlags & MF_SEPARATOR)) continue;
        // With range 10 to 12 and item 11, item 11 is checked, 10 and 12 are cleared and 13 keeps
        // its mark.
        const UINT key =
            (nFlags & MF_BYPOSITION) ? static_cast<UINT>(i) : static_cast<UINT>(item.nID);
        if (key < nIDFirst || key > nIDLast) continue;
        item.nFlags |= MFT_RADIOCHECK;
        if (static_cast<int>(i) == pos)
            item.nFlags |= MF_CHECKED;
        else
            item.nFlags &= ~MF_CHECKED;
    }
    return TRUE;
}
