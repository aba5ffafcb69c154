// The program's resources, all in Japanese: the two dialog templates, the string table and the
// icon.
#include "platform/Resources.h"
#include "resources/Templates.h"
#include "resources/icons/mainframe_16.xpm"
#include "resources/icons/mainframe_32.xpm"
#include "resources/resource.h"

// IconPictures.cpp, made at build time from icons/mainframe.svg.
#define QUORVEL_PICTURE(name)          \
    extern const unsigned char name[]; \
    extern const std::size_t name##_size;
QUORVEL_PICTURE(mainframe_48_png)
QUORVEL_PICTURE(mainframe_64_png)
QUORVEL_PICTURE(mainframe_128_png)
QUORVEL_PICTURE(mainframe_256_png)
#undef QUORVEL_PICTURE

namespace {

constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(Quorvel) (&A)..."},
    // A box's string is what a screen reader says of it, a line feed, then its name. The name is
    // never a word the screen reader says for the box's kind: Orca calls an edit box テキスト.
    {IDS_ENCODED, "上の文字列を %ほげ形式で書いたもの\n%ほげ形式"},
    {IDS_PLAIN, "%ほげ形式にする文字列、または %ほげ形式から戻した文字列\n元の文字列"},
    {AFX_IDS_APP_TITLE, "Quorvel"},
    {AFX_IDS_SYSTEM_MENU, "ウィンドウ メニュー"},
};

// The standard size and the small one, of at most 16 colours each, then the larger pictures drawn
// from the scalable one for screens of higher density.
const IconImage kMainFrameImages[] = {
    {32, 32, mainframe_32_xpm},
    {16, 16, mainframe_16_xpm},
    {48, 48, nullptr, mainframe_48_png, mainframe_48_png_size},
    {64, 64, nullptr, mainframe_64_png, mainframe_64_png_size},
    {128, 128, nullptr, mainframe_128_png, mainframe_128_png_size},
    {256, 256, nullptr, mainframe_256_png, mainframe_256_png_size},
};
constexpr IconResource kIcons[] = {{IDR_MAINFRAME, kMainFrameImages}};

const DialogTemplate* const kDialogs[] = {&kAboutBoxTemplate, &kConverterDialogTemplate};

const ResourceModule kModule = {kDialogs, kStrings, kIcons};
const AfxResourceModuleRegistrar kRegistrar(&kModule);

}  // namespace
