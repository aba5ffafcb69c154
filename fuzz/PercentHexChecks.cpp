/*
 * Runs one input through decoding, encoding and the round trip between them, comparing the first
 * two with separate reference versions and the rest with results already checked. The order
 * matters: later checks reuse the decoded text, the upper-cased argument and the encoding, and the
 * first promise that fails ends the run, so a returned text names the earliest break only.
 */
#include "fuzz/PercentHexChecks.h"

#include <string>

#include "conversion/PercentHex.h"
#include "conversion/PercentHexReference.h"

namespace fuzz {

namespace {

// Reading at index GetLength() is allowed: the storage keeps one byte beyond its capacity, and a
// text with no storage gives an empty literal.
bool Terminated(const CString& text) { return text.GetString()[text.GetLength()] == '\0'; }

// The encoder writes upper-case digits; the same escapes in lower case must decode alike.
std::string LowerCased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// Each check says in words the promise it holds the code to.
#define KEEP(kept, promise)          \
    do {                             \
        if (!(kept)) return promise; \
    } while (false)

const char* BrokenPercentHexPromise(std::string_view input) {
    const auto size = input.size();
    CString argument(input);
    const CString decoded = PercentDecode(argument);
    KEEP(decoded.GetLength() <= static_cast<int>(size), "the result is never longer");
    KEEP(Terminated(decoded), "the result is followed by a zero byte");
    KEEP(argument.View() == reference::UpperCased(input), "the argument is left upper-cased");
    KEEP(decoded.View() == reference::Decode(input), "bytes decode as the contract says");

    // again starts upper-cased, so this second decode has no case left to change.
    CString again = argument;
    KEEP(PercentDecode(again) == decoded, "the upper-cased form decodes to the same bytes");
    KEEP(again == argument, "decoding an upper-cased argument leaves it as it is");

    // Built from input, not from argument, which decoding has upper-cased: with "a" the round trip
    // would otherwise be compared with "A".
    const CString plain(input);
    const CString encoded = PercentEncode(plain);
    KEEP(encoded.View() == reference::Encode(input), "bytes encode as the contract says");
    KEEP(Terminated(encoded), "the encoding is followed by a zero byte");
    CString encodedArgument = encoded;
    KEEP(PercentDecode(encodedArgument) == plain, "decoding the encoding gives the input back");
    KEEP(encodedArgument == encoded, "the encoding is upper-case already");
    CString lowered(LowerCased(encoded.View()));
    KEEP(PercentDecode(lowered) == plain, "lower-case escapes decode alike");
    KEEP(lowered == encoded, "lower-case escapes are upper-cased in place");

    // Into storage that held something else (larger, then smaller), and into the argument itself.
    CString reused = encoded;
    CString copy(input);
    PercentDecodeInto(copy, reused);
    KEEP(reused == decoded && copy == argument, "decoding into used storage is the same");
    PercentEncodeInto(plain, reused);
    KEEP(reused == encoded, "encoding into used storage is the same");
    CString self(input);
    PercentDecodeInto(self, self);
    KEEP(self == decoded, "decoding a text into itself leaves the result");
    // self holds the decoded result by now, so the original bytes must go back in before encoding.
    self = plain;
    PercentEncodeInto(self, self);
    KEEP(self == encoded, "encoding a text into itself leaves the result");
    return nullptr;
}

#undef KEEP

}  // namespace fuzz
