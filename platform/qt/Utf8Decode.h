// DecodeUtf8: one character of UTF-8, strictly (no overlong forms, no surrogates, nothing past
// U+10FFFF): the UTF-8 code page's reading, inline for the loops that read whole texts.
#pragma once

#include "platform/qt/TextCodec.h"

namespace platform {

// The character that starts at p, which is before end; a byte that starts none is kNotText.
inline TextCodec::Char DecodeUtf8(const char* p, const char* end) {
    const auto b0 = static_cast<unsigned char>(*p);
    if (b0 < 0x80) return {1, b0};
    int length;
    char32_t ch;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, ch = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, ch = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, ch = b0 & 0x07, min = 0x10000;
    } else {
        return {1, TextCodec::kNotText};
    }
    if (end - p < length) return {1, TextCodec::kNotText};
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) != 0x80) return {1, TextCodec::kNotText};
        ch = (ch << 6) | (b & 0x3F);
    }
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return {1, TextCodec::kNotText};
    return {length, ch};
}

}  // namespace platform
