// The UTF-8 code page: strict decoding (no overlong forms, no surrogates, nothing past U+10FFFF),
// so that every byte the decoder does not accept is shown as itself.
#include "platform/qt/TextCodec.h"

namespace platform {

namespace {

class Utf8 final : public TextCodec {
public:
    const char* name() const override { return "UTF-8"; }

    Char next(const char* p, const char* end) const override { return Decode(p, end); }

    std::optional<QByteArray> fromUtf8(const QByteArray& utf8) const override { return utf8; }

    QByteArray toUtf8(const QByteArray& bytes) const override {
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        const char* bad = FirstInvalid(p, end);
        if (bad == end) return bytes;  // shared, not copied
        QByteArray out;
        out.reserve(bytes.size() + 16);
        out.append(p, bad - p);
        for (p = bad; p < end;) {
            const Char c = Decode(p, end);
            if (c.ch == kNotText)
                out.append("\xEF\xBF\xBD", 3);
            else
                out.append(p, c.length);
            p += c.length;
        }
        return out;
    }

    static Char Decode(const char* p, const char* end) {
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
            return {1, kNotText};
        }
        if (end - p < length) return {1, kNotText};
        for (int i = 1; i < length; ++i) {
            const auto b = static_cast<unsigned char>(p[i]);
            if ((b & 0xC0) != 0x80) return {1, kNotText};
            ch = (ch << 6) | (b & 0x3F);
        }
        if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {1, kNotText};
        return {length, ch};
    }

    static const char* FirstInvalid(const char* p, const char* end) {
        while (p < end) {
            if (static_cast<unsigned char>(*p) < 0x80) {
                ++p;
                continue;
            }
            const Char c = Decode(p, end);
            if (c.ch == kNotText) return p;
            p += c.length;
        }
        return end;
    }
};

}  // namespace

const TextCodec& Utf8Codec() {
    static const Utf8 codec;
    return codec;
}

}  // namespace platform
