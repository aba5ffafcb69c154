// TransferLimits: when a paste from another program that is still arriving is given up.
//
// An owner that stops answering must not hold the window for long, yet a large text sent at a
// good pace must arrive whole however long it takes. So a transfer ends after 10 s in which
// nothing arrived, and after 60 s in all unless it has brought more than 1 MB a second.
#pragma once

#include <cstdint>

namespace platform {

struct TransferProgress {
    std::int64_t elapsedMs;  // since the paste asked
    std::int64_t silentMs;   // since the last reply or piece arrived
    std::int64_t bytes;      // arrived so far
};

constexpr std::int64_t kTransferSilenceMs = 10'000;
constexpr std::int64_t kTransferTotalMs = 60'000;
constexpr std::int64_t kTransferFastBytesPerSecond = 1'000'000;

bool TransferGivenUp(const TransferProgress& progress);

}  // namespace platform
