#include "platform/qt/TextDocument.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "platform/qt/BusyPointer.h"
#include "platform/qt/Chunker.h"

namespace platform {

namespace {
// Bytes a re-cut never stops within from the end of what it has read, so that every character
// and every cut it decides on is read whole (no code page's character is longer).
constexpr qint64 kReadAhead = 8;
// A large text is copied in and cut a step at a time, each step cut while it is still in the
// cache rather than read from memory a second time.
constexpr qint64 kStep = 256 << 10;

// From this size on another thread copies while this one cuts what is already copied: the
// copy's page faults and the cut then take their time side by side.
constexpr qint64 kCopyAside = 4 << 20;

// An array for length bytes, uninitialised. A large one asks for huge pages, so that filling it
// costs a five-hundredth of the page faults.
QByteArray Uninitialised(qint64 length) {
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
#ifdef __linux__
    constexpr std::uintptr_t kHuge = 2 << 20;
    if (length >= 4 * static_cast<qint64>(kHuge)) {
        const auto from = (reinterpret_cast<std::uintptr_t>(out.data()) + kHuge - 1) & ~(kHuge - 1);
        const auto to = (reinterpret_cast<std::uintptr_t>(out.data()) +
                         static_cast<std::uintptr_t>(length)) & ~(kHuge - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#endif
    return out;
}

// Copies src[0, length) to base + at and cuts what is copied, from base + cutFrom on: the chunks
// whose every decision was read whole are appended to chunks. Gives where the cut stands (the
// start of the chunk it left open); with atTextEnd, everything is cut and it gives the end.
qint64 CopyAndCut(char* base, qint64 at, const char* src, qint64 length, qint64 cutFrom,
                  bool atTextEnd, std::vector<StoredChunk>& chunks, const TextCodec& codec,
                  const BoxMetrics& metrics) {
    std::atomic<qint64> copiedAside{0};
    std::jthread copier;  // joined however this ends
    if (length >= kCopyAside) {
        copier = std::jthread([&] {
            for (qint64 done = 0; done < length;) {
                const qint64 step = std::min(kStep, length - done);
                std::memcpy(base + at + done, src + done, static_cast<std::size_t>(step));
                done += step;
                copiedAside.store(done, std::memory_order_release);
            }
        });
    }
    qint64 copied = 0;
    do {
        const qint64 want = std::min(copied + kStep, length);
        if (copier.joinable()) {
            qint64 ready;
            while ((ready = copiedAside.load(std::memory_order_acquire)) < want)
                std::this_thread::yield();
            copied = ready;
        } else {
            std::memcpy(base + at + copied, src + copied, static_cast<std::size_t>(want - copied));
            copied = want;
        }
        BusyPointer::Poll();
        const bool last = copied == length;
        const qint64 end = at + copied;
        std::vector<StoredChunk> more =
            CutChunks(base + cutFrom, end - cutFrom, last && atTextEnd, codec, metrics);
        std::size_t keep = 0;
        for (; keep < more.size(); ++keep) {
            if (!(last && atTextEnd) && cutFrom + more[keep].bytes + kReadAhead > end) break;
            cutFrom += more[keep].bytes;
        }
        chunks.insert(chunks.end(), more.begin(),
                      more.begin() + static_cast<std::ptrdiff_t>(keep));
    } while (copied < length);
    return cutFrom;
}

}  // namespace

TextDocument::TextDocument(const TextCodec* codec, const BoxMetrics* metrics)
    : m_codec(codec), m_metrics(metrics) {
    m_index.setMeasure([this](const char* bytes, qint32 length) {
        return EstimateWidth(bytes, length, *m_codec, *m_metrics);
    });
    rebuild({});
}

void TextDocument::setBytes(const QByteArray& bytes) { rebuild(bytes); }

void TextDocument::setBytes(QByteArrayView bytes) {
    QByteArray copy = Uninitialised(bytes.size());
    std::vector<StoredChunk> chunks;
    chunks.reserve(static_cast<std::size_t>(bytes.size() / kTargetBytes + 2));
    CopyAndCut(copy.data(), 0, bytes.data(), bytes.size(), 0, /*atTextEnd=*/true, chunks,
               *m_codec, *m_metrics);
    m_index.replace(0, m_index.storedChunkCount(), std::move(chunks), copy, 0);
}

void TextDocument::relayout(const TextCodec* codec, const BoxMetrics* metrics) {
    m_codec = codec;
    m_metrics = metrics;
    rebuild(m_index.all());
}

void TextDocument::rebuild(const QByteArray& all) {
    std::vector<StoredChunk> chunks =
        CutChunks(all.constData(), all.size(), /*atTextEnd=*/true, *m_codec, *m_metrics);
    m_index.replace(0, m_index.storedChunkCount(), std::move(chunks), all, 0);
}

TextDocument::Change TextDocument::replace(qint64 pos, qint64 removed, const char* bytes,
                                           qint64 length) {
    const qint64 size = m_index.size();
    pos = std::clamp<qint64>(pos, 0, size);
    removed = std::clamp<qint64>(removed, 0, size - pos);
    length = std::max<qint64>(length, 0);
    const qint64 count = m_index.storedChunkCount();
    const qint64 delta = length - removed;

    // The old chunks cut again: from the one before the chunk holding pos - 1 (its last bytes
    // may join the new ones) unless a line ends between them, on to where the new cuts meet the
    // old ones; at first the chunk holding the change's end and one more.
    ChunkIndex::StoredPlace first = m_index.storedAt(pos > 0 ? pos - 1 : 0);
    if (first.index > 0) {
        const StoredChunk& before = m_index.stored(first.index - 1);
        if (before.lastEol == 0) {
            --first.index;
            first.start -= before.bytes;
        }
    }
    const ChunkIndex::StoredPlace held = m_index.storedAt(pos + removed);
    qint64 last = std::min(count, held.index + 2);
    while (true) {
        const bool atEnd = last >= count;
        const qint64 oldEnd = atEnd ? size : m_index.storedStart(last);
        QByteArray region = Uninitialised(oldEnd - first.start + delta);
        char* const base = region.data();
        const qint64 head = m_index.copyTo(first.start, pos - first.start, base);
        // A large insertion is cut as it is copied; what follows it, with the old text after.
        std::vector<StoredChunk> chunks;
        qint64 cutFrom = 0;
        if (length > kStep)
            cutFrom = CopyAndCut(base, head, bytes, length, 0, /*atTextEnd=*/false, chunks,
                                 *m_codec, *m_metrics);
        else if (length > 0)
            std::memcpy(base + head, bytes, static_cast<std::size_t>(length));
        m_index.copyTo(pos + removed, oldEnd - pos - removed, base + head + length);

        Resync resync;
        std::vector<qint64> starts;
        if (!atEnd) {
            m_index.storedStarts(held.index, last, starts);
            for (const qint64 s : starts) {
                const qint64 at = s + delta - first.start;
                if (s >= pos + removed && at > cutFrom && at + kReadAhead <= region.size())
                    resync.at.push_back(at - cutFrom);
            }
        }
        std::vector<StoredChunk> rest = CutChunks(base + cutFrom, region.size() - cutFrom, atEnd,
                                                  *m_codec, *m_metrics, atEnd ? nullptr : &resync);
        chunks.insert(chunks.end(), rest.begin(), rest.end());
        if (atEnd || resync.stopped >= 0) {
            Change change;
            change.start = first.start;
            qint64 upTo = count;  // old chunks replaced: [first.index, upTo)
            if (atEnd) {
                change.oldEnd = size;
                change.newEnd = size + delta;
            } else {
                const qint64 at = cutFrom + resync.at[static_cast<std::size_t>(resync.stopped)];
                change.newEnd = first.start + at;
                change.oldEnd = change.newEnd - delta;
                upTo = held.index + static_cast<qint64>(
                                        std::find(starts.begin(), starts.end(), change.oldEnd) -
                                        starts.begin());
            }
            m_index.replace(first.index, upTo, std::move(chunks), region, 0);
            return change;
        }
        // The readings have not met yet: take in as many chunks again.
        last = std::min(count, last + std::max<qint64>(2, last - first.index));
    }
}

bool TextDocument::setExactWidth(const ChunkIndex::Place& place, float width) {
    return m_index.setWidth(place, width, /*exact=*/true);
}

qint64 TextDocument::lineEnd(qint64 line) const {
    if (line + 1 >= m_index.lineCount()) return m_index.size();
    const ChunkIndex::Place next = m_index.byLine(line + 1);
    return next.start - m_index.chunk(m_index.byIndex(next.chunk - 1)).eol;
}

}  // namespace platform
