// The Shift_JIS and EUC-JP codecs: what they read out of bytes, what they make of incoming text,
// and that they agree with glibc's converter on every character the code page has.
#include "platform/qt/IconvCodec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace {

using platform::TextCodec;
// Stands in the tables for a byte that next() could not read as part of a character.
constexpr char32_t kNot = TextCodec::kNotText;

// One step of next(), held in a type of its own so that the defaulted == lets two whole vectors of
// reads be compared.
struct Read {
    int length;
    char32_t ch;
    bool operator==(const Read&) const = default;
};

// Every character of bytes as next() reads them, from the start.
std::vector<Read> ReadAll(const TextCodec& codec, const std::string& bytes) {
    std::vector<Read> out;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        // The next step starts where this one's length ends, so the loop finishes only if next()
        // takes at least one byte, text or not. For 82 20 the steps are {1, not text} and then {1,
        // space}: the bad lead byte costs one byte and the space is read afresh.
        const TextCodec::Char c = codec.next(p, end);
        out.push_back({c.length, c.ch});
        p += c.length;
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    std::string s;
    // Taken as unsigned char, 82 is 130, so b >> 4 gives 8 and b & 15 gives 2. A plain char may be
    // negative and would index in front of the digits.
    for (unsigned char b : bytes)
        s += "0123456789ABCDEF"[b >> 4], s += "0123456789ABCDEF"[b & 15], s += ' ';
    return s;
}

std::string Show(const std::vector<Read>& reads) {
    std::string s;
    for (const Read& r : reads) {
        // Room for either form, even with the widest int: a usual entry such as "{2, U+3042} "
        // takes 12 characters.
        char buf[32];
        if (r.ch == kNot)
            std::snprintf(buf, sizeof buf, "{%d, not text} ", r.length);
        else
            std::snprintf(buf, sizeof buf, "{%d, U+%04X} ", r.length, unsigned(r.ch));
        s += buf;
    }
    return s;
}

struct ReadCase {
    const char* name;
    // A function and not a reference, so the codec is first asked for when the test runs, not
    // while the tables are being initialised.
    const TextCodec& (*codec)();
    // A row with a NUL byte in it must give the length too, as a literal alone would end at the
    // NUL.
    std::string bytes;
    std::vector<Read> want;
};

