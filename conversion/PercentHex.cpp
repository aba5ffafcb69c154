#include "conversion/PercentHex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "conversion/PercentHexKernel.h"

// The table code here is the whole conversion; the kernels of PercentHexKernel.h only take a head
// start on long runs where the machine has them, and what they leave (a short tail, escapes that
// are not well formed) is finished here.

namespace {

// The longest text whose encoding, three bytes for each, still fits a CString.
constexpr int kMaxEncodable = std::numeric_limits<int>::max() / 3;

// "%XY" for every byte value, four bytes wide so that one store writes an escape; the fourth byte
// lands where the next escape (or the terminator) goes and is overwritten.
using Escape = std::array<char, 4>;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::array<Escape, 256> kEscapes = [] {
    std::array<Escape, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = {'%', kHexDigits[b >> 4], kHexDigits[b & 15], '\0'};
    return table;
}();

// The two digits of every byte value as they lie in memory on a little-endian machine: first
// digit in the low byte.
constexpr std::array<std::uint16_t, 256> kDigitPairs = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<std::uint16_t>(kHexDigits[b >> 4] | kHexDigits[b & 15] << 8);
    return table;
}();

// Digit value of a byte as it reads once upper-cased, or kNotDigit. Lower-case a-f count, since
// decoding upper-cases them first; no other byte does.
constexpr std::uint8_t kNotDigit = 0xFF;
constexpr std::array<std::uint8_t, 256> kDigitValue = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(kNotDigit);
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        table['A' + i] = static_cast<std::uint8_t>(10 + i);
        table['a' + i] = static_cast<std::uint8_t>(10 + i);
    }
    return table;
}();

constexpr std::array<unsigned char, 256> kUpper = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 0x20 : i);
    return table;
}();

// Eight bytes in, twenty-four out, as three word stores instead of eight. Little-endian only.
void EncodeEight(const unsigned char* in, char* out) {
    const auto pair = [in](int k) -> std::uint64_t { return kDigitPairs[in[k]]; };
    constexpr std::uint64_t P = '%';
    const std::uint64_t w0 =
        P | pair(0) << 8 | P << 24 | pair(1) << 32 | P << 48 | (pair(2) & 0xFF) << 56;
    const std::uint64_t w1 =
        pair(2) >> 8 | P << 8 | pair(3) << 16 | P << 32 | pair(4) << 40 | P << 56;
    const std::uint64_t w2 = pair(5) | P << 16 | pair(6) << 24 | P << 40 | pair(7) << 48;
    // One copy per word: a single copy of an array of them goes through the stack.
    std::memcpy(out, &w0, sizeof w0);
    std::memcpy(out + 8, &w1, sizeof w1);
    std::memcpy(out + 16, &w2, sizeof w2);
}

// Encoded bytes the wide decoding path takes at a time.
constexpr int kWideGroup = static_cast<int>(percenthex::kDecodeGroup);

// Where the wide path is next tried after a failed look or try at i (kept clear of int overflow).
int NextWideTry(int i, int n) { return n - i > kWideGroup ? i + kWideGroup : n; }

// Whether the wide path might take a group at p[i]: its first, second and last escapes must start
// with a "%", which tells most other text apart for the cost of three bytes.
bool LooksWide(const unsigned char* p, int i, int n) {
    return n - i >= kWideGroup &&
           ((p[i] ^ '%') | (p[i + 3] ^ '%') | (p[i + kWideGroup - 3] ^ '%')) == 0;
}

}  // namespace

void PercentEncodeInto(const CString& plain, CString& out) {
    if (&plain == &out) {
        out = PercentEncode(plain);
        return;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(plain.GetString());
    const int n = plain.GetLength();
    if (n > kMaxEncodable)
        throw std::length_error("PercentEncode: the encoded text would be too long");
    // Emptied first so that growing the storage does not copy the old text along.
    out.Empty();
    char* dst = out.GetBufferSetLength(3 * n);
    int i = static_cast<int>(percenthex::EncodeKernel(in, static_cast<std::size_t>(n), dst));
    dst += 3 * i;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8, dst += 24) EncodeEight(in + i, dst);
    }
    // The storage keeps a byte past the text, so the last four-byte store stays inside it.
    for (; i < n; ++i, dst += 3) std::memcpy(dst, kEscapes[in[i]].data(), sizeof(Escape));
    out.ReleaseBuffer(3 * n);  // restores the terminator the last store overwrote
}

CString PercentEncode(const CString& plain) {
    CString result;
    PercentEncodeInto(plain, result);
    return result;
}

void PercentDecodeInto(CString& encoded, CString& out) {
    if (&encoded == &out) {
        out = PercentDecode(encoded);
        return;
    }
    const int n = encoded.GetLength();
    // Upper-casing is done in the same pass as the decoding: a byte's digit value and its copy are
    // taken from what it becomes once upper-cased, which is what it is written back as.
    auto* p = reinterpret_cast<unsigned char*>(encoded.GetBuffer());
    // One allocation, as large as the input: no step writes more bytes than it reads. Pages that
    // the result never reaches are never touched, so a third of it is all a fresh result pays for
    // when the text is all escapes.
    out.Empty();
    auto* start = reinterpret_cast<unsigned char*>(out.GetBuffer(n));
    unsigned char* dst = start;
    int i = 0;
    if (LooksWide(p, 0, n)) {
        i = static_cast<int>(percenthex::DecodeKernel(p, static_cast<std::size_t>(n), dst));
        dst += i / 3;
    }
    // A failed look or try at the wide path leaves the next stretch to the careful one: text with
    // escapes mixed in pays once per stretch, not once per escape.
    int nextWideTry = NextWideTry(i, n);
    while (i < n) {
        const unsigned char c = p[i];
        if (c == '%') {
            if (i >= nextWideTry) [[unlikely]] {
                const auto taken = LooksWide(p, i, n)
                                       ? static_cast<int>(percenthex::DecodeKernel(
                                             p + i, static_cast<std::size_t>(n - i), dst))
                                       : 0;
                i += taken;
                dst += taken / 3;
                if (taken != 0) continue;
                nextWideTry = NextWideTry(i, n);
            }
            if (i + 1 < n) {
                const std::uint8_t h = kDigitValue[p[i + 1]];
                if (h != kNotDigit) {
                    p[i + 1] = kUpper[p[i + 1]];
                    const std::uint8_t l = i + 2 < n ? kDigitValue[p[i + 2]] : kNotDigit;
                    if (l != kNotDigit) {
                        p[i + 2] = kUpper[p[i + 2]];
                        *dst++ = static_cast<unsigned char>(h << 4 | l);
                        i += 3;
                    } else {
                        *dst++ = h;
                        i += 2;
                    }
                    continue;
                }
            }
        }
        p[i] = kUpper[c];
        *dst++ = p[i];
        ++i;
    }
    encoded.ReleaseBuffer(n);
    out.ReleaseBuffer(static_cast<int>(dst - start));
}

CString PercentDecode(CString& encoded) {
    CString result;
    PercentDecodeInto(encoded, result);
    return result;
}
