// Tests of the pieces under the edit box: the UTF-8 code page, the chunk cuts and the chunk index,
// and the box's use of another code page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/ChunkIndex.h"
#include "platform/qt/Chunker.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

using platform::TextCodec;

namespace {

template <qsizetype N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// --- UTF-8 --------------------------------------------------------------------------------------

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    int length;
    char32_t ch;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, FirstCharacter) {
    const DecodeCase& c = GetParam();
    const TextCodec::Char got =
        platform::Utf8Codec().next(c.bytes.constData(), c.bytes.constData() + c.bytes.size());
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(static_cast<unsigned>(got.ch), static_cast<unsigned>(c.ch));
}

constexpr char32_t kNot = TextCodec::kNotText;

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    ::testing::Values(DecodeCase{"Ascii", Bytes("A"), 1, U'A'},
                      DecodeCase{"Nul", Bytes("\0"), 1, 0},
                      DecodeCase{"TwoBytes", Bytes("\xC3\xA9"), 2, 0xE9},
                      DecodeCase{"Hiragana", Bytes("\xE3\x81\x82"), 3, 0x3042},
                      DecodeCase{"Emoji", Bytes("\xF0\x9F\x98\x80"), 4, 0x1F600},
                      DecodeCase{"LastCodePoint", Bytes("\xF4\x8F\xBF\xBF"), 4, 0x10FFFF},
                      DecodeCase{"PastLastCodePoint", Bytes("\xF4\x90\x80\x80"), 1, kNot},
                      DecodeCase{"OverlongTwo", Bytes("\xC0\x80"), 1, kNot},
                      DecodeCase{"OverlongC1", Bytes("\xC1\xBF"), 1, kNot},
                      DecodeCase{"OverlongThree", Bytes("\xE0\x80\x80"), 1, kNot},
                      DecodeCase{"OverlongFour", Bytes("\xF0\x8F\xBF\xBF"), 1, kNot},
                      DecodeCase{"Surrogate", Bytes("\xED\xA0\x80"), 1, kNot},
                      DecodeCase{"LoneTrail", Bytes("\x80"), 1, kNot},
                      DecodeCase{"Truncated", Bytes("\xE3\x81"), 1, kNot},
                      DecodeCase{"TrailMissing", Bytes("\xE3\x41\x41"), 1, kNot},
                      DecodeCase{"F5", Bytes("\xF5\x80\x80\x80"), 1, kNot},
                      DecodeCase{"FF", Bytes("\xFF"), 1, kNot}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Utf8Codec, IncomingTextIsKeptAsItIs) {
    const QByteArray odd = Bytes("\xEF\xBB\xBF\xFF\0");
    const std::optional<QByteArray> got = platform::Utf8Codec().fromUtf8(odd);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, odd);
}

TEST(Utf8Codec, ValidTextGoesOutSharedAndTheRestAsReplacementCharacters) {
    const QByteArray valid = QByteArray("valid \xE3\x81\x82") + QByteArray(1000, 'x');
    EXPECT_EQ(platform::Utf8Codec().toUtf8(valid).constData(), valid.constData());
    EXPECT_EQ(platform::Utf8Codec().toUtf8(Bytes("a\xFF\xE3\x81z")),
              Bytes("a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"));
}

// --- Chunk cuts ---------------------------------------------------------------------------------

