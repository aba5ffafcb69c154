#include "platform/qt/TransferLimits.h"

namespace platform {

bool TransferGivenUp(const TransferProgress& p) {
    if (p.silentMs > kTransferSilenceMs) return true;
    if (p.elapsedMs <= kTransferTotalMs) return false;
    // Past the minute only a fast transfer goes on: bytes per second above the pace, compared
    // without dividing (bytes * 1000 stays far inside 64 bits for any text a box can hold).
    return p.bytes * 1000 <= kTransferFastBytesPerSecond * p.elapsedMs;
}

}  // namespace platform
