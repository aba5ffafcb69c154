/*
 * Checks the percent-hex conversions through the calls that return a new CString and those that
 * fill an existing one. Two tables give the expected bytes of fixed cases, and the storage test
 * runs both again into one reused output. Round trips and random texts reach further, and one
 * large text is also held to the reference coder. Decoding upper-cases its argument in place, so
 * decode calls here get a named CString, and what it holds afterwards is checked too.
 */
#include "conversion/PercentHex.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "conversion/PercentHexReference.h"

using namespace std::string_view_literals;

namespace {

std::string Hex(std::string_view bytes) {
    std::string out;
    // The unsigned loop variable keeps c >> 4 within 0 to 15: 0xC8 gives 12 and 8, printed as
    // \xC8. A signed char would make the index negative.
    for (unsigned char c : bytes)
        out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) +
               std::string(1, "0123456789ABCDEF"[c & 15]);
    return out;
}

struct EncodeCase {
    const char* name;
    std::string_view plain;
    std::string_view encoded;
};

// The sv suffix takes each length from the literal, so a zero byte counts as text instead of
// ending it.
const EncodeCase kEncodeCases[] = {
    {"empty", ""sv, ""sv},
    {"letters", "abc"sv, "%61%62%63"sv},
    {"digits and space are escaped too", "1 Z"sv, "%31%20%5A"sv},
    {"CR LF from a box", "\r\n"sv, "%0D%0A"sv},
    {"small value gets a leading zero", "\x05"sv, "%05"sv},
    {"high byte is not sign-extended", "\xC8"sv, "%C8"sv},
    {"hex letters upper-cased", "\xE3\x81\x82"sv, "%E3%81%82"sv},
    {"zero byte inside the text", "A\0B"sv, "%41%00%42"sv},
    {"zero byte at the end", "A\0"sv, "%41%00"sv},
    {"percent sign", "%"sv, "%25"sv},
};

TEST(PercentEncode, Cases) {
    for (const auto& c : kEncodeCases) {
        const CString got = PercentEncode(CString(c.plain));
        EXPECT_EQ(got.View(), c.encoded) << c.name << ": input " << Hex(c.plain);
        // View() stops at the length, so the terminator behind it needs its own check.
        EXPECT_EQ(got.GetString()[got.GetLength()], '\0') << c.name << ": terminator";
    }
}

struct DecodeCase {
    const char* name;
    std::string_view encoded;
    std::string_view decoded;
    std::string_view argumentAfter;  // the caller's text once decoding has upper-cased it
};

// An escape takes two digits at most and one at least: "%414" is "%41" and a plain "4", while
// "%4G" gives byte 4 and leaves the "G". A "%" without a digit after it is copied, so "%%41"
// becomes "%A".
const DecodeCase kDecodeCases[] = {
    {"empty", ""sv, ""sv, ""sv},
    {"encoder output", "%61%62%63"sv, "abc"sv, "%61%62%63"sv},
    {"lower-case escapes", "%e3%81%82"sv, "\xE3\x81\x82"sv, "%E3%81%82"sv},
    {"text outside escapes is upper-cased", "a%20b"sv, "A B"sv, "A%20B"sv},
    {"one digit at the end", "%4"sv, "\x04"sv, "%4"sv},
    {"one digit before a non-digit", "%4G"sv, "\x04G"sv, "%4G"sv},
    {"one digit before a space", "%A "sv, "\n "sv, "%A "sv},
    {"lone percent at the end", "%"sv, "%"sv, "%"sv},
    {"percent before an escape", "%%41"sv, "%A"sv, "%%41"sv},
    {"percent before a non-digit", "%G1"sv, "%G1"sv, "%G1"sv},
    {"lower-case non-digit after percent", "%g1"sv, "%G1"sv, "%G1"sv},
    {"zero escape keeps what follows", "AB%00CD"sv, "AB\0CD"sv, "AB%00CD"sv},
    {"short zero escape", "%0x"sv, "\0X"sv, "%0X"sv},
    {"three digits take two", "%414"sv, "A4"sv, "%414"sv},
    {"zero byte in the input is copied", "a\0%41"sv, "A\0A"sv, "A\0%41"sv},
    {"high bytes are copied unchanged", "\xE3\x81\x82%41"sv,
     "\xE3\x81\x82"
     "A"sv,
     "\xE3\x81\x82%41"sv},
    {"trail byte in a-z is upper-cased too", "\x82\x61"sv, "\x82\x41"sv, "\x82\x41"sv},
    {"only a-z change", "{`}@"sv, "{`}@"sv, "{`}@"sv},
};

TEST(PercentDecode, Cases) {
    for (const auto& c : kDecodeCases) {
        CString argument(c.encoded);
        const CString got = PercentDecode(argument);
        EXPECT_EQ(got.View(), c.decoded) << c.name << ": input " << Hex(c.encoded) << " got "
                                         << Hex(got.View()) << " want " << Hex(c.decoded);
        EXPECT_EQ(argument.View(), c.argumentAfter) << c.name << ": argument after decoding";
    }
}

