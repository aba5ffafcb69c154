// Template IDD_ABOUTBOX: the icon, name and version, a copyright line and what the tool does.
#include "platform/Resources.h"
#include "resources/Templates.h"
#include "resources/Version.h"
#include "resources/resource.h"

namespace {

// Templates read as tables, one control a row.
// clang-format off
constexpr DialogItemTemplate kItems[] = {
    {.cls = ControlClass::Static, .nID = IDC_STATIC, .pszText = nullptr, .nResourceID = IDR_MAINFRAME,
     .x = 11, .y = 17, .cx = 20, .cy = 20, .dwStyle = WS_VISIBLE | SS_ICON},
    {.cls = ControlClass::Static, .nID = IDC_STATIC, .pszText = "Quorvel Version " QUORVEL_VERSION_SHORT,
     .x = 40, .y = 10, .cx = 119, .cy = 8, .dwStyle = WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX},
    {.cls = ControlClass::Static, .nID = IDC_STATIC, .pszText = "Copyright (C) 2026 Quorvel の開発者",
     .x = 40, .y = 21, .cx = 119, .cy = 8, .dwStyle = WS_VISIBLE | WS_GROUP | SS_LEFT},
    {.cls = ControlClass::Button, .nID = IDOK, .pszText = "OK",
     .x = 178, .y = 7, .cx = 32, .cy = 14, .dwStyle = WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.cls = ControlClass::Static, .nID = IDC_STATIC, .pszText = "文字を %ほげ%ほげ%ほげ．．．化する",
     .x = 38, .y = 37, .cx = 172, .cy = 11, .dwStyle = WS_VISIBLE | WS_GROUP | SS_LEFT},
};

}  // namespace

// The classic form: no weight, italic or character set.
extern const DialogTemplate kAboutBoxTemplate = {
    .nID = IDD_ABOUTBOX,
    .bExtended = false,
    .dwStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    .x = 0, .y = 0, .cx = 217, .cy = 55,
    .pszCaption = "ﾊﾞｰｼﾞｮﾝ情報 Quorvel",
    .wPointSize = 9,
    .pszTypeface = "ＭＳ Ｐゴシック",
    .items = kItems,
};
// clang-format on
