// The fast kernels and the public conversions over every short length, with each kind of malformed
// byte planted at every position, all held to the plain reference coder. A decoding group is 48
// bytes, so the lengths run to five groups: every way a group can start, end or be cut is met.
#include "conversion/PercentHexKernel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "conversion/PercentHex.h"
#include "conversion/PercentHexReference.h"

namespace {

using percenthex::kDecodeGroup;

constexpr std::size_t kLongest = 5 * kDecodeGroup;

// A byte the kernels are not meant to write, so that writing past what they took shows.
constexpr char kUntouched = '\x55';

std::string Hex(std::string_view bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        out += "\\x";
        out += "0123456789ABCDEF"[c >> 4];
        out += "0123456789ABCDEF"[c & 15];
    }
    return out;
}

unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

std::string RandomBytes(std::size_t n, std::mt19937& rng) {
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// An encoded text exactly n bytes long, cut wherever n falls (so it may end in "%" or "%X"), with
// its hex letters in lower case if asked.
std::string EncodedText(std::size_t n, bool lowerCase, std::mt19937& rng) {
    std::string text = reference::Encode(RandomBytes(n / 3 + 1, rng)).substr(0, n);
    if (lowerCase)
        for (char& c : text)
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c + ('a' - 'A'));
    return text;
}

// A fault planted in a well-formed encoding. Each is put at every position of it, so each of the
// replacements meets an escape's "%", its first and its second digit.
struct Plant {
    const char* name;
    char byte;
    bool inserted;  // the byte is put before the one at the position instead of in its place
};

const Plant kPlants[] = {
    {"non-digit (or a missing \"%\")", 'G', false},
    {"lower-case non-digit", 'g', false},
    {"lower-case digit", 'e', false},
    {"stray \"%\" in place of a byte", '%', false},
    {"stray \"%\" put in, shifting what follows", '%', true},
    {"zero byte", '\0', false},
    {"high byte", '\xFF', false},
};

std::string Planted(std::string text, const Plant& plant, std::size_t at) {
    if (plant.inserted)
        text.insert(at, 1, plant.byte);
    else
        text[at] = plant.byte;
    return text;
}

// Whether this machine has the fast paths at all; without them the kernels take nothing, which
// is correct but leaves the rest of the checks with nothing to see.
bool HasFastPaths() {
    unsigned char plain[16] = {};
    char encoded[48];
    return percenthex::EncodeKernel(plain, sizeof plain, encoded) == sizeof plain;
}

// What the decoding kernel made of input, against the reference: it may take only whole groups,
// and only where cutting the text there changes nothing, and it must leave the rest alone.
testing::AssertionResult DecodeKernelAgrees(const std::string& input) {
    std::string in = input;
    std::string out(in.size() + 1, kUntouched);
    const std::size_t taken = percenthex::DecodeKernel(Bytes(in), in.size(), Bytes(out));
    const std::string_view head = std::string_view(input).substr(0, std::min(taken, input.size()));
    const std::string want = reference::Decode(head);
    const char* broken = nullptr;
    if (taken % kDecodeGroup != 0 || taken > input.size())
        broken = "took a part that is not whole groups of the input";
    else if (std::string_view(out).substr(0, taken / 3) != want)
        broken = "wrote other bytes than the reference decodes from what it took";
    else if (out[taken / 3] != kUntouched)
        broken = "wrote past a third of what it took";
    else if (want + reference::Decode(input.substr(taken)) != reference::Decode(input))
        broken = "cut the text where cutting changes what it decodes to";
    else if (std::string_view(in).substr(0, taken) != reference::UpperCased(head))
        broken = "did not upper-case what it took";
    else if (std::string_view(in).substr(taken) != std::string_view(input).substr(taken))
        broken = "changed input it did not take";
    if (broken == nullptr) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "DecodeKernel " << broken << "; took " << taken << " of "
                                       << input.size() << ", input " << Hex(input);
}

// The public decoder against the reference, result and upper-cased argument alike.
testing::AssertionResult DecodeAgrees(const std::string& input) {
    CString argument(input);
    const CString got = PercentDecode(argument);
    const std::string want = reference::Decode(input);
    if (got.View() == want && argument.View() == reference::UpperCased(input))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "PercentDecode: input " << Hex(input) << "\n got " << Hex(got.View()) << "\n want "
           << Hex(want) << "\n argument after " << Hex(argument.View());
}

TEST(PercentHexKernel, EncodesEveryLengthAsTheReference) {
    const bool fast = HasFastPaths();
    std::mt19937 rng(11);
    for (std::size_t n = 0; n <= kLongest; ++n) {
        std::string plain = RandomBytes(n, rng);
        std::string out(3 * n + 1, kUntouched);
        const std::size_t taken = percenthex::EncodeKernel(Bytes(plain), n, out.data());
        ASSERT_LE(taken, n);
        if (fast) {
            ASSERT_EQ(taken, n - n % 16) << "length " << n;
        }
        ASSERT_EQ(std::string_view(out).substr(0, 3 * taken),
                  reference::Encode(std::string_view(plain).substr(0, taken)))
            << "length " << n << ", input " << Hex(plain);
        ASSERT_EQ(out[3 * taken], kUntouched) << "length " << n;

        const CString encoded = PercentEncode(CString(plain));
        ASSERT_EQ(encoded.View(), reference::Encode(plain))
            << "PercentEncode, input " << Hex(plain);
    }
}

TEST(PercentHexKernel, DecodesEveryWellFormedLength) {
    std::mt19937 rng(12);
    for (std::size_t n = 0; n <= kLongest; ++n) {
        for (const bool lowerCase : {false, true}) {
            const std::string input = EncodedText(n, lowerCase, rng);
            ASSERT_TRUE(DecodeKernelAgrees(input));
            ASSERT_TRUE(DecodeAgrees(input));
        }
    }
}

TEST(PercentHexKernel, TakesEveryWholeGroupOfWellFormedEscapes) {
    if (!HasFastPaths()) GTEST_SKIP() << "no fast paths on this processor";
    std::mt19937 rng(13);
    for (std::size_t n = 0; n <= kLongest; ++n) {
        std::string in = EncodedText(n, n % 2 == 1, rng);
        std::string out(n + 1, kUntouched);
        EXPECT_EQ(percenthex::DecodeKernel(Bytes(in), n, Bytes(out)), n - n % kDecodeGroup)
            << "length " << n;
    }
}

TEST(PercentHexKernel, DecodesEveryPlantedFaultAtEveryPosition) {
    std::mt19937 rng(14);
    for (std::size_t n = 1; n <= kLongest; ++n) {
        // Odd lengths in lower case: the kernel upper-cases a group it takes, and only that.
        const std::string text = EncodedText(n, n % 2 == 1, rng);
        for (const Plant& plant : kPlants) {
            for (std::size_t at = 0; at < n; ++at) {
                const std::string input = Planted(text, plant, at);
                ASSERT_TRUE(DecodeKernelAgrees(input)) << plant.name << " at " << at;
                ASSERT_TRUE(DecodeAgrees(input)) << plant.name << " at " << at;
            }
        }
    }
}

}  // namespace
