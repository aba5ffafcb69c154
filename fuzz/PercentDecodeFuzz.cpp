// libFuzzer target: PercentDecode on any bytes at all, held to its contract. Each broken promise
// aborts with a line saying which one, so that libFuzzer keeps the input that broke it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion/PercentHex.h"
#include "fuzz/PercentHexReference.h"

namespace {

void Require(bool kept, const char* promise) {
    if (kept) return;
    std::fprintf(stderr, "percent_decode_fuzz: broken: %s\n", promise);
    std::abort();
}

bool Terminated(const CString& text) { return text.GetString()[text.GetLength()] == '\0'; }

// The encoder writes upper-case digits; the same escapes in lower case must decode alike.
std::string LowerCased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Lengths are ints, and encoding triples them.
    if (size > 1 << 28) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    CString argument(input);
    const CString decoded = PercentDecode(argument);
    Require(decoded.GetLength() <= static_cast<int>(size), "the result is never longer");
    Require(Terminated(decoded), "the result is followed by a zero byte");
    Require(argument.View() == reference::UpperCased(input), "the argument is left upper-cased");
    Require(decoded.View() == reference::Decode(input), "bytes decode as the contract says");

    CString again = argument;
    Require(PercentDecode(again) == decoded, "the upper-cased form decodes to the same bytes");
    Require(again == argument, "decoding an upper-cased argument leaves it as it is");

    const CString plain(input);
    const CString encoded = PercentEncode(plain);
    Require(encoded.View() == reference::Encode(input), "bytes encode as the contract says");
    Require(Terminated(encoded), "the encoding is followed by a zero byte");
    CString encodedArgument = encoded;
    Require(PercentDecode(encodedArgument) == plain, "decoding the encoding gives the input back");
    Require(encodedArgument == encoded, "the encoding is upper-case already");
    CString lowered(LowerCased(encoded.View()));
    Require(PercentDecode(lowered) == plain, "lower-case escapes decode alike");
    Require(lowered == encoded, "lower-case escapes are upper-cased in place");

    // Into storage that held something else (larger, then smaller), and into the argument itself.
    CString reused = encoded;
    CString copy(input);
    PercentDecodeInto(copy, reused);
    Require(reused == decoded && copy == argument, "decoding into used storage is the same");
    PercentEncodeInto(plain, reused);
    Require(reused == encoded, "encoding into used storage is the same");
    CString self(input);
    PercentDecodeInto(self, self);
    Require(self == decoded, "decoding a text into itself leaves the result");
    self = plain;
    PercentEncodeInto(self, self);
    Require(self == encoded, "encoding a text into itself leaves the result");
    return 0;
}
