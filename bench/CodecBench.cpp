// Reading the boxes' bytes character by character, as laying out a line does, in each code page;
// and the one-off cost of building a code page's tables on first use.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdint>
#include <random>

#include "platform/qt/IconvCodec.h"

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
void ShiftJisRandom(benchmark::State& state) {
    ReadAll(state, platform::ShiftJisCodec(), RandomBytes());
}
void EucJpRandom(benchmark::State& state) { ReadAll(state, platform::EucJpCodec(), RandomBytes()); }

void BuildTables(benchmark::State& state, const char* iconvName) {
    for (auto _ : state) {
        platform::IconvCodec codec("bench", iconvName);
        benchmark::DoNotOptimize(codec.next("a", "a" + 1));
    }
}

BENCHMARK(ShiftJisText)->Name("next/Shift_JIS/japanese_4MiB");
BENCHMARK(EucJpText)->Name("next/EUC-JP/japanese_4MiB");
BENCHMARK(ShiftJisRandom)->Name("next/Shift_JIS/random_4MiB");
BENCHMARK(EucJpRandom)->Name("next/EUC-JP/random_4MiB");
BENCHMARK_CAPTURE(BuildTables, sjis, "CP932")
    ->Name("tables/Shift_JIS")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildTables, eucjp, "EUC-JP")
    ->Name("tables/EUC-JP")
    ->Unit(benchmark::kMillisecond);

}  // namespace
