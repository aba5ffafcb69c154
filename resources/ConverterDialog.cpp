// Template IDD_CONVERTER_DIALOG: the plain box on top, the two buttons, the encoded box below.
#include "platform/Resources.h"
#include "resources/Templates.h"
#include "resources/resource.h"

namespace {

constexpr DWORD kBoxStyle = WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                            ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;

// Template order is also the tab order. Templates read as tables, one control a row.
// clang-format off
constexpr DialogItemTemplate kItems[] = {
    {.cls = ControlClass::Button, .nID = IDOK, .pszText = "↑ を %ほげ%ほげ%ほげ．．．化する ↓",
     .x = 7, .y = 98, .cx = 146, .cy = 13, .dwStyle = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.cls = ControlClass::Edit, .nID = IDC_ENCODED, .pszText = "",
     .x = 7, .y = 113, .cx = 293, .cy = 91, .dwStyle = kBoxStyle},
    {.cls = ControlClass::Edit, .nID = IDC_PLAIN, .pszText = "",
     .x = 7, .y = 7, .cx = 293, .cy = 88, .dwStyle = kBoxStyle},
    {.cls = ControlClass::Button, .nID = IDCANCEL, .pszText = "↓ の %ほげ%ほげ%ほげ．．．化解除 ↑",
     .x = 154, .y = 98, .cx = 146, .cy = 13, .dwStyle = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

}  // namespace

extern const DialogTemplate kConverterDialogTemplate = {
    .nID = IDD_CONVERTER_DIALOG,
    .bExtended = true,
    .dwStyle = DS_SETFONT | DS_MODALFRAME | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    .dwExStyle = WS_EX_APPWINDOW,
    .x = 0, .y = 0, .cx = 307, .cy = 211,
    .pszCaption = "",  // no caption text
    .wPointSize = 9,
    .wWeight = FW_DONTCARE,
    .bItalic = FALSE,
    .bCharSet = DEFAULT_CHARSET,
    .pszTypeface = "ＭＳ Ｐゴシック",
    .items = kItems,
};
// clang-format on
