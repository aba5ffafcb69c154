// Dialog templates: a dialog's size, caption, font and controls in dialog units, as data.
//
// The dialog manager builds a window from a template. Dialog units follow the template's font:
// horizontally a quarter of the average width of the Latin letters, vertically an eighth of the
// character height, so a layout scales with the font and the screen.
#pragma once

#include <span>

#include "platform/Types.h"

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;  // shares its bit with WS_GROUP, as classic
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;  // shares its bit with WS_TABSTOP, as classic
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog styles.
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;

// Control styles, by class.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_TYPEMASK = 0x001F;

enum class ControlClass { Button, Edit, Static };

struct DialogItemTemplate {
    ControlClass cls;
    int nID;
    const char* pszText;  // UTF-8; null when the content is a resource
    UINT nResourceID;     // icon of an SS_ICON static; 0 otherwise
    short x, y, cx, cy;   // dialog units
    DWORD dwStyle;
    DWORD dwExStyle;
};

struct DialogTemplate {
    UINT nID;
    bool bExtended;  // the extended form carries font weight, italic and character set
    DWORD dwStyle;
    DWORD dwExStyle;
    short x, y, cx, cy;  // dialog units
    const char* pszCaption;
    WORD wPointSize;
    WORD wWeight;
    BYTE bItalic;
    BYTE bCharSet;
    const char* pszTypeface;
    std::span<const DialogItemTemplate> items;
};

// Pixel size of one base unit pair of a font: average Latin letter width and character height.
struct DialogBaseUnits {
    int cxChar;
    int cyChar;
};

// rcDialogUnits converted corner by corner, rounding to the nearest pixel.
CRect MapDialogRect(const DialogBaseUnits& units, const CRect& rcDialogUnits);

// A control's rectangle in dialog units.
inline CRect ItemRect(const DialogItemTemplate& item) {
    return {item.x, item.y, item.x + item.cx, item.y + item.cy};
}
