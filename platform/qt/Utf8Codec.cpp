// The UTF-8 code page: strict decoding (no overlong forms, no surrogates, nothing past U+10FFFF),
// so that every byte the decoder does not accept is shown as itself.
#include "platform/qt/TextCodec.h"
#include "platform/qt/Utf8Decode.h"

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

    static Char Decode(const char* p, const char* end) { return DecodeUtf8(p, end); }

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
