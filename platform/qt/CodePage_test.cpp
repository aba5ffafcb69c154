// The code set names that choose a code page, and the commands of the code page entries.
#include "platform/qt/CodePage.h"

#include <gtest/gtest.h>

#include "platform/qt/TextCodec.h"

namespace {

using platform::CodePage;

// Case and a missing hyphen make no difference in the rows "utf8" and "eucJP", yet the name has to
// match to its end: a lookup by prefix would take EUC-JP-MS for EUC-JP and SHIFT_JISX0213 for
// Shift_JIS. A null or empty name is valid input and chooses nothing.
TEST(CodePage, CodeSetNamesAsGlibcAndPeopleWriteThem) {
    struct Case {
        const char* codeset;
        std::optional<CodePage> want;
    };
    const Case cases[] = {
        {"UTF-8", CodePage::Utf8},
        {"utf8", CodePage::Utf8},
        {"SHIFT_JIS", CodePage::ShiftJis},
        {"SJIS", CodePage::ShiftJis},
        {"CP932", CodePage::ShiftJis},
        {"WINDOWS-31J", CodePage::ShiftJis},
        {"EUC-JP", CodePage::EucJp},
        {"eucJP", CodePage::EucJp},
        {"ANSI_X3.4-1968", std::nullopt},
        {"ISO-8859-1", std::nullopt},
        {"EUC-JP-MS", std::nullopt},
        {"SHIFT_JISX0213", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::CodePageOfCodeSet(c.codeset), c.want)
            << (c.codeset ? c.codeset : "null");
}

// The language code has to end right after "ja", at the end of the string or at '_', '.' or '@';
// jam_JM is in the table because comparing two letters alone would accept it.
TEST(CodePage, JapaneseLocaleNames) {
    // 自動判定 starts on in these (with a code set of ours), and only in these.
    const struct {
        const char* name;
        bool japanese;
    } cases[] = {
        {"ja_JP.UTF-8", true}, {"ja_JP.eucJP", true}, {"ja_JP.SJIS", true}, {"ja_JP", true},
        {"ja", true},          {"ja.UTF-8", true},    {"ja@x", true},       {"jam_JM", false},
        {"en_US.UTF-8", false}, {"C.UTF-8", false},   {"C", false},         {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsJapaneseLocaleName(c.name), c.japanese) << (c.name ? c.name : "null");
}

TEST(CodePage, EachCodePageHasItsCommandAndCodec) {
    struct Case {
        CodePage page;
        UINT nID;
        const char* codec;
    };
    const Case cases[] = {{CodePage::Utf8, SC_CODEPAGE_UTF8, "UTF-8"},
                          {CodePage::ShiftJis, SC_CODEPAGE_SHIFT_JIS, "Shift_JIS"},
                          {CodePage::EucJp, SC_CODEPAGE_EUC_JP, "EUC-JP"}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::CommandOfCodePage(c.page), c.nID) << c.codec;
        EXPECT_EQ(platform::CodePageOfCommand(c.nID), c.page) << c.codec;
        // As with any WM_SYSCOMMAND code, the low four bits may be set on arrival and must not
        // change the page found, so the three command values have to differ above those bits.
        EXPECT_EQ(platform::CodePageOfCommand(c.nID | 0x000F), c.page) << c.codec << " low bits";
        EXPECT_STREQ(platform::CodecOf(c.page).name(), c.codec);
    }
    // Commands other than the three give no page instead of falling back to a default,
    // SC_CODEPAGE_AUTO included.
    EXPECT_EQ(platform::CodePageOfCommand(SC_CLOSE), std::nullopt);
    EXPECT_EQ(platform::CodePageOfCommand(SC_CODEPAGE_AUTO), std::nullopt);
    EXPECT_EQ(platform::CodePageOfCommand(0x0010), std::nullopt);
}

}  // namespace
