// The texts the conversion benchmarks run on, built once, the same on every run and machine.
#pragma once

#include "platform/CString.h"

namespace bench {

// The size of a "large" text: larger than any cache, so that memory traffic is part of the cost.
constexpr int kLargeText = 64 << 20;

// kLargeText random bytes, every value equally likely.
const CString& RandomBytes();

// kLargeText bytes of UTF-8: Japanese words and punctuation mixed with ASCII words, digits,
// spaces and line breaks, the way text pasted into the box tends to look. Never cut inside a
// character.
const CString& JapaneseText();

// The encoding of random bytes, cut on an escape boundary to the largest length <= kLargeText.
// Not const: decoding upper-cases its argument in place (a no-op here, the form is upper-case).
CString& EncodedRandom();

// PercentEncode(JapaneseText()): 3 * kLargeText bytes. Not const for the same reason.
CString& EncodedJapanese();

}  // namespace bench