// Rows whose sequence fails want one byte marked and reading taken up at the very next one. In A4
// 8E B1 the A4 is given up alone, so that 8E B1 still reads as a whole character; skipping two
// bytes would lose it.
const ReadCase kReads[] = {
    {"Shift_JIS あ", platform::ShiftJisCodec, "\x82\xA0", {{2, U'あ'}}},
    {"Shift_JIS half-width ｱ is one byte", platform::ShiftJisCodec, "\xB1", {{1, U'ｱ'}}},
    {"Shift_JIS NEC row 13 ①", platform::ShiftJisCodec, "\x87\x40", {{2, U'①'}}},
    {"Shift_JIS IBM extension ⅰ", platform::ShiftJisCodec, "\xFA\x40", {{2, U'ⅰ'}}},
    {"Shift_JIS NEC-selected IBM extension", platform::ShiftJisCodec, "\xED\x40", {{2, U'纊'}}},
    {"Shift_JIS user-defined area is private use",
     platform::ShiftJisCodec,
     "\xF0\x40",
     {{2, U'\uE000'}}},
    {"Shift_JIS 5C stays the backslash", platform::ShiftJisCodec, "\x5C", {{1, U'\\'}}},
    {"Shift_JIS trail byte in the ASCII range", platform::ShiftJisCodec, "\x83\x41", {{2, U'ア'}}},
    {"Shift_JIS lone lead byte at the end",
     platform::ShiftJisCodec,
     "a\x82",
     {{1, U'a'}, {1, kNot}}},
    {"Shift_JIS lead byte with a bad trail",
     platform::ShiftJisCodec,
     "\x82\x20",
     {{1, kNot}, {1, U' '}}},
    {"Shift_JIS lead byte with DEL, which is no trail",
     platform::ShiftJisCodec,
     "\x82\x7F",
     {{1, kNot}, {1, U'\x7F'}}},
    {"Shift_JIS lead byte before a line end",
     platform::ShiftJisCodec,
     "\x82\n",
     {{1, kNot}, {1, U'\n'}}},
    {"Shift_JIS unassigned row", platform::ShiftJisCodec, "\x85\x40", {{1, kNot}, {1, U'@'}}},
    {"Shift_JIS bytes that start nothing",
     platform::ShiftJisCodec,
     "\x80\xA0\xFD\xFE\xFF",
     {{1, kNot}, {1, kNot}, {1, kNot}, {1, kNot}, {1, kNot}}},
    {"Shift_JIS control bytes are characters",
     platform::ShiftJisCodec,
     std::string("\0\r\x7F", 3),
     {{1, U'\0'}, {1, U'\r'}, {1, U'\x7F'}}},
    {"EUC-JP あ", platform::EucJpCodec, "\xA4\xA2", {{2, U'あ'}}},
    {"EUC-JP half-width ｱ after 8E", platform::EucJpCodec, "\x8E\xB1", {{2, U'ｱ'}}},
    {"EUC-JP JIS X 0212 丂", platform::EucJpCodec, "\x8F\xB0\xA1", {{3, U'丂'}}},
    {"EUC-JP three-byte sequence cut off",
     platform::EucJpCodec,
     "\x8F\xB0",
     {{1, kNot}, {1, kNot}}},
    {"EUC-JP three-byte sequence with a bad last byte",
     platform::EucJpCodec,
     "\x8F\xB0\x41",
     {{1, kNot}, {1, kNot}, {1, U'A'}}},
    {"EUC-JP 8E with a bad trail", platform::EucJpCodec, "\x8E\x41", {{1, kNot}, {1, U'A'}}},
    {"EUC-JP lead byte before a whole character",
     platform::EucJpCodec,
     "\xA4\x8E\xB1",
     {{1, kNot}, {2, U'ｱ'}}},
    {"EUC-JP lone lead byte", platform::EucJpCodec, "\xA4", {{1, kNot}}},
    {"EUC-JP FF starts nothing", platform::EucJpCodec, "\xFF", {{1, kNot}}},
};

TEST(IconvCodecTest, ReadsCharactersAndMarksTheRest) {
    for (const ReadCase& c : kReads) {
        const std::vector<Read> got = ReadAll(c.codec(), c.bytes);
        // EXPECT and not ASSERT, so one wrong row does not hide the rows after it; the bytes are
        // printed in hex because a failing input may not be printable.
        EXPECT_EQ(got, c.want) << c.name << "\n  input " << Hex(c.bytes) << "\n  got   "
                               << Show(got) << "\n  want  " << Show(c.want);
    }
}

TEST(IconvCodecTest, NeverReadsPastTheEnd) {
    // The end lies inside what would be a character; the byte after it must not be looked at.
    const char bytes[] = "\x82\xA0\x8F\xB0\xA1";
    // Only 82 lies inside the range. A0 follows it in memory and would complete あ, so a read past
    // the end shows up as a character here.
    EXPECT_EQ(platform::ShiftJisCodec().next(bytes, bytes + 1).ch, kNot);
    // The range holds 8F B0, two bytes of a three-byte character whose A1 is just outside.
    EXPECT_EQ(platform::EucJpCodec().next(bytes + 2, bytes + 4).ch, kNot);
    // With A1 inside the range the same start reads as three bytes, which shows that the result
    // above comes from the end alone and not from the bytes.
    EXPECT_EQ(platform::EucJpCodec().next(bytes + 2, bytes + 5).length, 3);
}

struct WriteCase {
    const char* name;
    const TextCodec& (*codec)();
    std::string utf8;
    // An empty string is a result too: empty text is written as no bytes, which must stay distinct
    // from a refusal.
    std::optional<std::string> want;  // nothing: refused
};

