// The scalar types, handles and constants that the program's code and the platform layer share.
//
// These keep the names of the classic desktop API the program is written against. Handles are
// opaque pointers to the platform's own records; values are the ones the program relies on.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPCTSTR = const char*;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

namespace platform {
struct IconRecord;    // platform-owned pixels of an icon resource
class WindowRecord;   // the platform's window behind a CWnd
class DeviceContext;  // a surface being painted
}  // namespace platform

using HICON = const platform::IconRecord*;
using HCURSOR = HICON;
using HWND = platform::WindowRecord*;
using HDC = platform::DeviceContext*;

class CMenu;  // menus are the platform's own model, so a menu's handle is the menu
using HMENU = CMenu*;

struct ResourceModule;  // the resources one executable carries
using HINSTANCE = const ResourceModule*;

struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
};

using LPRECT = RECT*;

class CPoint {
public:
    CPoint() = default;
    CPoint(int x0, int y0) : x(x0), y(y0) {}
    int x = 0, y = 0;
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;

// Notification codes carried in the high word of a WM_COMMAND's wParam.
inline constexpr UINT BN_CLICKED = 0;

// Command identifiers the dialog manager itself generates.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;
inline constexpr UINT ID_HELP = 0xE146;

// System commands; the low four bits are the platform's own, so handlers mask them off.
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_CLOSE = 0xF060;
// The platform's own system commands, with no classic counterpart: the edit boxes' code page.
inline constexpr UINT SC_CODEPAGE_AUTO = 0xEF00;  // 自動判定: chosen from the bytes
inline constexpr UINT SC_CODEPAGE_UTF8 = 0xEF10;
inline constexpr UINT SC_CODEPAGE_SHIFT_JIS = 0xEF20;
inline constexpr UINT SC_CODEPAGE_EUC_JP = 0xEF30;

// WM_SETICON's wParam.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// Menu item flags.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MFT_RADIOCHECK = 0x0200;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// GetSystemMetrics indices.
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

constexpr WPARAM MAKEWPARAM(UINT low, UINT high) {
    return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr UINT LOWORD(WPARAM w) { return static_cast<UINT>(w & 0xFFFF); }
constexpr UINT HIWORD(WPARAM w) { return static_cast<UINT>((w >> 16) & 0xFFFF); }