TEST(PercentRoundTrip, EveryByteValue) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    CString encoded = PercentEncode(CString(all));
    // Fatal on purpose: the loop below cuts three bytes at 3 * b, and substr throws if that lies
    // past the end.
    ASSERT_EQ(encoded.GetLength(), 3 * 256);
    for (int b = 0; b < 256; ++b) {
        const std::string_view escape = encoded.View().substr(3 * b, 3);
        EXPECT_EQ(escape[0], '%');
        CString one(escape);
        EXPECT_EQ(PercentDecode(one).View(), std::string(1, static_cast<char>(b))) << escape;
    }
    EXPECT_EQ(PercentDecode(encoded).View(), all);
}

TEST(PercentRoundTrip, RandomTexts) {
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 300);
    for (int round = 0; round < 2000; ++round) {
        std::string plain(static_cast<std::size_t>(length(rng)), '\0');
        for (char& c : plain) c = static_cast<char>(byte(rng));
        CString encoded = PercentEncode(CString(plain));
        ASSERT_EQ(encoded.GetLength(), 3 * static_cast<int>(plain.size()));
        const CString before = encoded;
        ASSERT_EQ(PercentDecode(encoded).View(), plain) << Hex(plain);
        ASSERT_EQ(encoded, before) << "encoder output is already upper-case";
    }
}

// Random bytes drawn mostly from the characters that matter to the decoder.
TEST(PercentDecode, RandomMalformedInputNeverGrows) {
    std::mt19937 rng(7);
    // Three of the fourteen characters are "%" and six are hex digits, so whole, short and broken
    // escapes all come up often. The zero byte is one of the fourteen only because of the sv
    // suffix.
    constexpr std::string_view kAlphabet = "%%%0aAfFgG9z\0\xFF"sv;
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1), length(0, 40);
    for (int round = 0; round < 5000; ++round) {
        std::string input(length(rng), '\0');
        for (char& c : input) c = kAlphabet[pick(rng)];
        CString argument(input);
        const CString once = PercentDecode(argument);
        // An escape shrinks from three bytes or two to one, and other bytes are copied one for
        // one.
        ASSERT_LE(once.GetLength(), static_cast<int>(input.size())) << Hex(input);
        CString again = argument;  // already upper-cased: decoding it again changes nothing
        ASSERT_EQ(PercentDecode(again), once) << Hex(input);
        ASSERT_EQ(again, argument) << Hex(input);
    }
}

TEST(PercentIntoStorage, SameResultsAndReusedStorage) {
    CString out("previous text, longer than what comes");
    out.Preallocate(4096);
    // Taken after Preallocate, which may move the text; the results below are at most 9 bytes, far
    // under 4096.
    const char* storage = out.GetString();
    for (const auto& c : kEncodeCases) {
        PercentEncodeInto(CString(c.plain), out);
        EXPECT_EQ(out.View(), c.encoded) << c.name;
    }
    for (const auto& c : kDecodeCases) {
        CString argument(c.encoded);
        PercentDecodeInto(argument, out);
        EXPECT_EQ(out.View(), c.decoded) << c.name;
        EXPECT_EQ(argument.View(), c.argumentAfter) << c.name;
    }
    EXPECT_EQ(out.GetString(), storage) << "no new storage while the old one is large enough";

    CString self("%41b");
    PercentDecodeInto(self, self);
    EXPECT_EQ(self.View(), "AB"sv) << "into its own argument";
    // Here the result outgrows its source: the first escape, "%41", is three bytes long and would
    // cover the "B" before it was read if written straight over the text.
    PercentEncodeInto(self, self);
    EXPECT_EQ(self.View(), "%41%42"sv);
}

// Large enough for the encoder's streaming stores and many wide decoding groups, with a tail.
TEST(PercentRoundTrip, LargeText) {
    std::mt19937 rng(99);
    // The encoding is 9 MiB and 21 bytes, above the kernel's 4 MiB streaming limit. The 7 odd
    // bytes do not fill a group of sixteen, so the table code has to finish them.
    std::string plain(3 * 1024 * 1024 + 7, '\0');
    for (char& c : plain) c = static_cast<char>(rng());
    CString encoded = PercentEncode(CString(plain));
    ASSERT_EQ(encoded.GetLength(), 3 * static_cast<int>(plain.size()));
    EXPECT_EQ(encoded.View(), reference::Encode(plain));
    CString lower = encoded;
    // Stopping at the first zero byte is enough, since encoded text holds only "%" and digits.
    for (char* p = lower.GetBuffer(); *p; ++p)
        if (*p >= 'A' && *p <= 'F') *p = static_cast<char>(*p + 0x20);
    EXPECT_EQ(PercentDecode(encoded).View(), plain);
    EXPECT_EQ(PercentDecode(lower).View(), plain) << "lower-case escapes, wide path";
    EXPECT_EQ(lower, encoded) << "and the argument upper-cased back";
}

TEST(PercentEncode, TooLongForAnEncodingThrowsAndChangesNothing) {
    CString huge;
    // The smallest length whose triple overflows: with a 32-bit int, 715827883 * 3 is 2147483649,
    // two above the maximum.
    huge.GetBufferSetLength(std::numeric_limits<int>::max() / 3 + 1);  // never touched
    CString out("kept");
    EXPECT_THROW(PercentEncodeInto(huge, out), std::length_error);
    EXPECT_EQ(out.View(), "kept"sv);
}

}  // namespace
