#include "bench/BenchInputs.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string_view>

#include "conversion/PercentHex.h"

namespace bench {

namespace {

// mt19937_64 is fully defined by the standard, and picking by modulo (not a distribution, whose
// algorithm each library chooses) keeps the texts byte-for-byte the same everywhere.
std::mt19937_64 MakeGenerator() { return std::mt19937_64(20261218); }

// Picked with equal odds, these put about three quarters of the bytes in three-byte characters and
// the rest in ASCII.
constexpr std::string_view kPieces[] = {
    "変換",     "文字列", "テキスト",   "ファイル", "設定",    "入力",     "出力",
    "日本語",   "漢字",   "ひらがな",   "カタカナ", "東京都",  "令和八年", "パーセント",
    "十六進数", "ボタン", "ウィンドウ", "の",       "を",      "に",       "は",
    "が",       "して",   "します",     "でした",   "、",      "。",       "「",
    "」",       "（",     "）",         "ー",       "　",      " ",        " ",
    " ",        "\r\n",   "\r\n",       "abc",      "Quorvel", "UTF-8",    "2026",
    "12:34",    "OK",     "%",          "A-Z",      "x = 1;",  "https://", ".txt",
    "100%",     "v1.0",   "ID",         "tab\t",    "e-mail",  "hex",      "no.",
};
constexpr int kPieceCount = static_cast<int>(std::size(kPieces));

CString MakeRandomBytes() {
    auto next = MakeGenerator();
    CString text;
    char* p = text.GetBufferSetLength(kLargeText);
    for (int i = 0; i < kLargeText; i += 8) {
        std::uint64_t word = next();
        for (int k = 0; k < 8; ++k, word >>= 8) p[i + k] = static_cast<char>(word & 0xFF);
    }
    text.ReleaseBuffer(kLargeText);
    return text;
}

CString MakeJapaneseText() {
    auto next = MakeGenerator();
    CString text;
    text.Preallocate(kLargeText);
    std::size_t longest = 0;
    for (std::string_view piece : kPieces) longest = std::max(longest, piece.size());
    // Whole pieces only, then ASCII padding, so that no character is cut at the end.
    while (static_cast<std::size_t>(text.GetLength()) + longest <= kLargeText) {
        text += kPieces[next() % kPieceCount];
    }
    while (text.GetLength() < kLargeText) text += ' ';
    return text;
}

CString MakeEncodedRandom() {
    constexpr int kEscapes = kLargeText / 3;
    return PercentEncode(CString(RandomBytes().View().substr(0, kEscapes)));
}

}  // namespace

const CString& RandomBytes() {
    static const CString text = MakeRandomBytes();
    return text;
}

const CString& JapaneseText() {
    static const CString text = MakeJapaneseText();
    return text;
}

CString& EncodedRandom() {
    static CString text = MakeEncodedRandom();
    return text;
}

CString& EncodedJapanese() {
    static CString text = PercentEncode(JapaneseText());
    return text;
}

}  // namespace bench
