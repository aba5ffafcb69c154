#include "platform/qt/CodePageDetector.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/qt/ByteSample.h"
#include "platform/qt/TextCodec.h"

namespace platform {

namespace {

// A byte of a cut piece this close to the cut may belong to a character the cut split.
constexpr std::ptrdiff_t kCutSlack = 3;

// Whether a text written in the code page would hold this character: not a byte that starts no
// character, not a C1 control (which glibc's EUC-JP reads single bytes 80 to 9F as), not a
// private-use character (Shift_JIS's user-defined area). ASCII reads the same in every code page,
// controls included, so it says nothing either way.
bool IsPlausible(char32_t ch) {
    if (ch == TextCodec::kNotText) return false;
    if (ch >= 0x80 && ch < 0xA0) return false;
    return ch < 0xE000 || ch > 0xF8FF;
}

// The characters of the sample that no text written in the code page would hold.
int Implausible(const std::vector<SamplePiece>& pieces, CodePage page) {
    const TextCodec& codec = CodecOf(page);
    int count = 0;
    for (const SamplePiece& piece : pieces) {
        const char* const begin = piece.bytes.data();
        const char* const end = begin + piece.bytes.size();
        for (const char* p = begin; p < end;) {
            const TextCodec::Char c = codec.next(p, end);
            const bool nearCut = (piece.cutAtStart && p - begin < kCutSlack) ||
                                 (piece.cutAtEnd && end - p < kCutSlack);
            if (!IsPlausible(c.ch) && !nearCut) ++count;
            p += c.length;
        }
    }
    return count;
}

// How the sample reads in Shift_JIS and in EUC-JP: half-width katakana are rare in real text,
// and what most bytes of EUC-JP's double-byte characters read as in Shift_JIS.
struct KanaCounts {
    int halfWidthInShiftJis = 0;
    int halfWidthInEucJp = 0;
    int doubleByteInShiftJis = 0;
};

KanaCounts CountKana(const std::vector<SamplePiece>& pieces) {
    KanaCounts counts;
    for (const CodePage page : {CodePage::ShiftJis, CodePage::EucJp}) {
        const TextCodec& codec = CodecOf(page);
        for (const SamplePiece& piece : pieces) {
            const char* const end = piece.bytes.data() + piece.bytes.size();
            for (const char* p = piece.bytes.data(); p < end;) {
                const TextCodec::Char c = codec.next(p, end);
                const bool halfWidth = c.ch >= 0xFF61 && c.ch <= 0xFF9F;
                if (page == CodePage::ShiftJis) {
                    counts.halfWidthInShiftJis += halfWidth;
                    counts.doubleByteInShiftJis += c.length == 2;
                } else {
                    counts.halfWidthInEucJp += halfWidth;
                }
                p += c.length;
            }
        }
    }
    return counts;
}

// Bytes that read as text in both Japanese code pages and that the detector could not place.
// EUC-JP's double-byte characters mostly read in Shift_JIS as half-width katakana, mixed with
// kanji where a byte E0 to EF leads, and EUC-JP itself then holds no half-width katakana. Bytes
// that read in Shift_JIS as half-width katakana alone may be either (ｺﾝﾋﾟｭｰﾀｰ is four kanji in
// EUC-JP): a long text keeps the choice in force, while a short one from UTF-8, which can draw
// neither, is more likely EUC-JP kanji than a katakana word. Anything else keeps the choice in
// force, and from UTF-8 goes to Shift_JIS.
CodePage Undecided(const std::vector<SamplePiece>& pieces, CodePage current, bool isShort) {
    const KanaCounts kana = CountKana(pieces);
    if (kana.halfWidthInEucJp == 0 && kana.halfWidthInShiftJis > 0 &&
        (kana.doubleByteInShiftJis > 0 || isShort))
        return CodePage::EucJp;
    return current == CodePage::Utf8 ? CodePage::ShiftJis : current;
}

}  // namespace

CodePage DetectCodePage(std::string_view bytes, CodePage current, JapaneseGuesser guess) {
    return DetectCodePage(SampleOf(bytes), current, guess);
}

CodePage DetectCodePage(const std::vector<SamplePiece>& pieces, CodePage current,
                        JapaneseGuesser guess) {
    std::size_t nonAscii = 0;
    for (const SamplePiece& piece : pieces)
        nonAscii += static_cast<std::size_t>(
            std::count_if(piece.bytes.begin(), piece.bytes.end(),
                          [](char b) { return static_cast<unsigned char>(b) >= 0x80; }));
    if (nonAscii == 0) return current;

    constexpr std::array kPages = {CodePage::Utf8, CodePage::ShiftJis, CodePage::EucJp};
    std::array<int, kPages.size()> bad{};
    bad[0] = Implausible(pieces, CodePage::Utf8);
    if (bad[0] == 0) return CodePage::Utf8;
    for (std::size_t i = 1; i < kPages.size(); ++i) bad[i] = Implausible(pieces, kPages[i]);

    if (bad[1] == 0 && bad[2] == 0) {
        // One or two double-byte characters are text in both often enough to be no evidence:
        // the Japanese choice in force stays (from UTF-8, which can draw neither, see Undecided).
        if (nonAscii <= 4)
            return current == CodePage::Utf8 ? Undecided(pieces, current, true) : current;
        std::string joined;
        std::string_view sample = pieces.front().bytes;
        if (pieces.size() > 1) {
            for (const SamplePiece& piece : pieces) (joined += piece.bytes) += '\n';
            sample = joined;
        }
        if (const std::optional<CodePage> told = guess(sample)) return *told;
        return Undecided(pieces, current, false);
    }
    // The fewest characters that are no text, the current choice among equals.
    const int fewest = *std::min_element(bad.begin(), bad.end());
    for (std::size_t i = 0; i < kPages.size(); ++i)
        if (kPages[i] == current && bad[i] == fewest) return current;
    for (std::size_t i = 0; i < kPages.size(); ++i)
        if (bad[i] == fewest) return kPages[i];
    return current;
}

}  // namespace platform
