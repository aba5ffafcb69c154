#include "platform/Menu.h"

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    MenuItem item;
    item.nFlags = nFlags;
    if (!(nFlags & MF_SEPARATOR)) {
        item.nID = nIDNewItem;
        item.strText = lpszNewItem;
    }
    m_items.push_back(std::move(item));
    return TRUE;
}

UINT CMenu::GetMenuItemID(int nPos) const {
    if (nPos < 0 || nPos >= GetMenuItemCount()) return static_cast<UINT>(-1);
    return static_cast<UINT>(m_items[static_cast<std::size_t>(nPos)].nID);
}
