// Reading the boxes' bytes character by character, as laying out a line does, in each code page;
// and the one-off cost of building a code page's tables on first use.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <random>

#include "platform/qt/IconvCodec.h"
#include "platform/qt/TextCodec.h"

namespace {

using platform::TextCodec;

constexpr qsizetype kTextSize = 4 << 20;

// Japanese text with ASCII words, half-width katakana and symbols, in the code page.
QByteArray JapaneseIn(const TextCodec& codec) {
    const QByteArray line("日本語の文章と ASCII words 12345, ｶﾀｶﾅ 〒★ を混ぜた一行。\n");
    QByteArray utf8;
    while (utf8.size() < kTextSize) utf8 += line;
    return codec.fromUtf8(utf8).value_or(QByteArray());
}

QByteArray RandomBytes() {
    std::mt19937 random(12345);  // a fixed start value: the same bytes on every run
    QByteArray bytes(kTextSize, Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

void ReadAll(benchmark::State& state, const TextCodec& codec, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        state.SkipWithError("no text in this code page");
        return;
    }
    std::uint64_t characters = 0;
    for (auto _ : state) {
        const char* p = bytes.constData();
        const char* const end = p + bytes.size();
        while (p < end) {
            const TextCodec::Char c = codec.next(p, end);
            benchmark::DoNotOptimize(c.ch);
            p += c.length;
            ++characters;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["chars"] =
        benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsRate);
}

void ShiftJisText(benchmark::State& state) {
    ReadAll(state, platform::ShiftJisCodec(), JapaneseIn(platform::ShiftJisCodec()));
}
void EucJpText(benchmark::State& state) {
    ReadAll(state, platform::EucJpCodec(), JapaneseIn(platform::EucJpCodec()));
}
// The same text in UTF-8 through the boxes' UTF-8 codec, to compare with.
void Utf8Text(benchmark::State& state) {
    ReadAll(state, platform::Utf8Codec(), JapaneseIn(platform::Utf8Codec()));
}
void ShiftJisRandom(benchmark::State& state) {
    ReadAll(state, platform::ShiftJisCodec(), RandomBytes());
}
void EucJpRandom(benchmark::State& state) { ReadAll(state, platform::EucJpCodec(), RandomBytes()); }

// Whole texts as a paste and a copy meet them: text from other programs into the code page, and
// the box's bytes out as text.
void FromUtf8(benchmark::State& state, const TextCodec& codec) {
    const QByteArray line("日本語の文章と ASCII words 12345, ｶﾀｶﾅ 〒★ を混ぜた一行。\n");
    QByteArray utf8;
    while (utf8.size() < kTextSize) utf8 += line;
    for (auto _ : state) {
        std::optional<QByteArray> bytes = codec.fromUtf8(utf8);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * utf8.size());
}

void ToUtf8(benchmark::State& state, const TextCodec& codec) {
    const QByteArray bytes = JapaneseIn(codec);
    for (auto _ : state) {
        QByteArray utf8 = codec.toUtf8(bytes);
        benchmark::DoNotOptimize(utf8);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BuildTables(benchmark::State& state, const char* iconvName) {
    for (auto _ : state) {
        platform::IconvCodec codec("bench", iconvName);
        benchmark::DoNotOptimize(codec.next("a", "a" + 1));
    }
}

BENCHMARK(ShiftJisText)->Name("next/Shift_JIS/japanese_4MiB");
BENCHMARK(EucJpText)->Name("next/EUC-JP/japanese_4MiB");
BENCHMARK(Utf8Text)->Name("next/UTF-8/japanese_4MiB");
BENCHMARK(ShiftJisRandom)->Name("next/Shift_JIS/random_4MiB");
BENCHMARK(EucJpRandom)->Name("next/EUC-JP/random_4MiB");
BENCHMARK_CAPTURE(FromUtf8, sjis, platform::ShiftJisCodec())
    ->Name("fromUtf8/Shift_JIS/japanese_4MiB");
BENCHMARK_CAPTURE(FromUtf8, eucjp, platform::EucJpCodec())->Name("fromUtf8/EUC-JP/japanese_4MiB");
BENCHMARK_CAPTURE(ToUtf8, sjis, platform::ShiftJisCodec())->Name("toUtf8/Shift_JIS/japanese_4MiB");
BENCHMARK_CAPTURE(ToUtf8, eucjp, platform::EucJpCodec())->Name("toUtf8/EUC-JP/japanese_4MiB");
BENCHMARK_CAPTURE(BuildTables, sjis, "CP932")
    ->Name("tables/Shift_JIS")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildTables, eucjp, "EUC-JP")
    ->Name("tables/EUC-JP")
    ->Unit(benchmark::kMillisecond);

}  // namespace
