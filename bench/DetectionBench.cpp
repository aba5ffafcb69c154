// What 自動判定 adds to a decode: the percent-hex decode of a 100 MB text alone, and the same
// decode followed by telling the code page from its result, for text in each code page. The
// detector looks at a bounded sample (ByteSample), so the second should cost next to nothing
// more; the window-level figure is WindowBench's BM_DecodeHundredMegabytes.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <string>
#include <string_view>

#include "conversion/PercentHex.h"
#include "platform/qt/CodePageDetector.h"
#include "platform/qt/TextCodec.h"

namespace {

using platform::CodePage;

constexpr int kTextBytes = 100 * 1000 * 1000;

// Lines of Japanese sentences with ASCII in them, in the code page, to about kTextBytes.
CString TextIn(CodePage page) {
    const QByteArray line = platform::CodecOf(page)
                                .fromUtf8(
                                    "お世話になっております。来週の会議（第3会議室、14:00）の"
                                    "資料を送ります。ｶﾀｶﾅ and ASCII words.\n")
                                .value_or(QByteArray());
    std::string text;
    text.reserve(kTextBytes + static_cast<std::size_t>(line.size()));
    while (text.size() < kTextBytes) text.append(line.constData(), line.size());
    return CString(text.data(), static_cast<int>(text.size()));
}

void Decode(benchmark::State& state, bool detecting) {
    const CodePage page = static_cast<CodePage>(state.range(0));
    CString encoded = PercentEncode(TextIn(page));
    CString plain;
    CodePage told = page;
    for (auto _ : state) {
        PercentDecodeInto(encoded, plain);
        if (detecting)
            told = platform::DetectCodePage(
                std::string_view(plain.GetString(), static_cast<std::size_t>(plain.GetLength())),
                CodePage::Utf8);
        benchmark::DoNotOptimize(plain.GetString());
    }
    if (told != page) state.SkipWithError("the code page was told wrong");
    state.SetLabel(platform::CodecOf(page).name());
    state.SetBytesProcessed(state.iterations() * plain.GetLength());
}

void BM_Decode(benchmark::State& state) { Decode(state, false); }
void BM_DecodeAndDetect(benchmark::State& state) { Decode(state, true); }

// Telling the code page of the decoded text alone.
void BM_Detect(benchmark::State& state) {
    const CodePage page = static_cast<CodePage>(state.range(0));
    const CString text = TextIn(page);
    const std::string_view bytes(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    for (auto _ : state) benchmark::DoNotOptimize(platform::DetectCodePage(bytes, CodePage::Utf8));
    state.SetLabel(platform::CodecOf(page).name());
}

#define PAGES                                       \
    Arg(static_cast<int>(CodePage::Utf8))           \
        ->Arg(static_cast<int>(CodePage::ShiftJis)) \
        ->Arg(static_cast<int>(CodePage::EucJp))

BENCHMARK(BM_Decode)->PAGES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndDetect)->PAGES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Detect)->PAGES->Unit(benchmark::kMicrosecond);

}  // namespace
