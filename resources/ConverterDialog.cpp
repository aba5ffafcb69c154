// Template IDD_CONVERTER_DIALOG: the plain box on top, the two buttons, the encoded box below.
#include "platform/Resources.h"
#include "resources/Templates.h"
#include "resources/resource.h"

namespace {

constexpr DWORD kBoxStyle = WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                            ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;

// Template order is also the tab order.
// clang-format off: templates read as tables, one control a row.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Button, IDOK, "↑ を %ほげ%ほげ%ほげ．．．化する ↓", 0, 7, 98, 146, 13,
     WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {ControlClass::Edit, IDC_ENCODED, "", 0, 7, 113, 293, 91, kBoxStyle, 0},
    {ControlClass::Edit, IDC_PLAIN, "", 0, 7, 7, 293, 88, kBoxStyle, 0},
    {ControlClass::Button, IDCANCEL, "↓ の %ほげ%ほげ%ほげ．．．化解除 ↑", 0, 154, 98, 146, 13,
     WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
};

}  // namespace

extern const DialogTemplate kConverterDialogTemplate = {
    IDD_CONVERTER_DIALOG,
    true,  // extended form
    DS_SETFONT | DS_MODALFRAME | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    WS_EX_APPWINDOW,
    0,
    0,
    307,
    211,
    "",  // no caption text
    9,
    0,
    0,
    1,
    "ＭＳ Ｐゴシック",
    kItems,
};
// clang-format on
