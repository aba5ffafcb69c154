// Chunker: cuts bytes into the chunks of a ChunkIndex in one pass, with estimated widths.
//
// A chunk is cut once it holds kTargetBytes, at the first place that is surely a grapheme cluster
// boundary: after a line end, between two single-byte ASCII characters (which never join, CR LF
// aside, and that pair is never parted) or between two characters neither of which ever joins a
// neighbour (letters, digits, punctuation, kana and ideographs, bytes that are not text). Line
// ends do not end chunks, so a chunk may hold many short lines; it is cut inside a line only when
// the line started before it or is itself long. Combining marks, joiners,
// regional indicators and Hangul jamo are never cut from their neighbours, so a chunk always holds
// whole clusters; only a cluster longer than kMaxBytes is cut, at a character start.
//
// An edit cuts its part of the text again and stops where the new cuts meet the old ones: at an
// old chunk start that is a character start of the new reading and a sure cut. In Shift_JIS and
// EUC-JP a changed byte can change where the characters after it start for a long way (to the
// next byte that only starts a character, or to the line's end), so that point may lie far on.
#pragma once

#include <QtGlobal>

#include <vector>

#include "platform/qt/ChunkIndex.h"

namespace platform {

class BoxMetrics;
class TextCodec;

constexpr qint64 kTargetBytes = 512;
constexpr qint64 kMaxBytes = 8192;
// Bytes past a chunk's end that its cutting may read to decide it (no code page's character is
// longer): a cut of part of a text keeps only the chunks that end this far before what it read.
constexpr qint64 kCutReadAhead = 8;

// Whether a cut before `after`, which follows `before`, is surely a cluster boundary (for
// characters that are not single-byte ASCII; kNotText counts as a character of its own).
bool NeverJoins(char32_t before, char32_t after);

// Where a re-cut may stop: positions (from the start of the bytes cut, ascending) where an old
// chunk starts. The cut stops at the first of them that is a character start and a sure cut.
struct Resync {
    std::vector<qint64> at;
    int stopped = -1;  // index into `at` where it stopped, or -1 when it went to the end
};

// The estimated width of bytes that hold no line end, in pixels: what CutChunks estimates for
// them as one line of a chunk (its estimates are sums of 1/64 pixels, the same however a line is
// cut).
float EstimateWidth(const char* p, qint64 length, const TextCodec& codec,
                    const BoxMetrics& metrics);

// The chunks of bytes [p, p + length). When atTextEnd, a final line end is followed by the empty
// last line's chunk, and empty bytes give one empty chunk. With resync, the chunks may end early,
// at resync->at[resync->stopped].
std::vector<StoredChunk> CutChunks(const char* p, qint64 length, bool atTextEnd,
                                   const TextCodec& codec, const BoxMetrics& metrics,
                                   Resync* resync = nullptr);

}  // namespace platform