// Builds the text that grows when written: 40 times ¡ is 80 bytes of UTF-8 but 120 bytes of
// EUC-JP, so an output buffer sized by the input would be too small.
std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A refusal covers the whole text: "aあ😀b" wants nothing at all, not the part before the 😀. Lengths
// given by hand count UTF-8 bytes, as in "aあ\0ｱ", where 1 + 3 + 1 + 3 makes 8.
const WriteCase kWrites[] = {
    {"Shift_JIS あ", platform::ShiftJisCodec, "あ", "\x82\xA0"},
    {"Shift_JIS ｱ", platform::ShiftJisCodec, "ｱ", "\xB1"},
    {"Shift_JIS ①", platform::ShiftJisCodec, "①", "\x87\x40"},
    {"Shift_JIS keeps ASCII, NUL and line ends", platform::ShiftJisCodec,
     std::string("a\0\r\n~", 5), std::string("a\0\r\n~", 5)},
    {"Shift_JIS mixed text", platform::ShiftJisCodec, std::string("aあ\0ｱ", 8),
     std::string("a\x82\xA0\0\xB1", 5)},
    {"Shift_JIS empty text", platform::ShiftJisCodec, "", ""},
    {"Shift_JIS refuses 😀", platform::ShiftJisCodec, "😀", std::nullopt},
    {"Shift_JIS refuses a whole text for one 😀", platform::ShiftJisCodec, "aあ😀b", std::nullopt},
    {"Shift_JIS refuses JIS X 0212 丂", platform::ShiftJisCodec, "丂", std::nullopt},
    {"Shift_JIS refuses invalid UTF-8", platform::ShiftJisCodec, "あ\xE3\x81", std::nullopt},
    {"Shift_JIS refuses a lone continuation byte", platform::ShiftJisCodec, "\x80", std::nullopt},
    {"Shift_JIS refuses an encoded surrogate", platform::ShiftJisCodec, "\xED\xA0\x80",
     std::nullopt},
    {"EUC-JP あ", platform::EucJpCodec, "あ", "\xA4\xA2"},
    {"EUC-JP ｱ", platform::EucJpCodec, "ｱ", "\x8E\xB1"},
    {"EUC-JP 丂", platform::EucJpCodec, "丂", "\x8F\xB0\xA1"},
    {"EUC-JP Latin letter of JIS X 0212 takes three bytes", platform::EucJpCodec, "¡¡",
     "\x8F\xA2\xC2\x8F\xA2\xC2"},
    {"EUC-JP: a text of them half again as long as its UTF-8, written whole",
     platform::EucJpCodec, Repeated("¡", 40), Repeated("\x8F\xA2\xC2", 40)},
    {"EUC-JP refuses 😀", platform::EucJpCodec, "😀", std::nullopt},
    {"EUC-JP refuses ①, which it lacks", platform::EucJpCodec, "①", std::nullopt},
};

TEST(IconvCodecTest, WritesTextOrRefusesItWhole) {
    for (const WriteCase& c : kWrites) {
        // Made with its size, so that a NUL inside the text does not cut it short.
        const QByteArray in(c.utf8.data(), static_cast<qsizetype>(c.utf8.size()));
        const std::optional<QByteArray> got = c.codec().fromUtf8(in);
        // Turned into std::string to compare with want and to print; a refusal stays an empty
        // optional on both sides.
        const std::optional<std::string> gotBytes =
            got ? std::optional(got->toStdString()) : std::nullopt;
        EXPECT_EQ(gotBytes, c.want) << c.name << "\n  input " << Hex(c.utf8) << "\n  got   "
                                    << (gotBytes ? Hex(*gotBytes) : "refused") << "\n  want  "
                                    << (c.want ? Hex(*c.want) : "refused");
    }
}

TEST(IconvCodecTest, TextForOtherProgramsMarksBytesThatAreNotText) {
    // 82 A0 is あ; the next 82 cannot pair with 7F, so it alone becomes U+FFFD and 7F stays as it
    // is; 80 starts nothing and becomes U+FFFD as well.
    const QByteArray sjis("\x82\xA0\x82\x7F\x80", 5);
    EXPECT_EQ(platform::ShiftJisCodec().toUtf8(sjis), QByteArray("あ\uFFFD\x7F\uFFFD"));
    // The last 8F has nothing after it, so one U+FFFD follows the two whole characters.
    const QByteArray euc("\xA4\xA2\x8F\xB0\xA1\x8F", 6);
    EXPECT_EQ(platform::EucJpCodec().toUtf8(euc), QByteArray("あ丂\uFFFD"));
    // Plain ASCII comes back byte for byte, the NUL and the line end included.
    const QByteArray ascii("a\0b\n", 4);
    EXPECT_EQ(platform::ShiftJisCodec().toUtf8(ascii), ascii);
}

