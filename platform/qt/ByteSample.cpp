#include "platform/qt/ByteSample.h"

namespace platform {

namespace {

constexpr std::size_t kPieces = 4;

}  // namespace

std::vector<SampleWindow> SampleWindows(std::size_t size, std::size_t budget) {
    if (size <= budget || budget < kPieces * 16) return {{0, size}};
    const std::size_t each = budget / kPieces;
    std::vector<SampleWindow> windows;
    for (std::size_t i = 0; i < kPieces; ++i) {
        // Evenly from the start to the end: the first window at 0, the last ending at the end.
        const std::size_t from = (size - each) / (kPieces - 1) * i;
        windows.push_back({from, i + 1 == kPieces ? size : from + each});
    }
    return windows;
}

SamplePiece PieceOf(std::string_view window, bool atTextStart, bool atTextEnd) {
    const std::size_t half = window.size() / 2;
    std::size_t from = 0, to = window.size();
    SamplePiece piece;
    if (!atTextStart) {
        // After the first line end of the window's first half, where there is one.
        const std::size_t lf = window.substr(0, half).find('\n');
        if (lf != std::string_view::npos)
            from = lf + 1;
        else
            piece.cutAtStart = true;
    }
    if (!atTextEnd) {
        // Through the last line end of the window's second half.
        const std::size_t lf = window.substr(window.size() - half).rfind('\n');
        if (lf != std::string_view::npos)
            to = window.size() - half + lf + 1;
        else
            piece.cutAtEnd = true;
    }
    piece.bytes = window.substr(from, to - from);
    return piece;
}

std::vector<SamplePiece> SampleOf(std::string_view text, std::size_t budget) {
    std::vector<SamplePiece> pieces;
    for (const SampleWindow& w : SampleWindows(text.size(), budget))
        pieces.push_back(
            PieceOf(text.substr(w.from, w.to - w.from), w.from == 0, w.to == text.size()));
    return pieces;
}

}  // namespace platform
