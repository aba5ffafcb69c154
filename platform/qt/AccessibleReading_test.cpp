// How bytes read to a screen reader, and the walk that maps its offsets to bytes, in each code page.
#include "platform/qt/AccessibleReading.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/qt/CodePage.h"
#include "platform/qt/TextCodec.h"

namespace platform {
namespace {

constexpr qint64 kAll = std::numeric_limits<qint64>::max();

QString Read(const QByteArray& bytes, const TextCodec& codec) {
    return ReadAloud(bytes.constData(), bytes.constData() + bytes.size(), codec);
}

TEST(AccessibleReading, MarksReadAsTheirLabelsAndNothingEndsTheText) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reading;
    };
    const Case cases[] = {
        {"a zero byte in the middle", QByteArray("a\0b", 3), QStringLiteral("aNULb")},
        {"a byte that is not UTF-8", QByteArray("\xE3" "A"), QStringLiteral("xE3A")},
        {"a cut sequence then text", QByteArray("\xE3\x81" "B"), QStringLiteral("xE3x81B")},
        {"DEL and ESC", QByteArray("\x7F\x1B"), QStringLiteral("DELESC")},
        {"tab and line ends read as themselves", QByteArray("a\tb\r\nc\n"),
         QStringLiteral("a\tb\r\nc\n")},
        {"Japanese and an astral character", QByteArray("\xE3\x81\x82\xF0\x9F\x98\x80"),
         QString::fromUtf8("\xE3\x81\x82\xF0\x9F\x98\x80")},
        {"a trailing zero byte", QByteArray("z\0", 2), QStringLiteral("zNUL")},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.bytes, Utf8Codec()), c.reading) << c.name;
}

TEST(AccessibleReading, ShiftJisAndEucJpReadThroughTheirCodePages) {
    EXPECT_EQ(Read(QByteArray("\x82\xA0" "A\x82"), CodecOf(CodePage::ShiftJis)),
              QString::fromUtf8("\xE3\x81\x82" "Ax82"));
    EXPECT_EQ(Read(QByteArray("\xA4\xA2\xFF"), CodecOf(CodePage::EucJp)),
              QString::fromUtf8("\xE3\x81\x82xFF"));
}

// Offsets and the bytes they stand for: "a", NUL (3 units), "あ" (3 bytes), U+1F600 (2 units).
TEST(AccessibleReading, WalksStopAtCharacterStarts) {
    const QByteArray bytes("a\0\xE3\x81\x82\xF0\x9F\x98\x80", 9);
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    struct Case {
        qint64 units;
        ReadPoint at;
    };
    const Case cases[] = {
        {0, {0, 0}}, {1, {1, 1}}, {2, {1, 1}},  // inside the label: at the mark
        {4, {2, 4}}, {5, {5, 5}}, {6, {5, 5}},  // inside the surrogate pair: before it
        {7, {9, 7}}, {100, {9, 7}},
    };
    for (const Case& c : cases) {
        const ReadPoint at = WalkReading(p, end, end, Utf8Codec(), c.units);
        EXPECT_EQ(at.bytes, c.at.bytes) << c.units << " units";
        EXPECT_EQ(at.units, c.at.units) << c.units << " units";
    }
    // By bytes: a position inside a character counts the character it is in.
    EXPECT_EQ(WalkReading(p, p + 3, end, Utf8Codec(), kAll).units, 5);
    EXPECT_EQ(WalkReading(p, p + 2, end, Utf8Codec(), kAll).units, 4);
}

}  // namespace
}  // namespace platform
