// ICU's charset detector and uchardet side by side on the Japanese sample table, each text in
// Shift_JIS and in EUC-JP: the hit rate per length band of each detector alone (asked for the code
// page outright, and asked which of the two Japanese code pages only), and of the program's whole
// choice (DetectCodePage) with each detector in it, from the other Japanese code page and from
// UTF-8.
// Prints the tables; the program uses whichever does better (ICU; see IcuCharsetGuess.cpp).
#include <uchardet/uchardet.h>
#include <unicode/ucsdet.h>

#include <QByteArray>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/CodePageDetector.h"
#include "platform/qt/TextCodec.h"
#include "platform/tests/JapaneseSamples.h"

namespace {

using platform::CodePage;
namespace pt = platform::testing;

// uchardet's answer as one of the two, or nothing when it names another code page (as it does
// for most short texts) or none.
std::optional<CodePage> UchardetGuess(std::string_view bytes) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), uchardet_delete);
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
    uchardet_data_end(detector.get());
    const std::string name = uchardet_get_charset(detector.get());
    if (name == "SHIFT_JIS" || name == "WINDOWS-31J" || name == "CP932") return CodePage::ShiftJis;
    if (name == "EUC-JP") return CodePage::EucJp;
    return std::nullopt;
}

// ICU's best answer outright, as the detector would be used alone: the most confident of all
// its recognisers, which is often a Western code page for a short text.
std::optional<CodePage> IcuBestMatch(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                              ucsdet_close);
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match) return std::nullopt;
    const char* name = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || !name) return std::nullopt;
    if (std::strcmp(name, "Shift_JIS") == 0) return CodePage::ShiftJis;
    if (std::strcmp(name, "EUC-JP") == 0) return CodePage::EucJp;
    return std::nullopt;
}

struct Detector {
    const char* name;
    platform::JapaneseGuesser alone;  // asked outright
    platform::JapaneseGuesser inChoice;
};

std::string In(CodePage page, std::string_view utf8) {
    const auto bytes = platform::CodecOf(page).fromUtf8(
        QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return bytes ? bytes->toStdString() : std::string();
}

CodePage Other(CodePage page) {
    return page == CodePage::ShiftJis ? CodePage::EucJp : CodePage::ShiftJis;
}

}  // namespace

int main() {
    const Detector detectors[] = {
        {"ICU (ucsdet)", IcuBestMatch, platform::IcuJapaneseGuess},
        {"uchardet", UchardetGuess, UchardetGuess},
    };
    for (const Detector& d : detectors) {
        std::printf("\n%s\n%-10s %-15s %-7s %-7s %-7s %-7s %-7s\n", d.name, "code page", "asked",
                    "2-5", "6-15", "16-40", "41-100", "101-200");
        for (const CodePage page : {CodePage::ShiftJis, CodePage::EucJp}) {
            std::array<int, pt::kLengthBands> samples{}, alone{}, between{}, fromOther{},
                fromUtf8{};
            for (const pt::JapaneseSample& sample : pt::JapaneseSamples()) {
                const std::size_t band = pt::BandOf(pt::CharacterCount(sample.utf8));
                if (band >= pt::kLengthBands) continue;
                const std::string bytes = In(page, sample.utf8);
                ++samples[band];
                alone[band] += d.alone(bytes) == page;
                between[band] += d.inChoice(bytes) == page;
                fromOther[band] += platform::DetectCodePage(bytes, Other(page), d.inChoice) == page;
                fromUtf8[band] +=
                    platform::DetectCodePage(bytes, CodePage::Utf8, d.inChoice) == page;
            }
            const char* pageName = platform::CodecOf(page).name();
            const std::pair<const char*, const std::array<int, pt::kLengthBands>*> rows[] = {
                {"alone", &alone},
                {"of the two", &between},
                {"from the other", &fromOther},
                {"from UTF-8", &fromUtf8}};
            for (const auto& [label, hits] : rows) {
                std::printf("%-10s %-15s", pageName, label);
                for (std::size_t b = 0; b < pt::kLengthBands; ++b)
                    std::printf(" %3d/%-3d", (*hits)[b], samples[b]);
                std::printf("\n");
            }
        }
    }
    return 0;
}
