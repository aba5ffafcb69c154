// Dialog templates: a dialog's size, caption, font and controls in dialog units, as data.
//
// The dialog manager builds a window from a template. Dialog units follow the template's font:
// horizontally a quarter of the average width of the Latin letters, vertically an eighth of the
// character height, so a layout scales with the font and the screen.
#pragma once

#include <span>

#include "platform/Types.h"

// Styles, with the classic values. The platform honours a control's WS_VISIBLE, WS_TABSTOP
// (tab order, and a click-only focus without it), WS_BORDER on an edit box, WS_VSCROLL and
// WS_HSCROLL on an edit box (the bar always there, disabled while the text fits; without the
// style the bar shows only while the text needs it), BS_DEFPUSHBUTTON, ES_MULTILINE with
// ES_WANTRETURN (Return starts a line instead of pressing the default button), SS_ICON and
// SS_NOPREFIX. The rest are kept as the template's data only: a dialog always gets a caption, a
// close box and a system menu, is modal and uses the template's font whatever its styles say; an
// edit box always scrolls to follow the caret, with or without the ES_AUTO* styles; WS_GROUP and
// SS_LEFT change nothing.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;

inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_TYPEMASK = 0x001F;

// A template font's weight and character set, as the extended form carries them. The character
// set is data only: text is UTF-8 throughout.
inline constexpr WORD FW_DONTCARE = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;

enum class ControlClass { Button, Edit, Static };

struct DialogItemTemplate {
    ControlClass cls;
    int nID;
    const char* pszText;   // UTF-8; null when the content is a resource
    UINT nResourceID = 0;  // icon of an SS_ICON static; 0 otherwise
    short x, y, cx, cy;    // dialog units
    DWORD dwStyle;
    DWORD dwExStyle = 0;
};

struct DialogTemplate {
    UINT nID;
    bool bExtended;  // the extended form carries font weight, italic and character set
    DWORD dwStyle;
    DWORD dwExStyle = 0;
    short x, y, cx, cy;  // dialog units
    const char* pszCaption;
    WORD wPointSize;
    // The extended form's: the classic form leaves them as they are here.
    WORD wWeight = FW_DONTCARE;
    BYTE bItalic = FALSE;
    BYTE bCharSet = 0;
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
