#include "platform/qt/Chunker.h"

#include <QChar>

#include <algorithm>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/TextCodec.h"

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

std::vector<Chunk> CutChunks(const char* p, qint64 length, bool atTextEnd, const TextCodec& codec,
                             const BoxMetrics& metrics) {
    std::vector<Chunk> chunks;
    chunks.reserve(static_cast<std::size_t>(length / kTargetBytes + 2));
    const char* const end = p + length;
    const char* start = p;
    double x = 0;
    bool prevAscii = false;
    char32_t prev = TextCodec::kNotText;
    auto cut = [&](const char* at, int eol) {
        chunks.push_back({static_cast<qint32>(at - start), static_cast<float>(x),
                          static_cast<qint8>(eol), false});
        start = at;
        x = 0;
        prevAscii = false;
        prev = TextCodec::kNotText;
    };
    while (p < end) {
        // Printable ASCII up to the chunk's target size needs no decoding and no cut decisions;
        // encoded forms are nothing else.
        const char* const plain = std::min(end, start + kTargetBytes);
        if (p < plain) {
            const char* q = p;
            qint64 run = 0;  // in 1/64 pixels: integer sums keep the loop short
            while (q < plain && static_cast<unsigned char>(*q) - 0x20u < 0x5Fu) {
                run += metrics.asciiAdvance64(static_cast<unsigned char>(*q));
                ++q;
            }
            x += static_cast<double>(run) / 64;
            if (q > p) {
                prevAscii = true;
                prev = static_cast<unsigned char>(q[-1]);
                p = q;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(*p);
        if (b == '\n') {
            cut(p + 1, 1);
            p += 1;
            continue;
        }
        if (b == '\r') {
            const int eol = (p + 1 < end && p[1] == '\n') ? 2 : 1;
            cut(p + eol, eol);
            p += eol;
            continue;
        }
        const qint64 content = p - start;
        TextCodec::Char c = b < 0x80 ? TextCodec::Char{1, b} : codec.next(p, end);
        if (content >= kTargetBytes) {
            const bool ascii = c.length == 1 && c.ch < 0x80;
            if ((ascii && prevAscii) || NeverJoins(prev, c.ch) || content >= kMaxBytes) {
                cut(p, 0);
            }
        }
        if (c.ch == TextCodec::kNotText)
            x += metrics.markWidth(0x100 + b);
        else if (c.ch == '\t')
            x = metrics.nextTabStop(x);
        else
            x += metrics.advance(c.ch);
        prevAscii = c.length == 1 && c.ch < 0x80;
        prev = c.ch;
        p += c.length;
    }
    if (p > start || (atTextEnd && (chunks.empty() || chunks.back().eol > 0))) cut(p, 0);
    return chunks;
}

}  // namespace platform
