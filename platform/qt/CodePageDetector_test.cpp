// The code page told from the bytes: the sample table in each code page, with its hit rate per
// length band; the texts too short to tell, which keep the current choice; long texts, of which
// only a sample is looked at.
#include "platform/qt/CodePageDetector.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "platform/qt/ByteSample.h"
#include "platform/qt/TextCodec.h"
#include "platform/tests/JapaneseSamples.h"

namespace {

using platform::CodePage;
namespace pt = platform::testing;

constexpr std::array kPages = {CodePage::Utf8, CodePage::ShiftJis, CodePage::EucJp};

const char* NameOf(CodePage page) { return platform::CodecOf(page).name(); }

// utf8 as bytes of page, through iconv as the boxes' codecs write it.
std::string In(CodePage page, std::string_view utf8) {
    const std::optional<QByteArray> bytes = platform::CodecOf(page).fromUtf8(
        QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())));
    EXPECT_TRUE(bytes) << std::string(utf8) << " has no place in " << NameOf(page);
    return bytes ? bytes->toStdString() : std::string();
}

CodePage Other(CodePage page) {
    return page == CodePage::ShiftJis ? CodePage::EucJp : CodePage::ShiftJis;
}

// Where the choice starts from when the text arrives: the text's own code page (which should
// stay), the other Japanese one, and UTF-8 (where the program starts in most locales).
enum From { kItself, kOther, kUtf8, kFroms };

TEST(CodePageDetector, SampleTableHitRatePerLengthBand) {
    struct Band {
        int samples = 0;
        std::array<int, kFroms> hits{};
    };
    // Below these, something got worse; the figures reached are printed. A short text written in
    // EUC-JP often reads as text in Shift_JIS too, and then keeps the Japanese choice in force.
    struct Least {
        CodePage page;
        std::array<std::array<double, pt::kLengthBands>, kFroms> rate;
    };
    const Least kLeast[] = {
        {CodePage::ShiftJis,
         {{{1.0, 0.95, 1.0, 1.0, 1.0}, {1.0, 0.95, 1.0, 1.0, 1.0}, {1.0, 0.95, 1.0, 1.0, 1.0}}}},
        {CodePage::EucJp,
         {{{1.0, 1.0, 1.0, 1.0, 1.0}, {0.75, 0.8, 1.0, 1.0, 1.0}, {0.9, 0.8, 1.0, 1.0, 1.0}}}},
    };
    for (const Least& least : kLeast) {
        const CodePage page = least.page;
        const CodePage from[kFroms] = {page, Other(page), CodePage::Utf8};
        std::array<Band, pt::kLengthBands> bands{};
        for (const pt::JapaneseSample& sample : pt::JapaneseSamples()) {
            const std::size_t band = pt::BandOf(pt::CharacterCount(sample.utf8));
            ASSERT_LT(band, pt::kLengthBands) << sample.utf8;
            const std::string bytes = In(page, sample.utf8);
            ++bands[band].samples;
            for (int f = 0; f < kFroms; ++f) {
                const CodePage told = platform::DetectCodePage(bytes, from[f]);
                if (told == page) ++bands[band].hits[f];
                EXPECT_NE(told, CodePage::Utf8) << sample.utf8 << " in " << NameOf(page);
            }
        }
        int total = 0;
        for (std::size_t b = 0; b < pt::kLengthBands; ++b) {
            total += bands[b].samples;
            ASSERT_GT(bands[b].samples, 0) << "band " << b;
            std::printf("%-9s %3zu-%-3zu characters, %2d samples; told right from", NameOf(page),
                        pt::kBandFirst[b], pt::kBandLast[b], bands[b].samples);
            for (int f = 0; f < kFroms; ++f) {
                const double rate = static_cast<double>(bands[b].hits[f]) / bands[b].samples;
                std::printf(" %s %3.0f%%", NameOf(from[f]), 100 * rate);
                EXPECT_GE(rate, least.rate[f][b])
                    << NameOf(page) << " band " << b << " from " << NameOf(from[f]);
            }
            std::printf("\n");
        }
        EXPECT_GE(total, 60) << NameOf(page);
    }
}

TEST(CodePageDetector, UnicodeTextIsUtf8WhicheverPageIsInForce) {
    for (const pt::JapaneseSample& sample : pt::JapaneseSamples())
        for (const CodePage current : kPages)
            EXPECT_EQ(platform::DetectCodePage(sample.utf8, current), CodePage::Utf8)
                << sample.utf8 << " from " << NameOf(current);
}

TEST(CodePageDetector, TextsThatDoNotTellKeepTheCurrentChoice) {
    struct Case {
        const char* name;
        std::string_view bytes;
        CodePage fromUtf8;
    };
    const Case cases[] = {
        {"nothing", "", CodePage::Utf8},
        {"ASCII, the same in all three", "Tokyo 2024-05-03\r\n\t%41", CodePage::Utf8},
        {"あい in EUC-JP is four half-width kana in Shift_JIS", "\xA4\xA2\xA4\xA4",
         CodePage::EucJp},
        {"ｱｲ in Shift_JIS is one kanji in EUC-JP", "\xB1\xB2", CodePage::EucJp},
        {"札幌 in EUC-JP", "\xBB\xA5\xB6\xCB", CodePage::EucJp},
        {"one double-byte character with ASCII around it", "No.\xB0\xA1 (1)", CodePage::EucJp},
        {"ｱｲｳ in EUC-JP is three kanji in Shift_JIS", "\x8E\xB1\x8E\xB2\x8E\xB3",
         CodePage::ShiftJis},
    };
    for (const Case& c : cases) {
        for (const CodePage current : {CodePage::ShiftJis, CodePage::EucJp})
            EXPECT_EQ(platform::DetectCodePage(c.bytes, current), current)
                << c.name << " from " << NameOf(current);
        // UTF-8 cannot draw them: the reading with fewer half-width kana.
        EXPECT_EQ(platform::DetectCodePage(c.bytes, CodePage::Utf8), c.fromUtf8) << c.name;
    }
}

