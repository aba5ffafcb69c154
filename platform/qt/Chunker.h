// Chunker: cuts bytes into the chunks of a ChunkIndex in one pass, with estimated widths.
//
// A chunk is cut after kTargetBytes at the first place that is surely a grapheme cluster
// boundary: between two single-byte ASCII characters (which never join, CR LF aside, and those
// are line ends) or between two characters neither of which ever joins a neighbour (letters,
// digits, punctuation, kana and ideographs, bytes that are not text). Combining marks, joiners,
// regional indicators and Hangul jamo are never cut from their neighbours, so a chunk always
// holds whole clusters; only a cluster longer than kMaxBytes is cut, at a character start.
#pragma once

#include <QtGlobal>

#include <vector>

#include "platform/qt/ChunkIndex.h"

namespace platform {

class BoxMetrics;
class TextCodec;

constexpr qint64 kTargetBytes = 512;
constexpr qint64 kMaxBytes = 8192;

// Whether a cut before `after`, which follows `before`, is surely a cluster boundary (for
// characters that are not single-byte ASCII; kNotText counts as a character of its own).
bool NeverJoins(char32_t before, char32_t after);

// The chunks of bytes [p, p + length). When atTextEnd, a final line end is followed by the empty
// last line's chunk, and empty bytes give one empty chunk.
std::vector<Chunk> CutChunks(const char* p, qint64 length, bool atTextEnd, const TextCodec& codec,
                             const BoxMetrics& metrics);

}  // namespace platform
