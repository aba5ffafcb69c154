// What the fuzz target holds PercentDecode and PercentEncode to, for any bytes at all: the same
// checks for the fuzzer and for the normal test run, which replays fuzz/corpus through them.
#pragma once

#include <string_view>

namespace fuzz {

// BrokenPercentHexPromise runs both conversions on input in every form the program uses and
// returns the first promise of their contract they break, in words, or nullptr if they keep all.
const char* BrokenPercentHexPromise(std::string_view input);

}  // namespace fuzz
