// JapaneseSamples: real-looking Japanese texts from two to two hundred characters (place names,
// single words, mail subjects, sentences), for measuring how well the code page is told from the
// bytes. The tests and the detector comparison benchmark share them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::testing {

enum class SampleKind { Place, Word, Subject, Sentence };

struct JapaneseSample {
    SampleKind kind;
    std::string_view utf8;
};

const std::vector<JapaneseSample>& JapaneseSamples();

// The length bands hit rates are given per, by characters: [2, 5], [6, 15], [16, 40], [41, 100],
// [101, 200].
inline constexpr std::size_t kLengthBands = 5;
inline constexpr std::size_t kBandFirst[kLengthBands] = {2, 6, 16, 41, 101};
inline constexpr std::size_t kBandLast[kLengthBands] = {5, 15, 40, 100, 200};

// The characters of UTF-8 text, and the band of a text of that many (kLengthBands past the last).
std::size_t CharacterCount(std::string_view utf8);
std::size_t BandOf(std::size_t characters);

}  // namespace platform::testing
