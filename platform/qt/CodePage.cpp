#include "platform/qt/CodePage.h"

#include <langinfo.h>

#include <QByteArray>
#include <clocale>
#include <cstring>

#include "platform/Menu.h"
#include "platform/qt/IconvCodec.h"
#include "platform/qt/TextCodec.h"

namespace platform {

namespace {

struct Entry {
    CodePage page;
    UINT nID;
    const char* text;
};

constexpr Entry kEntries[] = {
    {CodePage::Utf8, SC_CODEPAGE_UTF8, "UTF-8(&U)"},
    {CodePage::ShiftJis, SC_CODEPAGE_SHIFT_JIS, "Shift_JIS(&S)"},
    {CodePage::EucJp, SC_CODEPAGE_EUC_JP, "EUC-JP(&E)"},
};

}  // namespace

std::optional<CodePage> CodePageOfCodeSet(const char* codeset) {
    if (!codeset) return std::nullopt;
    // glibc and the locale names people write spell the same code set several ways.
    QByteArray name = QByteArray(codeset).toUpper();
    name.replace('-', "").replace('_', "");
    if (name == "UTF8") return CodePage::Utf8;
    if (name == "SHIFTJIS" || name == "SJIS" || name == "CP932" || name == "WINDOWS31J")
        return CodePage::ShiftJis;
    if (name == "EUCJP") return CodePage::EucJp;
    return std::nullopt;
}

bool IsJapaneseLocaleName(const char* name) {
    if (!name || std::strncmp(name, "ja", 2) != 0) return false;
    const char after = name[2];
    return after == '\0' || after == '_' || after == '.' || after == '@';
}

namespace {

struct StartLocale {
    CodePage page;
    bool detects;
};

const StartLocale& TheStartLocale() {
    // The toolkit sets the whole locale from the environment in the same way when it starts, so
    // this changes nothing it would not change itself; and nothing of ours depends on LC_CTYPE.
    static const StartLocale locale = [] {
        const char* name = std::setlocale(LC_CTYPE, "");
        const std::optional<CodePage> page = CodePageOfCodeSet(nl_langinfo(CODESET));
        return StartLocale{page.value_or(CodePage::Utf8), page && IsJapaneseLocaleName(name)};
    }();
    return locale;
}

}  // namespace

CodePage LocaleCodePage() { return TheStartLocale().page; }

bool LocaleDetectsCodePage() { return TheStartLocale().detects; }

const TextCodec& CodecOf(CodePage page) {
    switch (page) {
        case CodePage::ShiftJis:
            return ShiftJisCodec();
        case CodePage::EucJp:
            return EucJpCodec();
        case CodePage::Utf8:
            break;
    }
    return Utf8Codec();
}

UINT CommandOfCodePage(CodePage page) {
    for (const Entry& e : kEntries)
        if (e.page == page) return e.nID;
    return SC_CODEPAGE_UTF8;
}

std::optional<CodePage> CodePageOfCommand(UINT nID) {
    for (const Entry& e : kEntries)
        if (e.nID == (nID & 0xFFF0)) return e.page;
    return std::nullopt;
}

void AppendCodePageMenu(CMenu& menu, CodePage current, bool detecting) {
    auto* popup = new CMenu;  // the system menu owns it from the AppendMenu on
    // A group of its own, so that its mark and the code page's stand side by side.
    popup->AppendMenu(MF_STRING | MFT_RADIOCHECK, SC_CODEPAGE_AUTO, "自動判定(&A)");
    popup->AppendMenu(MF_SEPARATOR);
    for (const Entry& e : kEntries) popup->AppendMenu(MF_STRING | MFT_RADIOCHECK, e.nID, e.text);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), "文字コード(&K)");
    CheckCodePage(menu, current, detecting);
}

void CheckCodePage(CMenu& menu, CodePage page, bool detecting) {
    menu.CheckMenuRadioItem(SC_CODEPAGE_UTF8, SC_CODEPAGE_EUC_JP, CommandOfCodePage(page),
                            MF_BYCOMMAND);
    menu.CheckMenuItem(SC_CODEPAGE_AUTO, MF_BYCOMMAND | (detecting ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace platform
