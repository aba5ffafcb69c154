// CMenu: a window's menu as a list of entries; the system menu is the one the program extends.
//
// Departs from the classic API in that the menu is a plain model the window owns: the caption's
// pop-up is built from it each time it opens, so entries appended at any time show next time.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/Types.h"

struct MenuItem {
    UINT nFlags = MF_STRING;  // MF_STRING or MF_SEPARATOR, possibly with MF_GRAYED
    UINT_PTR nID = 0;         // command sent when chosen; 0 for a separator
    CString strText;          // "&" marks the access key; "\t" starts the shortcut column
};

class CMenu {
public:
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command of entry nPos, 0 for a separator, or (UINT)-1 past the end.
    UINT GetMenuItemID(int nPos) const;
    const std::vector<MenuItem>& Items() const { return m_items; }

private:
    std::vector<MenuItem> m_items;
};
