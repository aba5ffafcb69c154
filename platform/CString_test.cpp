/*
 * Pins down the byte text's edge cases: embedded zeros, moved-from and null sources, growth, and
 * writing through the raw buffer. Several tests compare storage pointers rather than contents,
 * since a needless reallocation or copy would leave the text itself correct.
 */
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

using namespace std::string_view_literals;

namespace {

TEST(CString, ZeroByteIsAnOrdinaryByte) {
    CString s("A\0B"sv);
    EXPECT_EQ(s.GetLength(), 3);
    s += '\0';
    s += CString("C\0"sv);
    EXPECT_EQ(s.View(), "A\0B\0C\0"sv);
    CString copy = s;
    EXPECT_EQ(copy, s);
    EXPECT_NE(copy, CString("A"));
    EXPECT_EQ(s.GetString()[s.GetLength()], '\0') << "a terminator follows the text";
}

TEST(CString, EmptyAndIsEmpty) {
    CString s;
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(s.GetString(), "");
    s = "text";
    EXPECT_FALSE(s.IsEmpty());
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.View(), ""sv);
    // The cast selects the C string constructor, which takes null as an empty text.
    CString fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
}

TEST(CString, MoveLeavesSourceEmptyAndKeepsStorage) {
    CString a("some bytes");
    const char* storage = a.GetString();
    CString b = std::move(a);
    EXPECT_EQ(b.GetString(), storage);
    EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): moved-from state is defined
    a += "reusable";
    EXPECT_EQ(a.View(), "reusable"sv);
}

TEST(CString, AppendsGrowGeometrically) {
    CString s;
    int reallocations = 0;
    const char* last = nullptr;
    for (int i = 0; i < 1 << 20; ++i) {
        s += static_cast<char>(i);
        if (s.GetString() != last) ++reallocations, last = s.GetString();
    }
    EXPECT_EQ(s.GetLength(), 1 << 20);
    // Capacity doubles from 1 to 2^20, which takes 21 blocks; growing to the exact length each
    // time would reallocate on every append.
    EXPECT_LE(reallocations, 25);
}

TEST(CString, PreallocateAvoidsReallocation) {
    CString s;
    s.Preallocate(1000);
    // Taken after Preallocate, because an empty text without storage points at a literal instead.
    const char* storage = s.GetString();
    for (int i = 0; i < 1000; ++i) s += 'x';
    EXPECT_EQ(s.GetString(), storage);
}

TEST(CString, AppendToItself) {
    CString s("ab");
    for (int i = 0; i < 5; ++i) s += s;  // crosses several reallocations
    EXPECT_EQ(s.GetLength(), 64);
    EXPECT_EQ(s.View().substr(60), "abab"sv);
    CString t("xyz");
    // Five bytes exceed the capacity of three, so the source pointer has to follow the text into
    // its new block.
    t += t.GetString() + 1;  // a tail of itself, as a C string
    EXPECT_EQ(t.View(), "xyzyz"sv);
    t = t.GetString() + 2;  // assigned from its own bytes
    EXPECT_EQ(t.View(), "zyz"sv);
}

TEST(CString, BufferWrittenInPlace) {
    CString s("keep");
    char* p = s.GetBuffer(10);
    EXPECT_EQ(std::memcmp(p, "keep", 4), 0) << "current bytes survive GetBuffer";
    std::memcpy(p + 4, "\0tail", 5);
    s.ReleaseBuffer(9);
    EXPECT_EQ(s.View(), "keep\0tail"sv);

    char* q = s.GetBufferSetLength(2);
    q[1] = 'Y';
    EXPECT_EQ(s.View(), "kY"sv);
    // The capacity is still 10 from GetBuffer(10), since asking for 2 does not shrink it, so the
    // length becomes 10.
    s.ReleaseBuffer(1 << 30);  // past the capacity: clamped, never out of bounds
    EXPECT_LE(s.GetLength(), 10);
}

TEST(CString, MakeUpperTouchesOnlyAsciiLetters) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    CString s(all);
    s.MakeUpper();
    for (int b = 0; b < 256; ++b) {
        const int want = (b >= 'a' && b <= 'z') ? b - 0x20 : b;
        // Through unsigned char, as a signed char would give -128 for byte 0x80 instead of 128.
        EXPECT_EQ(static_cast<unsigned char>(s.GetAt(b)), want) << "byte " << b;
    }
}

}  // namespace
