// Template IDD_ABOUTBOX: the icon, name and version, a copyright line and what the tool does.
#include "platform/Resources.h"
#include "resources/Templates.h"
#include "resources/Version.h"
#include "resources/resource.h"

namespace {

// clang-format off: templates read as tables, one control a row.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Static, IDC_STATIC, nullptr, IDR_MAINFRAME, 11, 17, 20, 20, WS_VISIBLE | SS_ICON,
     0},
    {ControlClass::Static, IDC_STATIC, "Quorvel Version " QUORVEL_VERSION_SHORT, 0, 40, 10, 119, 8,
     WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0},
    {ControlClass::Static, IDC_STATIC, "Copyright (C) 2026 Quorvel の開発者", 0, 40, 21, 119, 8,
     WS_VISIBLE | WS_GROUP | SS_LEFT, 0},
    {ControlClass::Button, IDOK, "OK", 0, 178, 7, 32, 14,
     WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {ControlClass::Static, IDC_STATIC, "文字を %ほげ%ほげ%ほげ．．．化する", 0, 38, 37, 172, 11,
     WS_VISIBLE | WS_GROUP | SS_LEFT, 0},
};

}  // namespace

extern const DialogTemplate kAboutBoxTemplate = {
    IDD_ABOUTBOX,
    false,  // classic form
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    217,
    55,
    "ﾊﾞｰｼﾞｮﾝ情報 Quorvel",
    9,
    0,
    0,
    0,
    "ＭＳ Ｐゴシック",
    kItems,
};
// clang-format on
