// The percent-hex conversions written the plain way, straight from the contract in
// conversion/PercentHex.h: the one other "%XX" coder, which the unit and kernel tests, the
// benchmark and the fuzzer hold the real ones against. Slow on purpose; the program never uses it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace reference {

inline bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

inline std::string UpperCased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
    return out;
}

inline std::string Encode(std::string_view plain) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : plain) {
        const auto b = static_cast<unsigned char>(c);
        out += '%';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Value of an (upper-case) digit, or -1.
inline int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline std::string Decode(std::string_view encoded) {
    const std::string text = UpperCased(encoded);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const int high = text[i] == '%' && i + 1 < text.size() ? DigitValue(text[i + 1]) : -1;
        if (high < 0) {
            out += text[i++];
            continue;
        }
        const int low = i + 2 < text.size() ? DigitValue(text[i + 2]) : -1;
        if (low < 0) {
            out += static_cast<char>(high);
            i += 2;
        } else {
            out += static_cast<char>(high << 4 | low);
            i += 3;
        }
    }
    return out;
}

}  // namespace reference