// Text of every kind that joins or does not, with line ends and bytes that are not text.
QByteArray MixedText(qsizetype size) {
    const std::vector<QByteArray> pieces = {"abc ",
                                            "%E3%81",
                                            "\xE3\x81\x82\xE3\x81\x84",
                                            "e\xCC\x81",
                                            "\xCC\x81\xCC\x82",
                                            "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
                                            "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5",
                                            "\xF0\x9F\x87\xBA",
                                            "\xE1\x84\x80\xE1\x85\xA1",
                                            "\xEA\xB0\x80",
                                            "\xFF",
                                            "\xE3\x81",
                                            "\r\n",
                                            "\n",
                                            "\r",
                                            "\t",
                                            Bytes("\0"),
                                            "\xE2\x98\xBA\xEF\xB8\x8F",
                                            "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                                            "\xEF\xBE\x8A\xEF\xBE\x9F"};
    std::mt19937 rng(3);
    QByteArray text;
    while (text.size() < size) {
        // Long runs of one piece too, so that cuts fall inside them.
        const QByteArray& piece = pieces[rng() % pieces.size()];
        const int repeat = rng() % 8 == 0 ? 200 : 1;
        for (int i = 0; i < repeat; ++i) text += piece;
    }
    return text;
}

// The grapheme boundaries of one line, as byte offsets, by Qt's own rules.
std::vector<qsizetype> Boundaries(const QByteArray& line) {
    QString text;
    std::vector<qsizetype> byteOfUnit;
    const char* p = line.constData();
    const char* end = p + line.size();
    while (p < end) {
        const TextCodec::Char c = platform::Utf8Codec().next(p, end);
        const char32_t ch = c.ch == TextCodec::kNotText ? 0xFFFD : c.ch;
        const char32_t one[] = {ch};
        const QString s = QString::fromUcs4(one, 1);
        for (qsizetype i = 0; i < s.size(); ++i) byteOfUnit.push_back(p - line.constData());
        text += s;
        p += c.length;
    }
    byteOfUnit.push_back(line.size());
    std::vector<qsizetype> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        out.push_back(byteOfUnit[static_cast<std::size_t>(at)]);
    return out;
}

TEST(Chunker, CutsOnlyAtClusterBoundariesAndKeepsEveryByte) {
    const QByteArray text = MixedText(400'000);
    const platform::BoxMetrics metrics(QApplication::font());
    const std::vector<platform::Chunk> chunks =
        platform::CutChunks(text.constData(), text.size(), true, platform::Utf8Codec(), metrics);
    qsizetype at = 0, lineStart = 0, cuts = 0;
    std::vector<qsizetype> boundaries;
    auto lineEndAt = [&](qsizetype from) {
        qsizetype i = from;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        return i;
    };
    boundaries = Boundaries(text.mid(lineStart, lineEndAt(lineStart) - lineStart));
    for (const platform::Chunk& c : chunks) {
        ASSERT_GE(c.bytes, c.eol);
        at += c.bytes;
        if (c.eol > 0) {
            const QByteArray eol = text.mid(at - c.eol, c.eol);
            EXPECT_TRUE(eol == "\r\n" || eol == "\n" || eol == "\r") << at;
            EXPECT_EQ(lineEndAt(lineStart), at - c.eol);
            lineStart = at;
            boundaries = Boundaries(text.mid(lineStart, lineEndAt(lineStart) - lineStart));
        } else if (at < text.size()) {
            ++cuts;
            EXPECT_TRUE(std::binary_search(boundaries.begin(), boundaries.end(), at - lineStart))
                << "cut inside a cluster at byte " << at;
            EXPECT_LE(c.bytes, platform::kMaxBytes);
        }
    }
    EXPECT_EQ(at, text.size());
    EXPECT_GT(cuts, 100);
    EXPECT_EQ(chunks.back().eol, 0);
}

TEST(Chunker, AFinalLineEndIsFollowedByAnEmptyLine) {
    const platform::BoxMetrics metrics(QApplication::font());
    const QByteArray text = "a\r\n";
    const auto chunks =
        platform::CutChunks(text.constData(), text.size(), true, platform::Utf8Codec(), metrics);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].eol, 2);
    EXPECT_EQ(chunks[1].bytes, 0);
}

