#include "platform/qt/ParallelCut.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/Chunker.h"

namespace platform {

namespace {

// A part is copied and cut a step at a time, each step cut while it is still in the cache.
constexpr qint64 kStep = 256 << 10;

// A part's cutting: the chunks from its start on whose every decision was read whole.
struct Part {
    qint64 from = 0;
    std::vector<StoredChunk> chunks;
    bool toEnd = false;  // its chunks run to the text's end, the empty last line's included
    std::exception_ptr failed;
};

// Copies [part.from, to) and cuts from part.from on, reading up to kPartOverlap past `to`.
void CutPart(char* into, const char* src, qint64 length, qint64 to, const TextCodec& codec,
             const BoxMetrics& metrics, Part& part) {
    const qint64 window = to >= length ? length : std::min(length, to + kPartOverlap);
    part.chunks.reserve(static_cast<std::size_t>((window - part.from) / kTargetBytes + 2));
    qint64 cutFrom = part.from;
    for (qint64 at = part.from; at < window;) {
        const qint64 stepEnd = std::min(at + kStep, window);
        if (at < to)
            std::memcpy(into + at, src + at, static_cast<std::size_t>(std::min(stepEnd, to) - at));
        const bool last = stepEnd == length;
        const std::vector<StoredChunk> more =
            CutChunks(src + cutFrom, stepEnd - cutFrom, last, codec, metrics);
        for (const StoredChunk& c : more) {
            if (!last && cutFrom + c.bytes + kCutReadAhead > stepEnd) break;
            part.chunks.push_back(c);
            cutFrom += c.bytes;
        }
        at = stepEnd;
    }
    part.toEnd = window == length;
}

}  // namespace

std::vector<qint64> PartStarts(const char* p, qint64 length, int parts) {
    std::vector<qint64> starts = {0};
    auto inside = [&](qint64 at) {
        const auto b = static_cast<unsigned char>(p[at]);
        return (b & 0xC0) == 0x80 || (b == '\n' && at > 0 && p[at - 1] == '\r');
    };
    for (int k = 1; k < parts; ++k) {
        qint64 at = length * k / parts;
        at -= at % kTargetBytes;
        while (at < length && inside(at)) ++at;
        if (at > starts.back() && at < length) starts.push_back(at);
    }
    return starts;
}

std::vector<StoredChunk> CopyAndCutInParts(char* into, const char* src, qint64 length,
                                           const std::vector<qint64>& starts,
                                           const TextCodec& codec, const BoxMetrics& metrics) {
    metrics.utf8ByteAdvances64();  // measured here, once: the threads only read it
    const std::size_t n = starts.size();
    std::vector<Part> parts(n);
    for (std::size_t k = 0; k < n; ++k) parts[k].from = starts[k];
    auto partEnd = [&](std::size_t k) { return k + 1 < n ? starts[k + 1] : length; };
    auto cut = [&](std::size_t k) {
        try {
            CutPart(into, src, length, partEnd(k), codec, metrics, parts[k]);
        } catch (...) {
            parts[k].failed = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;  // joined however this ends
        others.reserve(n);
        std::size_t started = 1;
        try {
            for (; started < n; ++started) others.emplace_back(cut, started);
        } catch (const std::system_error&) {
            // No thread to be had: the parts left are cut on this one.
        }
        cut(0);
        for (std::size_t k = started; k < n; ++k) cut(k);
    }
    for (const Part& part : parts)
        if (part.failed) std::rethrow_exception(part.failed);

    // Each part's next chunk at or after the position reached, and where it starts.
    std::vector<std::size_t> next(n, 0);
    std::vector<qint64> nextAt(starts);
    auto startsAt = [&](std::size_t m, qint64 at) {
        const std::vector<StoredChunk>& chunks = parts[m].chunks;
        while (next[m] < chunks.size() && nextAt[m] < at) nextAt[m] += chunks[next[m]++].bytes;
        return next[m] < chunks.size() && nextAt[m] == at;
    };
    // A later part than k with a chunk starting at pos, the furthest one; 0 when none.
    auto meets = [&](std::size_t k, qint64 pos) {
        for (std::size_t m = n - 1; m > k; --m)
            if (starts[m] <= pos && startsAt(m, pos)) return m;
        return std::size_t{0};
    };

    std::vector<StoredChunk> out;
    out.reserve(static_cast<std::size_t>(length / kTargetBytes + 2));
    qint64 pos = 0;     // where the one pass's chunks have been taken up to: a cut of it
    std::size_t k = 0;  // the part they are being taken from, which has a chunk starting at pos
    while (true) {
        const std::vector<StoredChunk>& chunks = parts[k].chunks;
        std::size_t& j = next[k];
        std::size_t later = 0;
        while (j < chunks.size() && (later = meets(k, pos)) == 0) {
            out.push_back(chunks[j]);
            pos += chunks[j].bytes;
            nextAt[k] += chunks[j++].bytes;
        }
        if (later != 0) {
            k = later;
            continue;
        }
        if (parts[k].toEnd) return out;
        // The part's cuts never met the next one's: cut here, a step at a time, until a cut
        // meets a later part's (every byte is copied by now).
        while (later == 0) {
            const qint64 stepEnd = std::min(pos + kStep, length);
            const bool last = stepEnd == length;
            const std::vector<StoredChunk> more =
                CutChunks(into + pos, stepEnd - pos, last, codec, metrics);
            for (const StoredChunk& c : more) {
                if (!last && pos + c.bytes + kCutReadAhead > stepEnd) break;
                if ((later = meets(k, pos)) != 0) break;
                out.push_back(c);
                pos += c.bytes;
            }
            if (later == 0 && last) return out;
        }
        k = later;
    }
}

}  // namespace platform
