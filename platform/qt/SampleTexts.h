// SampleTexts: texts in each of the edit boxes' code pages made of what is hardest to cut and to
// read: characters of one, two and three bytes, clusters of several characters, bytes that start
// no character (lone lead bytes, cut-off sequences, FF), NUL and other control characters, tabs,
// every kind of line end, and long runs of one character, in which a byte put in or taken out
// changes how everything after it reads. Random but seeded, for the border and random-edit tests.
#pragma once

#include <QByteArray>

#include <random>
#include <vector>

namespace platform {

class TextCodec;

namespace sample {

struct CodePage {
    const char* name;
    const TextCodec* codec;
    std::vector<QByteArray> pieces;  // characters and clusters, without line ends
    std::vector<QByteArray> stray;   // bytes that are not characters, alone or as they come
    // Pieces that are dear to lay out (colour emoji, whose glyphs are pictures): now and then.
    std::vector<QByteArray> rare;
};

// UTF-8, Shift_JIS and EUC-JP.
const std::vector<CodePage>& CodePages();

// About `size` bytes of lines about `meanLine` bytes long (some much longer, some empty).
QByteArray Text(const CodePage& page, std::mt19937_64& rng, qint64 size, qint64 meanLine);

// A few bytes to put in: a piece or two, a stray byte, a line end or a mix of them; now and then
// a long run of one piece.
QByteArray Insertion(const CodePage& page, std::mt19937_64& rng);

}  // namespace sample
}  // namespace platform
