/*
 * Turns a box's bytes into the text a screen reader speaks, and maps offsets in that text back to
 * bytes. ReadAloud and WalkReading both step with NextChar, and UnitsOf must count exactly what
 * ReadAloud appends, or the offsets drift from the text.
 */
#include "platform/qt/AccessibleReading.h"

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/TextCodec.h"

namespace platform {

namespace {

// Reads *p at once, so p must be before end. Bytes below 0x80 never reach the codec.
TextCodec::Char NextChar(const char* p, const char* end, const TextCodec& codec) {
    const auto b = static_cast<unsigned char>(*p);
    return b < 0x80 ? TextCodec::Char{1, b} : codec.next(p, end);
}

// What the box draws as a mark: bytes that are not text and control characters other than the
// tab and the line ends, which read as themselves.
bool IsMark(char32_t ch) {
    return ch == TextCodec::kNotText || ch == 0x7F ||
           (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r');
}

// Adding 0x100 keeps undecodable bytes apart from control characters: byte 0xE3 becomes 0x1E3,
// while DEL stays 0x7F.
char32_t MarkOf(char32_t ch, const char* p) {
    return ch == TextCodec::kNotText ? 0x100 + static_cast<unsigned char>(*p) : ch;
}

int UnitsOf(char32_t ch, const char* p) {
    if (IsMark(ch)) return static_cast<int>(BoxMetrics::MarkLabel(MarkOf(ch, p)).size());
    return ch >= 0x10000 ? 2 : 1;
}

}  // namespace

QString ReadAloud(const char* p, const char* end, const TextCodec& codec) {
    QString out;
    out.reserve(end - p);
    while (p < end) {
        const TextCodec::Char c = NextChar(p, end, codec);
        if (IsMark(c.ch))
            out += BoxMetrics::MarkLabel(MarkOf(c.ch, p));
        else if (c.ch < 0x10000)
            out += QChar(static_cast<char16_t>(c.ch));
        else
            out += QChar(QChar::highSurrogate(c.ch)), out += QChar(QChar::lowSurrogate(c.ch));
        p += c.length;
    }
    return out;
}

ReadPoint WalkReading(const char* p, const char* until, const char* end, const TextCodec& codec,
                      qint64 unitLimit) {
    ReadPoint at;
    const char* const start = p;
    while (p < until) {
        // Decoding runs to end, not until, so a character straddling until is counted whole.
        const TextCodec::Char c = NextChar(p, end, codec);
        const int units = UnitsOf(c.ch, p);
        // Tested before advancing: for "a" then NUL with a limit of 2, NUL's 3 units would make 4,
        // so the walk stops at 1.
        if (at.units + units > unitLimit) break;
        at.units += units;
        p += c.length;
    }
    at.bytes = p - start;
    return at;
}

}  // namespace platform
