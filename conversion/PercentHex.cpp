#include "conversion/PercentHex.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// "%XY" for every byte value, four bytes wide so that one store writes an escape; the fourth byte
// lands where the next escape (or the terminator) goes and is overwritten.
using Escape = std::array<char, 4>;
constexpr std::array<Escape, 256> kEscapes = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<Escape, 256> table{};
    for (unsigned b = 0; b < 256; ++b) table[b] = {'%', kDigits[b >> 4], kDigits[b & 15], '\0'};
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

}  // namespace

CString PercentEncode(const CString& plain) {
    const auto* in = reinterpret_cast<const unsigned char*>(plain.GetString());
    const int n = plain.GetLength();
    CString result;
    // The storage keeps a byte past the text, so the last four-byte store stays inside it.
    char* out = result.GetBufferSetLength(3 * n);
    for (int i = 0; i < n; ++i, out += 3) {
        std::memcpy(out, kEscapes[in[i]].data(), sizeof(Escape));
    }
    result.ReleaseBuffer(3 * n);  // restores the terminator the last store overwrote
    return result;
}

CString PercentDecode(CString& encoded) {
    const int n = encoded.GetLength();
    // Upper-casing is done in the same pass as the decoding: a byte's digit value and its copy are
    // taken from what it becomes once upper-cased, which is what it is written back as.
    auto* p = reinterpret_cast<unsigned char*>(encoded.GetBuffer());
    CString result;
    auto* out = reinterpret_cast<unsigned char*>(result.GetBuffer(n));
    auto* const outStart = out;
    int i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c == '%' && i + 1 < n) {
            const std::uint8_t h = kDigitValue[p[i + 1]];
            if (h != kNotDigit) {
                p[i + 1] = kUpper[p[i + 1]];
                const std::uint8_t l = i + 2 < n ? kDigitValue[p[i + 2]] : kNotDigit;
                if (l != kNotDigit) {
                    p[i + 2] = kUpper[p[i + 2]];
                    *out++ = static_cast<unsigned char>(h << 4 | l);
                    i += 3;
                } else {
                    *out++ = h;
                    i += 2;
                }
                continue;
            }
        }
        p[i] = kUpper[c];
        *out++ = p[i];
        ++i;
    }
    encoded.ReleaseBuffer(n);
    result.ReleaseBuffer(static_cast<int>(out - outStart));
    return result;
}
