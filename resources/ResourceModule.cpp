// The program's resources, all in Japanese: the two dialog templates, the string table and the
// icon.
#include "platform/Resources.h"
#include "resources/Templates.h"
#include "resources/icons/mainframe_16.xpm"
#include "resources/icons/mainframe_32.xpm"
#include "resources/resource.h"

namespace {

constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(Quorvel) (&A)..."},
    {IDS_ENCODED, "%ほげ形式"},
    {IDS_PLAIN, "テキスト"},
    {AFX_IDS_APP_TITLE, "Quorvel"},
};

// Two pictures of at most 16 colours each: the standard size and the small one.
constexpr IconImage kMainFrameImages[] = {{32, 32, mainframe_32_xpm}, {16, 16, mainframe_16_xpm}};
constexpr IconResource kIcons[] = {{IDR_MAINFRAME, kMainFrameImages}};

const DialogTemplate* const kDialogs[] = {&kAboutBoxTemplate, &kConverterDialogTemplate};

const ResourceModule kModule = {LANG_JAPANESE_JAPAN, kDialogs, kStrings, kIcons};
const AfxResourceModuleRegistrar kRegistrar(&kModule);

}  // namespace
