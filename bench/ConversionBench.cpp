// Encoding and decoding throughput, in bytes of input per second, into a fresh result (as the
// program does it) and into storage kept from the previous round.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/BenchInputs.h"
#include "conversion/PercentHex.h"
#include "conversion/PercentHexReference.h"

namespace {

using Plain = const CString& (*)();
using Encoded = CString& (*)();

// Giving the library the result's address and then clobbering memory makes the compiler treat the
// written bytes as read, so it cannot drop the conversion as dead work.
void Publish(const CString& result) {
    benchmark::DoNotOptimize(result.GetString());
    benchmark::ClobberMemory();
}

// A fast path that converts wrongly would look like a win, so each benchmark checks what it
// produced once the clock has stopped, against the plain reference coder.
bool EncodesTo(const CString& encoded, std::string_view plain) {
    return encoded.View() == reference::Encode(plain);
}

// The result lives inside the loop, so each timed round pays for obtaining its storage, filling it
// and releasing it.
void EncodeFresh(benchmark::State& state, Plain plain) {
    const CString& input = plain();
    for (auto _ : state) {
        CString r = PercentEncode(input);
        Publish(r);
    }
    // The rate counts input bytes, not the bytes written: a round over 64 MiB of plain text counts
    // 64 MiB, although its encoding takes 192 MiB.
    state.SetBytesProcessed(state.iterations() * input.GetLength());
    // The loop's results are gone by now, so the check encodes once more, outside the timing.
    if (!EncodesTo(PercentEncode(input), input.View()))
        state.SkipWithError("encoded text is not what it should be");
}

void EncodeReused(benchmark::State& state, Plain plain) {
    const CString& input = plain();
    CString out;
    PercentEncodeInto(input, out);  // so that every timed round finds the storage in place
    for (auto _ : state) {
        PercentEncodeInto(input, out);
        Publish(out);
    }
    state.SetBytesProcessed(state.iterations() * input.GetLength());
    // Here the check reads what the last timed round left in the reused storage, so no further
    // encoding is needed.
    if (!EncodesTo(out, input.View())) state.SkipWithError("encoded text is not what it should be");
}

// The expected text comes as a function and is called only after the loop, which keeps building it
// out of the timing.
void DecodeFresh(benchmark::State& state, Encoded encoded, std::string_view (*want)()) {
    CString& input = encoded();
    for (auto _ : state) {
        CString r = PercentDecode(input);
        Publish(r);
    }
    state.SetBytesProcessed(state.iterations() * input.GetLength());
    if (PercentDecode(input).View() != want())
        state.SkipWithError("decoded text differs from the original");
}

void DecodeReused(benchmark::State& state, Encoded encoded, std::string_view (*want)()) {
    CString& input = encoded();
    CString out;
    // An untimed first decode, so that the timed rounds start with storage already in place.
    PercentDecodeInto(input, out);
    for (auto _ : state) {
        PercentDecodeInto(input, out);
        Publish(out);
    }
    state.SetBytesProcessed(state.iterations() * input.GetLength());
    if (out.View() != want()) state.SkipWithError("decoded text differs from the original");
}

// Encoding took only whole escapes: 67108864 / 3 gives 22369621 source bytes and 67108863 encoded
// ones, so dividing the encoded length by 3 gives back the prefix to compare with.
std::string_view RandomPrefix() {
    return bench::RandomBytes().View().substr(0, bench::EncodedRandom().GetLength() / 3);
}
std::string_view JapaneseView() { return bench::JapaneseText().View(); }

// Initialising this constant registers the benchmarks. They receive function addresses, not texts,
// so a large text is built only when a benchmark first asks for it.
const bool kRegistered = [] {
    for (auto* b : {
             benchmark::RegisterBenchmark("encode/random/fresh", EncodeFresh, &bench::RandomBytes),
             benchmark::RegisterBenchmark("encode/random/reused", EncodeReused,
                                          &bench::RandomBytes),
             benchmark::RegisterBenchmark("encode/japanese/fresh", EncodeFresh,
                                          &bench::JapaneseText),
             benchmark::RegisterBenchmark("encode/japanese/reused", EncodeReused,
                                          &bench::JapaneseText),
             benchmark::RegisterBenchmark("decode/random/fresh", DecodeFresh, &bench::EncodedRandom,
                                          &RandomPrefix),
             benchmark::RegisterBenchmark("decode/random/reused", DecodeReused,
                                          &bench::EncodedRandom, &RandomPrefix),
             benchmark::RegisterBenchmark("decode/japanese/fresh", DecodeFresh,
                                          &bench::EncodedJapanese, &JapaneseView),
             benchmark::RegisterBenchmark("decode/japanese/reused", DecodeReused,
                                          &bench::EncodedJapanese, &JapaneseView),
         }) {
        // Rates are then worked out from wall-clock time instead of CPU time.
        b->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
