#include "platform/qt/Chunker.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/BusyPointer.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/Utf8Decode.h"

namespace platform {

namespace {

bool Joins(char32_t ch) {
    if (ch == TextCodec::kNotText) return false;
    if ((ch >= 0x1F1E6 && ch <= 0x1F1FF) || (ch >= 0x1F3FB && ch <= 0x1F3FF)) return true;
    if ((ch >= 0x1100 && ch <= 0x11FF) || (ch >= 0xA960 && ch <= 0xA97F) ||
        (ch >= 0xAC00 && ch <= 0xD7FF) || (ch >= 0x3130 && ch <= 0x318F))
        return true;
    if (ch == 0xFF9E || ch == 0xFF9F || ch == 0x0E33 || ch == 0x0EB3) return true;
    switch (QChar::category(static_cast<uint>(ch))) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool NeverJoins(char32_t before, char32_t after) { return !Joins(before) && !Joins(after); }

namespace {

// x after the character c, which starts with byte `first`, in 1/64 pixels.
qint64 Advance(qint64 x, const TextCodec::Char& c, unsigned char first,
               const BoxMetrics& metrics) {
    if (c.ch == TextCodec::kNotText) return x + metrics.markWidth64(0x100 + first);
    if (c.ch == '\t') return metrics.nextTabStop64(x);
    return x + metrics.advance64(c.ch);
}

float Pixels(qint64 x) { return static_cast<float>(static_cast<double>(x) / 64); }

// The loops below for a code page: UTF-8 read inline, any other through its codec.
struct Utf8Reading {
    TextCodec::Char operator()(const char* p, const char* end) const { return DecodeUtf8(p, end); }
};
struct CodecReading {
    const TextCodec& codec;
    TextCodec::Char operator()(const char* p, const char* end) const { return codec.next(p, end); }
};

// x after the character c at p: in UTF-8 the sum of its bytes' estimates, so that any run of
// bytes adds up the same however it is split.
template <typename Next>
qint64 AdvanceAt(qint64 x, const TextCodec::Char& c, const char* p, const BoxMetrics& metrics) {
    if constexpr (std::is_same_v<Next, Utf8Reading>) {
        if (c.ch == '\t') return metrics.nextTabStop64(x);
        const qint32* const bytes = metrics.utf8ByteAdvances64();
        for (int i = 0; i < c.length; ++i) x += bytes[static_cast<unsigned char>(p[i])];
        return x;
    } else {
        return Advance(x, c, static_cast<unsigned char>(*p), metrics);
    }
}

template <typename Next>
float Estimate(const char* p, qint64 length, Next next, const BoxMetrics& metrics) {
    const char* const end = p + length;
    qint64 x = 0;
    if constexpr (std::is_same_v<Next, Utf8Reading>) {
        const qint32* const bytes = metrics.utf8ByteAdvances64();
        for (; p < end; ++p)
            x = *p == '\t' ? metrics.nextTabStop64(x) : x + bytes[static_cast<unsigned char>(*p)];
        return Pixels(x);
    }
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b - 0x20u < 0x5Fu) {
            x += metrics.asciiAdvance64(b);
            ++p;
            continue;
        }
        const TextCodec::Char c = b < 0x80 ? TextCodec::Char{1, b} : next(p, end);
        x = Advance(x, c, b, metrics);
        p += c.length;
    }
    return Pixels(x);
}

// Eight bytes of printable ASCII: none below 0x20 and none above 0x7E.
bool PrintableWord(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;
    const std::uint64_t above = ((w + kOnes * (127 - 0x7E)) | w) & kHighs;
    return (below | above) == 0;
}

// Eight bytes none of which is a control character (below 0x20, or DEL).
bool NoControlWord(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;
    const std::uint64_t del = w ^ (kOnes * 0x7F);
    return (below | ((del - kOnes) & ~del & kHighs)) == 0;
}

// Where the character holding byte p starts to be read, for p inside a UTF-8 text read from a
// character start at or before floor: p itself, or the end of the character p is inside.
const char* Utf8CharacterStart(const char* p, const char* floor, const char* end) {
    if (p >= end || (static_cast<unsigned char>(*p) & 0xC0) != 0x80) return p;
    const char* q = p;
    while (q > floor && p - q < 3 && (static_cast<unsigned char>(*q) & 0xC0) == 0x80) --q;
    const TextCodec::Char c = DecodeUtf8(q, end);
    return q + c.length > p ? q + c.length : p;
}

// The character that ends at p (a character start after floor), as DecodeUtf8 reads it.
TextCodec::Char Utf8CharacterBefore(const char* p, const char* floor) {
    const char* q = p - 1;
    while (q > floor && p - q < 4 && (static_cast<unsigned char>(*q) & 0xC0) == 0x80) --q;
    const TextCodec::Char c = DecodeUtf8(q, p);
    if (q + c.length == p) return c;
    return {1, TextCodec::kNotText};
}

// Adds the widths of the characters from p on while they start before `plain` and need no cut
// decision; gives where it stopped, always a character start. prev and prevAscii follow the
// last character added (in UTF-8, kUnknownPrev: read again when a cut needs it). Works on
// copies, so that the loop keeps them in registers.
constexpr char32_t kUnknownPrev = TextCodec::kNotText - 1;

template <typename Next>
const char* Plain(const char* p, const char* plain, const char* end, qint64& x, char32_t& prev,
                  bool& prevAscii, const BoxMetrics& metrics) {
    qint64 run = 0, run2 = 0;  // two sums, so that the additions need not wait for each other
    if constexpr (std::is_same_v<Next, Utf8Reading>) {
        // A byte at a time from the table, control characters (line ends, tabs) aside.
        const qint32* const bytes = metrics.utf8ByteAdvances64();
        const char* const from = p;
        while (p < plain) {
            std::uint64_t w;
            if (plain - p >= 8 && (std::memcpy(&w, p, sizeof w), NoControlWord(w))) {
                const auto* u = reinterpret_cast<const unsigned char*>(p);
                run += bytes[u[0]] + bytes[u[2]] + bytes[u[4]] + bytes[u[6]];
                run2 += bytes[u[1]] + bytes[u[3]] + bytes[u[5]] + bytes[u[7]];
                p += 8;
                continue;
            }
            const auto b = static_cast<unsigned char>(*p);
            if (b < 0x20 || b == 0x7F) break;
            run += bytes[b];
            ++p;
        }
        // Not inside a character: its last bytes count nothing.
        p = Utf8CharacterStart(p, from, end);
        if (p > from) prev = kUnknownPrev;
    } else {
        const qint32* const ascii = metrics.asciiAdvances64();
        char32_t last = prev;
        bool lastAscii = prevAscii;
        while (p < plain) {
            std::uint64_t w;
            if (plain - p >= 8 && (std::memcpy(&w, p, sizeof w), PrintableWord(w))) {
                const auto* u = reinterpret_cast<const unsigned char*>(p);
                run += ascii[u[0]] + ascii[u[2]] + ascii[u[4]] + ascii[u[6]];
                run2 += ascii[u[1]] + ascii[u[3]] + ascii[u[5]] + ascii[u[7]];
                last = u[7];
                lastAscii = true;
                p += 8;
                continue;
            }
            const auto b = static_cast<unsigned char>(*p);
            if (b - 0x20u >= 0x5Fu) break;
            run += ascii[b];
            last = b;
            lastAscii = true;
            ++p;
        }
        prev = last;
        prevAscii = lastAscii;
    }
    x += run + run2;
    return p;
}

template <typename Next>
std::vector<StoredChunk> Cut(const char* p, qint64 length, bool atTextEnd, Next next,
                             const BoxMetrics& metrics, Resync* resync) {
    std::vector<StoredChunk> chunks;
    chunks.reserve(static_cast<std::size_t>(length / kTargetBytes + 2));
    const char* const begin = p;
    const char* const end = p + length;
    const char* start = p;
    StoredChunk open;  // the chunk being cut: its line ends and widths so far
    qint64 x = 0;      // of the line open in it, in 1/64 pixels
    qint64 innerSum = 0;
    bool lineStart = true;  // at the chunk's start or after a line end: any cut is sure here
    const char* lineBegin = p;  // after the chunk's last line end
    bool prevAscii = false;
    char32_t prev = TextCodec::kNotText;
    const qint64* sync = resync ? resync->at.data() : nullptr;
    const qint64* const syncEnd = resync ? sync + resync->at.size() : nullptr;

    auto cut = [&](const char* at) {
        open.bytes = static_cast<qint32>(at - start);
        if (open.eols == 0)
            open.head = Pixels(x);
        else
            open.tail = Pixels(x);
        open.innerSum = Pixels(innerSum);
        chunks.push_back(open);
        if (chunks.size() % 2048 == 0) BusyPointer::Poll();  // about every megabyte
        open = StoredChunk{};
        start = at;
        x = 0;
        innerSum = 0;
        lineStart = true;
        prevAscii = false;
        prev = TextCodec::kNotText;
    };
    auto decode = [&](const char* at) {
        const auto b = static_cast<unsigned char>(*at);
        if (b == '\r') return TextCodec::Char{at + 1 < end && at[1] == '\n' ? 2 : 1, '\r'};
        return b < 0x80 ? TextCodec::Char{1, b} : next(at, end);
    };
    // Whether a cut before c at `at` is surely a cluster boundary.
    auto sure = [&](const TextCodec::Char& c, const char* at) {
        if (lineStart) return true;
        if constexpr (std::is_same_v<Next, Utf8Reading>) {
            if (prev == kUnknownPrev) {
                const TextCodec::Char before = Utf8CharacterBefore(at, start);
                prev = before.ch;
                prevAscii = before.length == 1 && before.ch < 0x80;
            }
        }
        const bool ascii = c.ch < 0x80 && c.length <= 2;
        return (ascii && prevAscii) || NeverJoins(prev, c.ch);
    };
    // UTF-8 from p up to where a cut may be due, LF line ends included: each byte adds its
    // estimate. A cut may be due at the chunk's target size when the chunk has no line end yet;
    // after one, only at a line end past it, or once the line itself is long, or at the most
    // bytes a chunk holds. Gives where it stopped, always a character start (p: nothing to do).
    [[maybe_unused]] auto Utf8Run = [&](const char* from, const char* stop, const char* sync) {
        const qint32* const bytes = metrics.utf8ByteAdvances64();
        qint64 lx = x, run2 = 0;
        bool eolLast = false;
        auto limitNow = [&](const char* lineFrom) {
            const char* limit = open.eols == 0
                                    ? start + kTargetBytes
                                    : std::min(start + kMaxBytes, lineFrom + kTargetBytes);
            return std::min({limit, stop, sync});
        };
        if (lineStart && from - start >= kTargetBytes) return from;  // a cut is due here
        const char* q = from;
        const char* limit = limitNow(lineBegin);
        while (q < limit) {
            std::uint64_t w;
            if (limit - q >= 8 && (std::memcpy(&w, q, sizeof w), NoControlWord(w))) {
                const auto* u = reinterpret_cast<const unsigned char*>(q);
                lx += bytes[u[0]] + bytes[u[2]] + bytes[u[4]] + bytes[u[6]];
                run2 += bytes[u[1]] + bytes[u[3]] + bytes[u[5]] + bytes[u[7]];
                q += 8;
                eolLast = false;
                continue;
            }
            const auto b = static_cast<unsigned char>(*q);
            if (b == '\n') {
                lx += run2;
                run2 = 0;
                if (open.eols == 0) {
                    open.head = Pixels(lx);
                } else {
                    open.inner = std::max(open.inner, Pixels(lx));
                    innerSum += lx;
                }
                ++open.eols;
                lx = 0;
                eolLast = true;
                lineBegin = ++q;
                if (q - start >= kTargetBytes) break;  // a cut is due here
                limit = limitNow(lineBegin);
                continue;
            }
            if (b < 0x20 || b == 0x7F) break;
            lx += bytes[b];
            ++q;
            eolLast = false;
        }
        if (q == from) return from;
        // Not inside a character: its last bytes count nothing.
        const char* at = eolLast ? q : Utf8CharacterStart(q, lineBegin, end);
        x = lx + run2;
        lineStart = eolLast;
        open.lastEol = eolLast ? 1 : 0;
        prev = eolLast ? TextCodec::kNotText : kUnknownPrev;
        prevAscii = false;
        return at;
    };

    while (p < end) {
        if (sync != syncEnd) {
            while (sync != syncEnd && begin + *sync < p) ++sync;
            if (sync != syncEnd && begin + *sync == p) {
                if (sure(decode(p), p)) {
                    if (p > start) cut(p);
                    resync->stopped = static_cast<int>(sync - resync->at.data());
                    return chunks;
                }
                ++sync;
            }
        }
        // Up to the chunk's target size (or the next place a re-cut may stop) no cut is decided:
        // printable ASCII (all an encoded form is) and, in UTF-8, everything but control
        // characters only add their widths.
        if constexpr (std::is_same_v<Next, Utf8Reading>) {
            if (const char* q = Utf8Run(p, end, sync != syncEnd ? begin + *sync : end); q > p) {
                p = q;
                continue;
            }
        } else {
            const char* plain = std::min(end, start + kTargetBytes);
            if (sync != syncEnd) plain = std::min(plain, begin + *sync);
            if (p < plain) {
                const char* const from = p;
                p = Plain<Next>(p, plain, end, x, prev, prevAscii, metrics);
                if (p > from) {
                    lineStart = false;
                    open.lastEol = 0;
                    continue;
                }
            }
        }
        const TextCodec::Char c = decode(p);
        const qint64 content = p - start;
        // Short lines are not parted: inside a line that started in this chunk the cut waits
        // for its end, unless the line itself is long.
        if (content >= kTargetBytes &&
            ((sure(c, p) && (open.eols == 0 || lineStart || p - lineBegin >= kTargetBytes)) ||
             content >= kMaxBytes))
            cut(p);
        if (c.ch == '\n' || c.ch == '\r') {
            if (open.eols == 0) {
                open.head = Pixels(x);
            } else {
                open.inner = std::max(open.inner, Pixels(x));
                innerSum += x;
            }
            ++open.eols;
            open.lastEol = static_cast<qint8>(c.length);
            lineBegin = p + c.length;
            x = 0;
            lineStart = true;
            prevAscii = false;
            prev = TextCodec::kNotText;
            p += c.length;
            continue;
        }
        x = AdvanceAt<Next>(x, c, p, metrics);
        open.lastEol = 0;
        lineStart = false;
        prevAscii = c.length == 1 && c.ch < 0x80;
        prev = c.ch;
        p += c.length;
    }
    if (p > start) cut(p);
    if (atTextEnd && (chunks.empty() || chunks.back().lastEol > 0)) cut(p);
    return chunks;
}

}  // namespace

float EstimateWidth(const char* p, qint64 length, const TextCodec& codec,
                    const BoxMetrics& metrics) {
    if (&codec == &Utf8Codec()) return Estimate(p, length, Utf8Reading{}, metrics);
    return Estimate(p, length, CodecReading{codec}, metrics);
}

std::vector<StoredChunk> CutChunks(const char* p, qint64 length, bool atTextEnd,
                                   const TextCodec& codec, const BoxMetrics& metrics,
                                   Resync* resync) {
    if (&codec == &Utf8Codec()) return Cut(p, length, atTextEnd, Utf8Reading{}, metrics, resync);
    return Cut(p, length, atTextEnd, CodecReading{codec}, metrics, resync);
}

}  // namespace platform