// Checks that the document's chunks cover its bytes, end their lines where the bytes do and cut
// lines only at cluster boundaries.
void ExpectConsistent(const platform::TextDocument& doc, const QByteArray& want) {
    const QByteArray text = doc.buffer().all();
    ASSERT_EQ(text.toHex().toStdString(), want.toHex().toStdString());
    const platform::ChunkIndex& index = doc.index();
    ASSERT_EQ(index.byteCount(), text.size());
    platform::ChunkIndex::Place p = index.first();
    qsizetype lineStart = 0;
    auto lineEndAt = [&](qsizetype from) {
        qsizetype i = from;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        return i;
    };
    std::vector<qsizetype> boundaries = Boundaries(text.mid(lineStart, lineEndAt(0)));
    do {
        const platform::Chunk& c = index.chunk(p);
        const qsizetype end = p.start + c.bytes;
        if (c.eol > 0) {
            ASSERT_EQ(lineEndAt(lineStart), end - c.eol) << "line end at " << end;
            const bool crlf = text.mid(end - c.eol, c.eol) == "\r\n";
            ASSERT_EQ(c.eol == 2, crlf);
            if (c.eol == 1) {
                ASSERT_FALSE(text[end - 1] == '\r' && end < text.size() && text[end] == '\n');
            }
            lineStart = end;
            boundaries = Boundaries(text.mid(lineStart, lineEndAt(lineStart) - lineStart));
        } else if (end < text.size()) {
            ASSERT_NE(lineEndAt(lineStart), p.start + c.bytes - 1) << "a line end left inside";
            ASSERT_TRUE(std::binary_search(boundaries.begin(), boundaries.end(), end - lineStart))
                << "cut inside a cluster at " << end;
        }
    } while (index.next(p));
    ASSERT_EQ(index.chunk(p).eol, 0);
    double widest = 0;
    for (qint64 line = 0; line < index.lineCount(); ++line)
        widest = std::max(widest, index.lineWidth(line));
    ASSERT_NEAR(doc.maxWidth(), widest, 0.01) << "the widest line is out of step";
}

