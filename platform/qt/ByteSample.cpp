#include "platform/qt/ByteSample.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::size_t kPieces = 4;

}  // namespace

std::vector<SamplePiece> SampleOf(std::string_view text, std::size_t budget) {
    if (text.size() <= budget || budget < kPieces * 16) return {{text, false, false}};
    const std::size_t size = budget / kPieces;
    std::vector<SamplePiece> pieces;
    for (std::size_t i = 0; i < kPieces; ++i) {
        // Evenly from the start to the end: the first piece at 0, the last ending at the end.
        std::size_t from = (text.size() - size) / (kPieces - 1) * i;
        std::size_t to = i + 1 == kPieces ? text.size() : from + size;
        SamplePiece piece;
        if (from > 0) {
            // After the first line end of the piece's first half, where there is one.
            const std::string_view head = text.substr(from, size / 2);
            const std::size_t lf = head.find('\n');
            if (lf != std::string_view::npos)
                from += lf + 1;
            else
                piece.cutAtStart = true;
        }
        if (to < text.size()) {
            // Through the last line end of the piece's second half.
            const std::string_view tail = text.substr(to - size / 2, size / 2);
            const std::size_t lf = tail.rfind('\n');
            if (lf != std::string_view::npos)
                to = to - size / 2 + lf + 1;
            else
                piece.cutAtEnd = true;
        }
        piece.bytes = text.substr(from, to - from);
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace platform
