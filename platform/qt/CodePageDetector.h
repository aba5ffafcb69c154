// CodePageDetector: which code page a text's bytes were most likely written in, for the
// 自動判定 entry of the code page menu.
//
// The bytes decide, in this order. Bytes that are all ASCII read the same in every code page and
// keep the current choice. Bytes that read as UTF-8 throughout are UTF-8. Otherwise a code page in
// which the bytes read as text (no mark, no C1 control, no private-use character) wins over one in
// which they do not, and where none does, the one with the fewest that do not. When they read as
// text in both Shift_JIS and EUC-JP, a charset detector made for the job tells them apart. A text
// too short to tell (at most four non-ASCII bytes: one or two double-byte characters) keeps the
// current Japanese choice; so does one the detector cannot place, unless it reads in Shift_JIS as
// the mix of half-width katakana and kanji that EUC-JP text turns into there. From UTF-8, which
// can draw neither, such texts go to a Japanese code page all the same. Only a sample of a long
// text is looked at (ByteSample), so the cost is bounded.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/qt/ByteSample.h"
#include "platform/qt/CodePage.h"

namespace platform {

// Tells Shift_JIS from EUC-JP for bytes that read as text in both; nothing when it cannot.
using JapaneseGuesser = std::optional<CodePage> (*)(std::string_view bytes);

// ICU's charset detector, the one the program uses (IcuCharsetGuess.cpp).
std::optional<CodePage> IcuJapaneseGuess(std::string_view bytes);

// The code page to draw bytes in, current when they do not tell; the first from a sample taken
// already (SampleOf, or pieces read from where the text lies).
CodePage DetectCodePage(const std::vector<SamplePiece>& sample, CodePage current,
                        JapaneseGuesser guess = IcuJapaneseGuess);
CodePage DetectCodePage(std::string_view bytes, CodePage current,
                        JapaneseGuesser guess = IcuJapaneseGuess);

}  // namespace platform
