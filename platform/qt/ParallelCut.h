// ParallelCut: a large UTF-8 text copied in and cut into chunks on a few threads, giving exactly
// the chunks that one pass over it gives.
//
// Each thread copies its part and cuts it as if the text began there, reading on a little past
// the part's end. Where the chunks continue after a cut depends only on the bytes from that cut
// on, so two cuttings that share one cut agree from there on: the chunks are taken from one
// part until its cuts meet the next part's, then from the next. Where they never meet within
// what a part read past its end (lines that repeat in step with the chunk size, say), the text
// is cut here from the last sure cut on until they do.
#pragma once

#include <QtGlobal>

#include <vector>

#include "platform/qt/ChunkIndex.h"

namespace platform {

class BoxMetrics;
class TextCodec;

// How far a part's cutting reads past the part's end, looking for a cut the next part shares.
constexpr qint64 kPartOverlap = 64 << 10;

// About `parts` equal shares of UTF-8 bytes [p, p + length): where each starts, ascending, the
// first at 0. Each starts at a byte that is not a UTF-8 continuation byte and not the LF of a
// CR LF, at a multiple of the chunk size when it can (one long line of ASCII is cut there).
std::vector<qint64> PartStarts(const char* p, qint64 length, int parts);

// Copies src[0, length) to into and gives its chunks, equal to CutChunks(src, length,
// /*atTextEnd=*/true, codec, metrics) chunk for chunk. The parts begin at `starts` (ascending,
// the first 0, any place: a poor one costs time, never a difference); each after the first is
// copied and cut on a thread of its own. codec must be the UTF-8 one.
std::vector<StoredChunk> CopyAndCutInParts(char* into, const char* src, qint64 length,
                                           const std::vector<qint64>& starts,
                                           const TextCodec& codec, const BoxMetrics& metrics);

}  // namespace platform
