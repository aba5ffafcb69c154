// What a conversion into a fresh result cannot go below: getting its output storage from the
// system and writing every byte of it (plus, for decoding, reading its input once). Each reports
// the bytes of the input of the conversion it stands beside, so that rates compare directly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/BenchInputs.h"

namespace {

using bench::kLargeText;

// A fresh text of outputBytes, every byte written: a storage this large comes straight from the
// system, so each page is faulted in on its first write, as it is for a fresh conversion result.
void AllocateAndTouch(int outputBytes) {
    CString out;
    char* p = out.GetBufferSetLength(outputBytes);
    std::memset(p, 'x', static_cast<std::size_t>(outputBytes));
    out.ReleaseBuffer(outputBytes);
    benchmark::DoNotOptimize(out.GetString());
    benchmark::ClobberMemory();
}

std::uint64_t ReadOnce(const CString& text) {
    const char* p = text.GetString();
    const auto n = static_cast<std::size_t>(text.GetLength());
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + sizeof sum <= n; i += sizeof sum) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        sum ^= word;
    }
    for (; i < n; ++i) sum ^= static_cast<unsigned char>(p[i]);
    return sum;
}

// Beside encoding n = kLargeText bytes into a fresh result: allocate and touch its 3n output.
void AllocTouch3n(benchmark::State& state) {
    for (auto _ : state) AllocateAndTouch(3 * kLargeText);
    state.SetBytesProcessed(state.iterations() * kLargeText);
}

// Beside decoding an encoded text of 3n bytes into a fresh result: allocate and touch its n
// output and read the 3n input once.
void AllocTouchNRead3n(benchmark::State& state, CString& (*encoded)()) {
    const CString& input = encoded();
    const int n = input.GetLength() / 3;
    for (auto _ : state) {
        AllocateAndTouch(n);
        benchmark::DoNotOptimize(ReadOnce(input));
    }
    state.SetBytesProcessed(state.iterations() * input.GetLength());
}

const bool kRegistered = [] {
    for (auto* b : {
             benchmark::RegisterBenchmark("baseline/alloc_touch_3n/n=64MiB", AllocTouch3n),
             benchmark::RegisterBenchmark("baseline/alloc_touch_n_read_3n/3n=64MiB",
                                          AllocTouchNRead3n, &bench::EncodedRandom),
             benchmark::RegisterBenchmark("baseline/alloc_touch_n_read_3n/3n=192MiB",
                                          AllocTouchNRead3n, &bench::EncodedJapanese),
         }) {
        b->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