TEST(CodePageDetector, TextsThatTell) {
    struct Case {
        const char* name;
        std::string_view bytes;
        CodePage want;
    };
    const Case cases[] = {
        {"こんにちは in Shift_JIS", "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", CodePage::ShiftJis},
        {"こんにちは in EUC-JP", "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF", CodePage::EucJp},
        {"こんにちは in UTF-8", "こんにちは", CodePage::Utf8},
        {"é, valid UTF-8 though it reads in both others", "\xC3\xA9", CodePage::Utf8},
        {"あ in Shift_JIS, which EUC-JP cannot read", "\x82\xA0", CodePage::ShiftJis},
        {"Shift_JIS with a stray byte: the fewest marks",
         "\x82\xB1\x82\xF1\x82\xC9\xFF\x82\xBF\x82\xCD", CodePage::ShiftJis},
        {"C1 controls are no EUC-JP text", "\x93\x8C\x8B\x9E", CodePage::ShiftJis},  // 東京
    };
    for (const Case& c : cases)
        for (const CodePage current : kPages)
            EXPECT_EQ(platform::DetectCodePage(c.bytes, current), c.want)
                << c.name << " from " << NameOf(current);
}

// Sentences from the table joined without line ends, repeated to about size bytes in page: the
// sample's pieces are then cut inside characters.
std::string LongText(CodePage page, std::size_t size, bool lineEnds) {
    std::string one;
    for (const pt::JapaneseSample& sample : pt::JapaneseSamples())
        if (sample.kind == pt::SampleKind::Sentence)
            (one += In(page, sample.utf8)) += lineEnds ? "\n" : "";
    std::string text;
    while (text.size() < size) text += one;
    return text;
}

TEST(CodePageDetector, LongTextsAreToldFromASample) {
    for (const CodePage page : kPages)
        for (const bool lineEnds : {true, false}) {
            const std::string text = LongText(page, 600 * 1024, lineEnds);
            for (const CodePage current : kPages)
                EXPECT_EQ(platform::DetectCodePage(text, current), page)
                    << NameOf(page) << (lineEnds ? " lines" : " one line") << " from "
                    << NameOf(current);
        }
    // Japanese only after a long ASCII start is still seen.
    const std::string late =
        std::string(400 * 1024, 'a') + LongText(CodePage::ShiftJis, 200 * 1024, true);
    EXPECT_EQ(platform::DetectCodePage(late, CodePage::Utf8), CodePage::ShiftJis);
}

TEST(CodePageDetector, AnyBytesGiveOneOfTheThree) {
    // Random bytes of every length around the sample's edges: a page, never a read past the end.
    std::mt19937 random(7);  // the same bytes on every run
    constexpr std::size_t kSample = platform::kSampleBytes;
    const std::size_t lengths[] = {
        1, 2, 3, 5, 64, kSample - 1, kSample, kSample + 1, 3 * kSample + 7};
    for (const std::size_t length : lengths)
        for (int run = 0; run < 20; ++run) {
            std::string bytes(length, '\0');
            for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
            for (const CodePage current : kPages) {
                const CodePage told = platform::DetectCodePage(bytes, current);
                EXPECT_TRUE(told == CodePage::Utf8 || told == CodePage::ShiftJis ||
                            told == CodePage::EucJp);
            }
        }
}

TEST(ByteSample, WholeWhenShortPiecesAtLineStartsWhenLong) {
    const std::string shortText = "short\ntext";
    const auto whole = platform::SampleOf(shortText);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].bytes, shortText);
    EXPECT_FALSE(whole[0].cutAtStart || whole[0].cutAtEnd);

    std::string lines;
    while (lines.size() < 1 << 20) lines += "a line of some length\n";
    const auto pieces = platform::SampleOf(lines);
    std::size_t total = 0;
    for (const platform::SamplePiece& piece : pieces) {
        total += piece.bytes.size();
        EXPECT_FALSE(piece.cutAtStart || piece.cutAtEnd);
        const std::size_t at = static_cast<std::size_t>(piece.bytes.data() - lines.data());
        EXPECT_TRUE(at == 0 || lines[at - 1] == '\n') << at;
        EXPECT_EQ(piece.bytes.back(), '\n');
    }
    EXPECT_LE(total, platform::kSampleBytes);
    EXPECT_EQ(pieces.front().bytes.data(), lines.data());
    EXPECT_EQ(pieces.back().bytes.data() + pieces.back().bytes.size(), lines.data() + lines.size());

    const std::string oneLine(1 << 20, 'x');
    const auto cut = platform::SampleOf(oneLine);
    ASSERT_GT(cut.size(), 1u);
    EXPECT_FALSE(cut.front().cutAtStart);
    EXPECT_TRUE(cut.front().cutAtEnd);
    EXPECT_TRUE(cut.back().cutAtStart);
    EXPECT_FALSE(cut.back().cutAtEnd);
}

}  // namespace
