// ByteSample: the part of a text that its code page is guessed from, bounded whatever its length.
//
// Guessing needs a few thousand characters, not all of a text of hundreds of megabytes: a short
// text is taken whole, a long one as a few pieces spread over it (its start, its end and between),
// so that a text that changes its look part of the way through is still seen. A piece begins and
// ends at a line end where one is near, as a line start is a character boundary in every code page
// we offer; a piece that has to be cut elsewhere says so, and its first and last few bytes then
// give no evidence against a code page. The pieces can be read from wherever the text lies (an
// edit box's blocks) without gathering the whole of it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

struct SamplePiece {
    std::string_view bytes;
    bool cutAtStart = false;  // begins inside a line, perhaps inside a character
    bool cutAtEnd = false;    // ends inside a line, perhaps inside a character
};

// The most bytes a sample holds.
inline constexpr std::size_t kSampleBytes = 32 * 1024;

// Where in a text of size bytes the pieces are read from, [from, to) each, in order: the whole
// text when it fits in budget.
struct SampleWindow {
    std::size_t from;
    std::size_t to;
};
std::vector<SampleWindow> SampleWindows(std::size_t size, std::size_t budget = kSampleBytes);

// The piece of a window's bytes: from its first line end to its last, where those are near its
// edges, unless the edge is the text's own start or end.
SamplePiece PieceOf(std::string_view window, bool atTextStart, bool atTextEnd);

// The pieces of text to look at, in order; the whole text as one piece when it fits in budget.
std::vector<SamplePiece> SampleOf(std::string_view text, std::size_t budget = kSampleBytes);

}  // namespace platform