TEST(TextDocument, RandomEditsKeepBytesAndChunksInStep) {
    const platform::BoxMetrics metrics(QApplication::font());
    platform::TextDocument doc(&platform::Utf8Codec(), &metrics);
    QByteArray want = MixedText(20'000);
    doc.setBytes(want);
    ExpectConsistent(doc, want);
    std::mt19937 rng(11);
    const QByteArray source = MixedText(5'000);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const qsizetype pos = want.isEmpty() ? 0 : rng() % (want.size() + 1);
        const qsizetype removed =
            rng() % 3 == 0 ? std::min<qsizetype>(rng() % 700, want.size() - pos)
                           : (rng() % 2 ? 1 : 0) * std::min<qsizetype>(1, want.size() - pos);
        const qsizetype from = rng() % source.size();
        const QByteArray inserted = source.mid(from, rng() % 4 == 0 ? rng() % 2000 : rng() % 4);
        want.replace(pos, removed, inserted);
        doc.replace(pos, removed, inserted.constData(), inserted.size());
        ExpectConsistent(doc, want);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// --- Chunk index --------------------------------------------------------------------------------

TEST(ChunkIndex, FindsChunksByPositionLineAndXAcrossBlocks) {
    platform::ChunkIndex index;
    std::vector<platform::Chunk> chunks;
    // 5000 chunks of 10 bytes and 10 px; every 7th ends its line.
    for (int i = 0; i < 5000; ++i)
        chunks.push_back({10, 10.0f, static_cast<qint8>(i % 7 == 6 ? 1 : 0), false});
    chunks.back().eol = 0;
    index.replace(0, 0, chunks);
    EXPECT_EQ(index.chunkCount(), 5000);
    EXPECT_EQ(index.byteCount(), 50000);
    EXPECT_EQ(index.lineCount(), 5000 / 7 + 1);
    for (const qint64 pos : {0, 9, 10, 12345, 49999, 50000}) {
        const auto p = index.byPosition(pos);
        EXPECT_EQ(p.chunk, std::min<qint64>(pos / 10, 4999)) << pos;
        EXPECT_EQ(p.start, p.chunk * 10);
        EXPECT_EQ(p.line, p.chunk / 7);
    }
    for (const qint64 line : {0, 1, 300, 714}) {
        const auto p = index.byLine(line);
        EXPECT_EQ(p.chunk, line * 7) << line;
        EXPECT_EQ(index.byX(line, 25).chunk, std::min<qint64>(line * 7 + 2, 4999));
        EXPECT_EQ(index.byX(line, 1e9).chunk, std::min<qint64>(line * 7 + 6, 4999));
        EXPECT_DOUBLE_EQ(index.lineWidth(line), line == 714 ? 20 : 70);
    }
    // Replacing a run across block borders keeps the sums.
    index.replace(1000, 3000, {{5, 1.0f, 0, false}});
    EXPECT_EQ(index.chunkCount(), 3001);
    EXPECT_EQ(index.byteCount(), 50000 - 20000 + 5);
    EXPECT_EQ(index.byPosition(10005).chunk, 1001);
}

// The widest line follows every change and every measured width, down as well as up, also for
// lines that run through many blocks.
TEST(ChunkIndex, WidestLineFollowsChangesAndWidthsAcrossBlocks) {
    platform::ChunkIndex index;
    auto chunks = [](int count, float width, bool lastEndsLine) {
        std::vector<platform::Chunk> out(static_cast<std::size_t>(count), {10, width, 0, false});
        if (lastEndsLine) out.back().eol = 1;
        return out;
    };
    // A short line, a line of 3000 chunks (through three or more blocks), another short line.
    std::vector<platform::Chunk> all = chunks(5, 10, true);
    const std::vector<platform::Chunk> long_ = chunks(3000, 10, true);
    all.insert(all.end(), long_.begin(), long_.end());
    const std::vector<platform::Chunk> last = chunks(7, 10, false);
    all.insert(all.end(), last.begin(), last.end());
    index.replace(0, 0, all);
    EXPECT_DOUBLE_EQ(index.widestLine(), 30000);

    // A chunk of the long line measured wider, then narrower.
    const platform::ChunkIndex::Place inLong = index.byIndex(2500);
    index.setWidth(inLong, 110, true);
    EXPECT_DOUBLE_EQ(index.widestLine(), 30100);
    index.setWidth(index.byIndex(2500), 1, true);
    EXPECT_DOUBLE_EQ(index.widestLine(), 29991);

    // Most of the long line removed: the widest is now the ten chunks left of it.
    index.replace(10, 3000, {});
    EXPECT_DOUBLE_EQ(index.widestLine(), 100);
    index.replace(0, index.chunkCount() - 7, chunks(3, 10, true));
    EXPECT_DOUBLE_EQ(index.widestLine(), 70);
    index.setWidth(index.byIndex(3), 40, true);
    EXPECT_DOUBLE_EQ(index.widestLine(), 100);
    index.replace(0, index.chunkCount(), chunks(1, 0, false));
    EXPECT_DOUBLE_EQ(index.widestLine(), 0);
}

// --- Another code page --------------------------------------------------------------------------

// A code page of ASCII alone: every other byte is not text, and nothing else can be typed.
class AsciiOnly final : public TextCodec {
public:
    const char* name() const override { return "ASCII"; }
    Char next(const char* p, const char*) const override {
        const auto b = static_cast<unsigned char>(*p);
        return {1, b < 0x80 ? char32_t{b} : kNotText};
    }
    std::optional<QByteArray> fromUtf8(const QByteArray& utf8) const override {
        for (const char c : utf8)
            if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        return utf8;
    }
    QByteArray toUtf8(const QByteArray& bytes) const override { return bytes; }
};

TEST(EditBoxCodec, AnotherCodePageDrawsTheSameBytesAndRefusesWhatItCannotHold) {
    static const AsciiOnly ascii;
    platform::EditBox box;
    box.resize(200, 60);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QByteArray text = Bytes("a\xE3\x81\x82z");
    box.setBytes(text);
    box.setSelection(1, 1);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.caretPosition(), 4) << "one cluster in UTF-8";
    const QImage utf8 = box.grab().toImage();
    box.setCodec(ascii);
    EXPECT_EQ(box.bytes(), text);
    EXPECT_NE(box.grab().toImage(), utf8) << "drawn as three marks now";
    box.setSelection(1, 1);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.caretPosition(), 2) << "one byte at a time in this code page";
    // Typed text the code page has no place for is refused whole.
    QKeyEvent kana(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                   QString::fromUtf8("\xE3\x81\x8B"));
    QApplication::sendEvent(&box, &kana);
    EXPECT_EQ(box.bytes(), text);
    QTest::keyClick(&box, Qt::Key_Q);
    EXPECT_EQ(box.bytes(), Bytes("a\xE3q\x81\x82z"));
    box.setCodec(platform::Utf8Codec());
}

}  // namespace
