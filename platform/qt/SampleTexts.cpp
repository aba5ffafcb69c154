#include "platform/qt/SampleTexts.h"

#include <algorithm>

#include "platform/qt/IconvCodec.h"
#include "platform/qt/TextCodec.h"

namespace platform::sample {

namespace {

template <qsizetype N>
QByteArray B(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

const QByteArray kLineEnds[] = {B("\n"), B("\r\n"), B("\r")};

// Runs of one piece stay shorter than the longest chunk: the cutter cannot tell where a run of
// characters that may join (Hangul jamo, combining marks) holds boundaries, and cuts a run past
// kMaxBytes inside a cluster, set at once or not; that is a matter of its own. For the same
// reasons flags never come in long runs (and Qt's grapheme finder pairs the regional indicators
// after a pictograph from the second one), so they are among the rare pieces.
constexpr qsizetype kLongestRun = 7000;

// What every code page here reads alike: ASCII, an encoded form, controls.
std::vector<QByteArray> Common() {
    return {B("abc "), B("word"), B("%E3%81%82"), B("x"),    B("  "),
            B("\t"),   B("\0"),   B("\x1B"),      B("\x7F"), B("a\tb")};
}

std::vector<QByteArray> With(std::vector<QByteArray> more) {
    std::vector<QByteArray> all = Common();
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

qsizetype Pick(std::mt19937_64& rng, qsizetype n) {
    return static_cast<qsizetype>(rng() % static_cast<std::uint64_t>(n));
}

const QByteArray& OneOf(std::mt19937_64& rng, const std::vector<QByteArray>& from) {
    return from[static_cast<std::size_t>(Pick(rng, static_cast<qsizetype>(from.size())))];
}

}  // namespace

const std::vector<CodePage>& CodePages() {
    static const std::vector<CodePage> pages = {
        {"UTF8",
         &Utf8Codec(),
         With({B("\xE3\x81\x82\xE3\x81\x84"),    // あい
               B("\xE6\xBC\xA2"),                // 漢
               B("e\xCC\x81"),                   // e, combining acute
               B("\xCC\x81"),                    // a combining mark alone
               B("\xE1\x84\x80\xE1\x85\xA1"),    // Hangul jamo
               B("\xEF\xBE\x8A\xEF\xBE\x9F")}),  // ﾊﾟ
         {B("\xFF"), B("\xE3"), B("\xE3\x81"), B("\x80"), B("\xC3"), B("\xF0\x9F")},
         {B("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9!"),  // man ZWJ woman, no flag next
          B("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"),               // a flag
          B("\xF0\x9F\x87\xBA")}},                             // half a flag
        {"ShiftJIS",
         &ShiftJisCodec(),
         With({B("\x82\xA0\x82\xA2"),    // あい
               B("\x88\x9F"),            // 亜
               B("\x8A\xBF\x8E\x9A"),    // 漢字
               B("\xB1\xB2"),            // ｱｲ
               B("\xB6\xDE"),            // ｶﾞ
               B("\x87\x40"),            // ①
               B("\x83\x41"),            // ア, whose trail byte is "A"
               B("\x93\xFA\x8C\xEA")}),  // 日語, whose trail bytes are lead bytes too: read
                                         // from one byte on, a run of them reads on shifted
         {B("\x81"), B("\x82"), B("\x88"), B("\xFF"), B("\x80"), B("\xA0"), B("\xFD"),
          B("\x81\x7F")},
         {}},
        {"EUCJP",
         &EucJpCodec(),
         With({B("\xA4\xA2\xA4\xA4"),  // あい
               B("\xB0\xA1"),          // 亜
               B("\xB4\xC1\xBB\xFA"),  // 漢字
               B("\x8E\xB1"),          // ｱ
               B("\x8E\xB6\x8E\xDE"),  // ｶﾞ
               B("\x8F\xB0\xA1"),      // 丂, three bytes
               B("\x8F\xAB\xB1")}),    // é, three bytes
         {B("\xB0"), B("\xA4"), B("\x8F"), B("\x8F\xB0"), B("\x8E"), B("\xFF"), B("\xA1")},
         {}},
    };
    return pages;
}

QByteArray Text(const CodePage& page, std::mt19937_64& rng, qint64 size, qint64 meanLine) {
    QByteArray text;
    text.reserve(size + 4096);
    qint64 line = 0;
    while (text.size() < size) {
        const int kind = static_cast<int>(rng() % 64);
        QByteArray piece;
        if (kind == 0) {
            // A long run of one character: reading it depends on where it is started.
            const QByteArray& one = OneOf(rng, page.pieces);
            piece =
                one.repeated(std::min<qsizetype>(100 + Pick(rng, 3000), kLongestRun / one.size()));
        } else if (kind < 5) {
            piece = OneOf(rng, page.stray);
        } else if (kind == 5 && !page.rare.empty()) {
            piece = OneOf(rng, page.rare);
        } else {
            piece = OneOf(rng, page.pieces);
        }
        text += piece;
        line += piece.size();
        // Line ends often enough for lines of about meanLine, and now and then an empty line.
        if (Pick(rng, meanLine) < piece.size() || Pick(rng, 2000) == 0) {
            text += kLineEnds[Pick(rng, 3)];
            if (Pick(rng, 20) == 0) text += kLineEnds[Pick(rng, 3)];
            line = 0;
        }
    }
    return text;
}

QByteArray Insertion(const CodePage& page, std::mt19937_64& rng) {
    QByteArray out;
    const int parts = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < parts; ++i) {
        const int kind = static_cast<int>(rng() % 32);
        if (kind < 8) {
            out += OneOf(rng, page.stray);
        } else if (kind < 12) {
            out += kLineEnds[Pick(rng, 3)];
        } else if (kind == 12) {
            const QByteArray& one = OneOf(rng, page.pieces);
            out += one.repeated(std::min<qsizetype>(20 + Pick(rng, 600), kLongestRun / one.size()));
        } else if (kind == 13 && !page.rare.empty()) {
            out += OneOf(rng, page.rare);
        } else {
            out += OneOf(rng, page.pieces);
        }
    }
    return out;
}

}  // namespace platform::sample