// Every sequence of two or three bytes that the codec reads as one character, concatenated.
std::string AllMultiByteCharacters(const TextCodec& codec, std::vector<char32_t>& chars) {
    // Grows in step with chars: the character appended here is the one pushed there, which the
    // comparison with iconv relies on.
    std::string all;
    char s[3];
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            s[0] = static_cast<char>(a), s[1] = static_cast<char>(b);
            // A pair that reads as one character needs no third byte tried. Any other pair, even
            // one starting with an ASCII letter, goes through all 256 third bytes and adds only
            // those that read with length 3.
            if (const TextCodec::Char c = codec.next(s, s + 2); c.length == 2) {
                all.append(s, 2);
                chars.push_back(c.ch);
                continue;
            }
            for (int d = 0; d < 256; ++d) {
                s[2] = static_cast<char>(d);
                if (const TextCodec::Char c = codec.next(s, s + 3); c.length == 3) {
                    all.append(s, 3);
                    chars.push_back(c.ch);
                }
            }
        }
    }
    return all;
}

std::vector<char32_t> IconvDecode(const char* from, const std::string& bytes) {
    // Naming the byte order keeps iconv from putting a byte order mark in front, which would shift
    // every character by one; the units then match char32_t on a little-endian machine.
    iconv_t cd = iconv_open("UTF-32LE", from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // One unit for each input byte is enough, since a character here takes at least two bytes.
    std::vector<char32_t> out(bytes.size());
    // iconv's signature wants a pointer to non-const char, though it only reads the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = reinterpret_cast<char*>(out.data());
    // Counted in bytes, four to a unit. For the two bytes of あ it starts at 8, one character
    // leaves 4, and the resize below drops 4 / 4 = 1 unused unit.
    std::size_t outLeft = out.size() * 4;
    // iconv gives -1 when it meets a sequence it does not know, so bytes that only the codec
    // accepts fail here already.
    EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft / 4);
    return out;
}

struct CodePageCase {
    const char* name;
    const TextCodec& (*codec)();
    // Not always the codec's own name: the Shift_JIS codec is held against CP932, which has the
    // NEC and IBM rows.
    const char* iconvName;
    // A lower bound, because the code page may hold more than the standard's characters. It also
    // keeps a codec that reads nothing from passing with two empty lists.
    std::size_t atLeast;  // JIS X 0208's 6,879 characters, and JIS X 0212's 5,801 for EUC-JP
};

TEST(IconvCodecTest, EveryMultiByteCharacterAgreesWithTheConverterAndComesBack) {
    const CodePageCase cases[] = {
        {"Shift_JIS", platform::ShiftJisCodec, "CP932", 6879},
        {"EUC-JP", platform::EucJpCodec, "EUC-JP", 6879 + 5801},
    };
    for (const CodePageCase& c : cases) {
        std::vector<char32_t> chars;
        const std::string all = AllMultiByteCharacters(c.codec(), chars);
        EXPECT_GE(chars.size(), c.atLeast) << c.name;
        // Read as one text by iconv itself, the same characters in the same order.
        EXPECT_EQ(IconvDecode(c.iconvName, all), chars) << c.name;

        // Each character written back gives bytes that read as the same character. They need
        // not be the same bytes: Shift_JIS holds some characters twice (NEC and IBM rows).
        int failures = 0;
        for (char32_t ch : chars) {
            // Goes through UTF-8 because that is what fromUtf8 takes.
            const QString text = QString::fromUcs4(&ch, 1);
            const std::optional<QByteArray> bytes = c.codec().fromUtf8(text.toUtf8());
            // A refused character leaves this empty, so the size check below counts it as a
            // failure too.
            const std::vector<Read> back =
                bytes ? ReadAll(c.codec(), bytes->toStdString()) : std::vector<Read>{};
            if (back.size() != 1 || back[0].ch != ch) {
                // Counts each failure but prints the first five only, so that a broken table does
                // not flood the log.
                if (++failures <= 5)
                    ADD_FAILURE() << c.name << ": U+" << std::hex << unsigned(ch)
                                  << " does not come back";
            }
        }
        EXPECT_EQ(failures, 0) << c.name;
    }
}

}  // namespace
