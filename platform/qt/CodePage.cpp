#include "platform/qt/CodePage.h"

#include <langinfo.h>

#include <QByteArray>
#include <clocale>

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

CodePage LocaleCodePage() {
    // The toolkit sets the whole locale from the environment in the same way when it starts, so
    // this changes nothing it would not change itself; and nothing of ours depends on LC_CTYPE.
    static const CodePage page = [] {
        std::setlocale(LC_CTYPE, "");
        return CodePageOfCodeSet(nl_langinfo(CODESET)).value_or(CodePage::Utf8);
    }();
    return page;
}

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

void AppendCodePageMenu(CMenu& menu, CodePage current) {
    auto* popup = new CMenu;  // the system menu owns it from the AppendMenu on
    for (const Entry& e : kEntries) popup->AppendMenu(MF_STRING | MFT_RADIOCHECK, e.nID, e.text);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()), "文字コード(&K)");
    CheckCodePage(menu, current);
}

void CheckCodePage(CMenu& menu, CodePage page) {
    menu.CheckMenuRadioItem(SC_CODEPAGE_UTF8, SC_CODEPAGE_EUC_JP, CommandOfCodePage(page),
                            MF_BYCOMMAND);
}

}  // namespace platform
