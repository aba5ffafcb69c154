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

template <typename Next>
float Estimate(const char* p, qint64 length, Next next, const BoxMetrics& metrics) {
    const char* const end = p + length;
    qint64 x = 0;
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

// Adds the widths of the characters from p on while they start before `plain` and need no cut
// decision; gives where it stopped. prev and prevAscii follow the last character added.
template <typename Next>
const char* Plain(const char* p, const char* plain, const char* end, qint64& x, char32_t& prev,
                  bool& prevAscii, Next next, const BoxMetrics& metrics) {
    constexpr bool kUtf8 = std::is_same_v<Next, Utf8Reading>;
    qint64 run = 0, run2 = 0;  // two sums, so that the additions need not wait for each other
    while (p < plain) {
        if (plain - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, sizeof w);
            if (PrintableWord(w)) {
                const auto* u = reinterpret_cast<const unsigned char*>(p);
                run += metrics.asciiAdvance64(u[0]) + metrics.asciiAdvance64(u[2]) +
                       metrics.asciiAdvance64(u[4]) + metrics.asciiAdvance64(u[6]);
                run2 += metrics.asciiAdvance64(u[1]) + metrics.asciiAdvance64(u[3]) +
                        metrics.asciiAdvance64(u[5]) + metrics.asciiAdvance64(u[7]);
                prev = u[7];
                prevAscii = true;
                p += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(*p);
        if (b - 0x20u < 0x5Fu) {
            run += metrics.asciiAdvance64(b);
            prev = b;
            prevAscii = true;
            ++p;
            continue;
        }
        if constexpr (kUtf8) {
            if (b >= 0xC2 && b < 0xF0) {
                const TextCodec::Char c = next(p, end);
                if (c.ch != TextCodec::kNotText) {
                    run += metrics.advance64(c.ch);
                    prev = c.ch;
                    prevAscii = false;
                    p += c.length;
                    continue;
                }
            }
        }
        break;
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
    auto sure = [&](const TextCodec::Char& c) {
        const bool ascii = c.ch < 0x80 && c.length <= 2;
        return lineStart || (ascii && prevAscii) || NeverJoins(prev, c.ch);
    };

    while (p < end) {
        if (sync != syncEnd) {
            while (sync != syncEnd && begin + *sync < p) ++sync;
            if (sync != syncEnd && begin + *sync == p) {
                if (sure(decode(p))) {
                    if (p > start) cut(p);
                    resync->stopped = static_cast<int>(sync - resync->at.data());
                    return chunks;
                }
                ++sync;
            }
        }
        // Up to the chunk's target size (or the next place a re-cut may stop) no cut is decided:
        // printable ASCII (all an encoded form is) and, in UTF-8, well-formed characters of two
        // or three bytes only add their widths.
        const char* plain = std::min(end, start + kTargetBytes);
        if (sync != syncEnd) plain = std::min(plain, begin + *sync);
        if (p < plain) {
            const char* const from = p;
            p = Plain(p, plain, end, x, prev, prevAscii, next, metrics);
            if (p > from) {
                lineStart = false;
                open.lastEol = 0;
                continue;
            }
        }
        const TextCodec::Char c = decode(p);
        const qint64 content = p - start;
        // Short lines are not parted: inside a line that started in this chunk the cut waits
        // for its end, unless the line itself is long.
        if (content >= kTargetBytes &&
            ((sure(c) && (open.eols == 0 || lineStart || p - lineBegin >= kTargetBytes)) ||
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
        x = Advance(x, c, static_cast<unsigned char>(*p), metrics);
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
