// Shift_JIS or EUC-JP through ICU's charset detector (ucsdet), which weighs how often the
// characters of real Japanese text occur in each reading. Chosen over uchardet, which names a
// Western code page for most short Japanese texts and guesses wrong more often where it names a
// Japanese one: bench/DetectorComparison.cpp measures both on the same samples.
#include <unicode/ucsdet.h>

#include <climits>
#include <cstring>
#include <memory>

#include "platform/qt/CodePageDetector.h"

namespace platform {

std::optional<CodePage> IcuJapaneseGuess(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                              ucsdet_close);
    if (U_FAILURE(status) || bytes.size() > INT32_MAX) return std::nullopt;
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t found = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &found, &status);
    if (U_FAILURE(status)) return std::nullopt;
    // Each recogniser answers only where the bytes are its code page at all.
    int32_t shiftJis = 0, eucJp = 0;
    for (int32_t i = 0; i < found; ++i) {
        const char* name = ucsdet_getName(matches[i], &status);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_FAILURE(status) || !name) return std::nullopt;
        if (std::strcmp(name, "Shift_JIS") == 0) shiftJis = confidence;
        if (std::strcmp(name, "EUC-JP") == 0) eucJp = confidence;
    }
    if (shiftJis == eucJp) return std::nullopt;  // a short text gets the same low mark from both
    return shiftJis > eucJp ? CodePage::ShiftJis : CodePage::EucJp;
}

}  // namespace platform
