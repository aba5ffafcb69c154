// libFuzzer target: PercentDecode and PercentEncode on any bytes at all, held to their contract.
// A broken promise aborts with a line saying which one, so that libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/PercentHexChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Lengths are ints, and encoding triples them.
    if (size > 1 << 28) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const char* broken = fuzz::BrokenPercentHexPromise(input)) {
        std::fprintf(stderr, "percent_decode_fuzz: broken: %s\n", broken);
        std::abort();
    }
    return 0;
}
