// The fast paths of the percent-hex conversions, fenced off from the table code of PercentHex.cpp.
// A kernel takes what it can from the start of its input and says how much it took; the table code
// finishes the rest and is the measure of what a kernel must produce. Not for the program's use:
// PercentEncode and PercentDecode call these, and the kernel test holds them to the reference.
#pragma once

#include <cstddef>

namespace percenthex {

// Encoded bytes the decoding kernel takes at a time: sixteen escapes.
inline constexpr std::size_t kDecodeGroup = 48;

// EncodeKernel encodes a prefix of in[0, n) as PercentEncode does, three bytes at out for each
// byte taken, and returns how many it took: n rounded down to a multiple of sixteen where the
// processor has the fast path, 0 where it has none. out must have room for 3 * n bytes.
std::size_t EncodeKernel(const unsigned char* in, std::size_t n, char* out);

// DecodeKernel decodes the longest prefix of in[0, n) that is whole groups of sixteen well-formed
// escapes ("%" and two digits, either case), upper-cases those groups in place and writes a third
// as many bytes at out. It returns the input bytes taken, a multiple of kDecodeGroup: 0 at a group
// with anything else in it, at a short tail, or where the processor has no fast path. Nothing from
// in[taken] on is changed, and nothing past in[n - 1] is read.
std::size_t DecodeKernel(unsigned char* in, std::size_t n, unsigned char* out);

}  // namespace percenthex
