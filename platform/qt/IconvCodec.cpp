#include "platform/qt/IconvCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// The longest sequence looked for; the code pages here need three bytes at most.
constexpr int kMaxSequence = 4;
constexpr std::uint32_t kReplacement = 0xFFFD;

// An open converter, closed when it goes; invalid() when the system has no such conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

enum class Probe { Character, Incomplete, Invalid };

// What the converter makes of exactly these bytes: one code point, the start of a longer
// sequence, or nothing it accepts.
Probe ProbeSequence(const Converter& cd, const unsigned char* bytes, int n, std::uint32_t& cp) {
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);  // no state left from the last probe
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    std::size_t inLeft = static_cast<std::size_t>(n);
    unsigned char out[16];
    char* o = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    const std::size_t r = iconv(cd.get(), &in, &inLeft, &o, &outLeft);
    if (r == static_cast<std::size_t>(-1))
        return errno == EINVAL ? Probe::Incomplete : Probe::Invalid;
    // All bytes taken and one code point given, or the converter sees something else in them
    // (a shift sequence, several characters) that a box cannot draw as one character.
    if (inLeft != 0 || sizeof out - outLeft != 4) return Probe::Invalid;
    cp = std::uint32_t{out[0]} | std::uint32_t{out[1]} << 8 | std::uint32_t{out[2]} << 16 |
         std::uint32_t{out[3]} << 24;
    if (cp >= 0x110000 || (cp >= 0xD800 && cp < 0xE000)) return Probe::Invalid;
    return Probe::Character;
}

int Utf8Length(std::uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

char* PutUtf8(char* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool IsAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

IconvCodec::IconvCodec(const char* shownName, const char* iconvName)
    : m_shownName(shownName), m_iconvName(iconvName) {
    buildTables();
}

void IconvCodec::buildTables() {
    m_table.assign(256, kNotText);
    const Converter cd("UTF-32LE", m_iconvName.c_str());
    if (!cd.valid()) {
        for (std::uint32_t b = 0; b < 0x80; ++b) m_table[b] = b;
        return;
    }
    // Depth first: every sequence the converter calls incomplete gets a node of its own, filled
    // by trying each byte after it.
    unsigned char sequence[kMaxSequence];
    auto fill = [&](auto& self, std::size_t node, int depth) -> void {
        for (int b = 0; b < 256; ++b) {
            sequence[depth] = static_cast<unsigned char>(b);
            std::uint32_t cp = 0;
            switch (ProbeSequence(cd, sequence, depth + 1, cp)) {
                case Probe::Character:
                    m_table[node + static_cast<std::size_t>(b)] = cp;
                    break;
                case Probe::Incomplete:
                    if (depth + 1 < kMaxSequence) {
                        const std::size_t child = m_table.size();
                        m_table.resize(child + 256, kNotText);
                        m_table[node + static_cast<std::size_t>(b)] =
                            kChild | static_cast<std::uint32_t>(child);
                        self(self, child, depth + 1);
                    }
                    break;
                case Probe::Invalid:
                    break;
            }
        }
    };
    fill(fill, 0, 0);
}

TextCodec::Char IconvCodec::next(const char* p, const char* end) const {
    const std::uint32_t* const table = m_table.data();
    std::uint32_t entry = table[static_cast<unsigned char>(*p)];
    if (entry < kChild) return {1, entry};  // most bytes: ASCII, or half-width kana
    for (int length = 1; entry != kNotText; ++length) {
        if (p + length == end) break;  // cut off by the end of the line
        entry = table[(entry & ~kChild) + static_cast<unsigned char>(p[length])];
        if (entry < kChild) return {length + 1, entry};
    }
    return {1, kNotText};
}

std::optional<QByteArray> IconvCodec::fromUtf8(const QByteArray& utf8) const {
    if (IsAscii(utf8)) return utf8;  // ASCII is itself in every code page here
    const Converter cd(m_iconvName.c_str(), "UTF-8");
    if (!cd.valid()) return std::nullopt;
    // At most three bytes for two of UTF-8 (JIS X 0212's Latin letters in EUC-JP); no character
    // of these code pages takes more bytes than its UTF-8 form otherwise.
    QByteArray out(utf8.size() + utf8.size() / 2 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(utf8.constData());
    std::size_t inLeft = static_cast<std::size_t>(utf8.size());
    char* o = out.data();
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    // Without //TRANSLIT or //IGNORE iconv stops at the first character it cannot write, and at
    // the first byte that is not UTF-8: either refuses the whole text.
    if (iconv(cd.get(), &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    if (iconv(cd.get(), nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.truncate(o - out.data());
    if (out.capacity() - out.size() > out.size() / 4) out.squeeze();  // a large paste's slack
    return out;
}

QByteArray IconvCodec::toUtf8(const QByteArray& bytes) const {
    if (IsAscii(bytes)) return bytes;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    // Measured first, so that a large copy takes no more memory than its text.
    qsizetype length = 0;
    for (const char* p = begin; p < end;) {
        const Char c = next(p, end);
        length += Utf8Length(c.ch == kNotText ? kReplacement : c.ch);
        p += c.length;
    }
    QByteArray out(length, Qt::Uninitialized);
    char* o = out.data();
    for (const char* p = begin; p < end;) {
        const Char c = next(p, end);
        o = PutUtf8(o, c.ch == kNotText ? kReplacement : c.ch);
        p += c.length;
    }
    return out;
}

const TextCodec& ShiftJisCodec() {
    static const IconvCodec codec("Shift_JIS", "CP932");
    return codec;
}

const TextCodec& EucJpCodec() {
    static const IconvCodec codec("EUC-JP", "EUC-JP");
    return codec;
}

}  // namespace platform
