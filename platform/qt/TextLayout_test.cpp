// Tests of the pieces under the edit box: the UTF-8 code page, the chunk cuts and the chunk index,
// and the box's use of another code page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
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
#include "platform/qt/IconvCodec.h"
#include "platform/qt/ParallelCut.h"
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

// Line ends in bytes, a CR LF counted once.
qint32 LineEnds(const char* p, qsizetype n) {
    qint32 count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\n' || (p[i] == '\r' && !(i + 1 < n && p[i + 1] == '\n'))) ++count;
    }
    return count;
}

// The places a chunk may end: every cluster boundary of every line, and after each line end.
std::vector<qsizetype> SureCuts(const QByteArray& text) {
    std::vector<qsizetype> out;
    qsizetype lineStart = 0;
    while (true) {
        qsizetype end = lineStart;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        for (const qsizetype b : Boundaries(text.mid(lineStart, end - lineStart)))
            out.push_back(lineStart + b);
        if (end >= text.size()) break;
        lineStart = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    out.push_back(text.size());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Each chunk's line ends as its bytes have them, cuts only at cluster boundaries and never
// inside a CR LF, every byte in some chunk.
void ExpectChunksFit(const QByteArray& text, const std::vector<platform::StoredChunk>& chunks) {
    const std::vector<qsizetype> sure = SureCuts(text);
    qsizetype at = 0;
    for (const platform::StoredChunk& c : chunks) {
        ASSERT_EQ(c.eols, LineEnds(text.constData() + at, c.bytes)) << "chunk at " << at;
        const QByteArray ending = text.mid(at + c.bytes - c.lastEol, c.lastEol);
        ASSERT_TRUE(c.lastEol == 0 || ending == "\n" || ending == "\r" || ending == "\r\n")
            << at;
        at += c.bytes;
        if (at < text.size()) {
            ASSERT_TRUE(std::binary_search(sure.begin(), sure.end(), at))
                << "cut inside a cluster at byte " << at;
            ASSERT_FALSE(text[at - 1] == '\r' && text[at] == '\n') << "CR LF parted at " << at;
            ASSERT_LE(c.bytes, platform::kMaxBytes + 4);
        }
    }
    EXPECT_EQ(at, text.size());
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back().lastEol, 0) << "the last line has no line end";
}

TEST(Chunker, CutsOnlyAtClusterBoundariesAndKeepsEveryByte) {
    const QByteArray text = MixedText(400'000);
    const platform::BoxMetrics metrics(QApplication::font());
    const std::vector<platform::StoredChunk> chunks =
        platform::CutChunks(text.constData(), text.size(), true, platform::Utf8Codec(), metrics);
    ExpectChunksFit(text, chunks);
    EXPECT_GT(chunks.size(), 100u);
}

// Short lines share chunks: the chunks follow the bytes, not the line count.
TEST(Chunker, ShortLinesShareChunks) {
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"line feeds", QByteArray(100'000, '\n')},
        {"ten-byte lines", QByteArray("123456789\n").repeated(10'000)},
        {"CR LF lines", QByteArray("ab\r\n").repeated(30'000)},
        {"lone CRs", QByteArray(50'000, '\r')},
        {"CR LF across every cut", QByteArray("\r\n").repeated(40'000) + "x"},
    };
    const platform::BoxMetrics metrics(QApplication::font());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chunks = platform::CutChunks(c.text.constData(), c.text.size(), true,
                                                platform::Utf8Codec(), metrics);
        ExpectChunksFit(c.text, chunks);
        EXPECT_LE(static_cast<qint64>(chunks.size()), c.text.size() / platform::kTargetBytes + 2);
        qint64 eols = 0;
        for (const platform::StoredChunk& chunk : chunks) eols += chunk.eols;
        EXPECT_EQ(eols, LineEnds(c.text.constData(), c.text.size()));
    }
}

TEST(Chunker, AFinalLineEndIsFollowedByAnEmptyLine) {
    const platform::BoxMetrics metrics(QApplication::font());
    const QByteArray text = "a\r\n";
    const auto chunks =
        platform::CutChunks(text.constData(), text.size(), true, platform::Utf8Codec(), metrics);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].eols, 1);
    EXPECT_EQ(chunks[0].lastEol, 2);
    EXPECT_EQ(chunks[1].bytes, 0);
}

// Checks that the document's pieces cover its bytes, end their lines where the bytes do, are
// found by position, line and index, and start inside a line only at cluster boundaries.
void ExpectConsistent(const platform::TextDocument& doc, const QByteArray& want,
                      bool clusters = true) {
    const QByteArray text = doc.mid(0, doc.size());
    ASSERT_EQ(text.size(), want.size());
    ASSERT_TRUE(text == want) << "the bytes differ";
    const platform::ChunkIndex& index = doc.index();
    ASSERT_EQ(index.byteCount(), text.size());
    ASSERT_EQ(index.lineCount(), LineEnds(text.constData(), text.size()) + 1);
    std::vector<qsizetype> lineStarts = {0};
    platform::ChunkIndex::Place p = index.first();
    qint64 piece = 0;
    qsizetype at = 0;
    const std::vector<qsizetype> sure = clusters ? SureCuts(text) : std::vector<qsizetype>();
    while (true) {
        const platform::Chunk c = index.chunk(p);
        ASSERT_EQ(p.start, at);
        ASSERT_EQ(p.chunk, piece++);
        ASSERT_EQ(p.line, static_cast<qint64>(lineStarts.size()) - 1) << "piece at " << at;
        ASSERT_EQ(c.bytes, p.bytes);
        ASSERT_EQ(LineEnds(text.constData() + at, c.bytes), c.eol > 0 ? 1 : 0) << at;
        const qsizetype end = at + c.bytes;
        if (c.eol > 0) {
            const QByteArray eol = text.mid(end - c.eol, c.eol);
            ASSERT_TRUE(eol == "\r\n" || eol == "\n" || eol == "\r") << "line end at " << end;
            ASSERT_FALSE(eol == "\r" && end < text.size() && text[end] == '\n');
            lineStarts.push_back(end);
        } else if (clusters && at != lineStarts.back()) {
            ASSERT_TRUE(std::binary_search(sure.begin(), sure.end(), at))
                << "cut inside a cluster at " << at;
        }
        at = end;
        if (!index.next(p)) break;
    }
    ASSERT_EQ(at, text.size());
    ASSERT_EQ(piece, index.chunkCount());
    ASSERT_EQ(index.chunk(p).eol, 0);
    for (qint64 line = 0; line < index.lineCount(); line += 1 + line / 64) {
        ASSERT_EQ(index.byLine(line).start, lineStarts[static_cast<std::size_t>(line)]) << line;
        ASSERT_EQ(doc.lineStart(line), lineStarts[static_cast<std::size_t>(line)]);
    }
    std::mt19937 rng(static_cast<unsigned>(text.size()));
    for (int i = 0; i < 200; ++i) {
        const qint64 pos = text.isEmpty() ? 0 : rng() % text.size();
        const platform::ChunkIndex::Place q = index.byPosition(pos);
        ASSERT_LE(q.start, pos);
        ASSERT_LT(pos, q.start + q.bytes) << "piece found for " << pos;
        const platform::ChunkIndex::Place r = index.byIndex(q.chunk);
        ASSERT_EQ(r.start, q.start);
        ASSERT_EQ(r.line, q.line);
    }
    double widest = 0;
    if (index.lineCount() < 5000) {
        for (qint64 line = 0; line < index.lineCount(); ++line)
            widest = std::max(widest, index.lineWidth(line));
        ASSERT_NEAR(doc.maxWidth(), widest, 0.01) << "the widest line is out of step";
    }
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

// --- Short lines, re-cuts and blocks -------------------------------------------------------------

// Each character as the layout reads it, piece by piece from each piece's start: where it
// starts, how long it is and what it is.
struct Read {
    qint64 at;
    int length;
    char32_t ch;
    bool operator==(const Read&) const = default;
};
std::vector<Read> Reading(const platform::TextDocument& doc, const TextCodec& codec) {
    std::vector<Read> out;
    const platform::ChunkIndex& index = doc.index();
    platform::ChunkIndex::Place p = index.first();
    do {
        const platform::Chunk c = index.chunk(p);
        const QByteArray bytes = doc.mid(p.start, c.bytes - c.eol);
        for (const char* q = bytes.constData(); q < bytes.constData() + bytes.size();) {
            const TextCodec::Char ch = codec.next(q, bytes.constData() + bytes.size());
            out.push_back({p.start + (q - bytes.constData()), ch.length, ch.ch});
            q += ch.length;
        }
    } while (index.next(p));
    return out;
}

// The first character read differently from the same bytes set at once, or -1.
qint64 FirstDifference(const platform::TextDocument& doc, const TextCodec& codec,
                       const platform::BoxMetrics& metrics) {
    platform::TextDocument fresh(&codec, &metrics);
    fresh.setBytes(doc.mid(0, doc.size()));
    const std::vector<Read> got = Reading(doc, codec), want = Reading(fresh, codec);
    const auto [a, b] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    if (a == got.end() && b == want.end()) return -1;
    return a != got.end() ? a->at : b->at;
}

// A text of short lines is a few chunks per 512 bytes, not one per line, and every line is
// found inside them: by line, by position, at its end, across block borders.
TEST(TextDocument, ShortLinesAreFoundInsideSharedChunks) {
    const platform::BoxMetrics metrics(QApplication::font());
    platform::TextDocument doc(&platform::Utf8Codec(), &metrics);
    const qint64 lines = 300'000;  // three megabytes: several blocks
    doc.setBytes(QByteArray("line 6789\n").repeated(lines));
    const platform::ChunkIndex& index = doc.index();
    EXPECT_LE(index.storedChunkCount(), doc.size() / platform::kTargetBytes + 2);
    EXPECT_EQ(index.lineCount(), lines + 1);
    EXPECT_EQ(index.chunkCount(), lines + 1) << "a piece per line and the empty last line";
    int borders = 0;
    platform::ChunkIndex::Place p = index.first();
    for (qint64 line = 0; line < lines; ++line, index.next(p)) {
        ASSERT_EQ(p.start, line * 10);
        ASSERT_EQ(p.line, line);
        ASSERT_EQ(p.bytes, 10);
        ASSERT_EQ(p.eol, 1);
        const bool border = line > 0 && p.within == 0 && p.offset == 0;
        borders += border ? 1 : 0;
        if (line % 997 != 0 && !border) continue;
        for (const qint64 l : {line - 1, line}) {
            if (l < 0) continue;
            const platform::ChunkIndex::Place q = index.byLine(l);
            ASSERT_EQ(q.start, l * 10);
            ASSERT_EQ(doc.lineOf(l * 10 + 9), l);
            ASSERT_EQ(doc.lineEnd(l), l * 10 + 9);
            ASSERT_EQ(index.byPosition(l * 10 + 3).start, l * 10);
            ASSERT_EQ(index.byX(l, 1e9).start, l * 10) << "x stays within the line";
            ASSERT_EQ(index.byIndex(q.chunk).start, l * 10);
        }
    }
    EXPECT_GE(borders, 2);
    EXPECT_EQ(doc.lineStart(lines), doc.size());
    EXPECT_EQ(index.chunk(index.byLine(lines)).bytes, 0);
    // An edit in the middle keeps the sums of line ends in step.
    doc.replace(1'500'005, 0, "\n\n", 2);
    EXPECT_EQ(index.lineCount(), lines + 3);
    EXPECT_EQ(doc.lineStart(150'001), 1'500'006);
    EXPECT_EQ(doc.lineStart(150'002), 1'500'007);
    EXPECT_EQ(doc.lineStart(150'003), 1'500'012);
}

// Shift_JIS and EUC-JP change where the characters after a changed byte start, for as far as
// no byte sets the reading right again: the re-cut goes on until it meets the old cuts.
TEST(TextDocument, AnEditedLineReadsAsTheSameBytesSetAtOnce) {
    struct Case {
        const char* name;
        const TextCodec& (*codec)();
        QByteArray text;
        qint64 pos;
        qint64 removed;
        QByteArray inserted;
    };
    const QByteArray a = "\xB0\xA1";  // 亜 in EUC-JP
    const QByteArray sjis = "\x88\x9F";  // 亜 in Shift_JIS
    const Case cases[] = {
        {"EUC-JP lone B0 before a line of 亜", platform::EucJpCodec, a.repeated(1000), 0, 0,
         "\xB0"},
        {"EUC-JP lone B0 then more lines", platform::EucJpCodec,
         a.repeated(1000) + "\n" + a.repeated(3000) + "\n" + a.repeated(10), 0, 0, "\xB0"},
        {"EUC-JP lead byte removed", platform::EucJpCodec, "\xB0" + a.repeated(2000), 0, 1, ""},
        {"Shift_JIS lead byte in a long line", platform::ShiftJisCodec, sjis.repeated(5000),
         3001, 0, "\x88"},
        {"Shift_JIS trail byte removed", platform::ShiftJisCodec, sjis.repeated(5000), 1, 1,
         ""},
        {"Shift_JIS line of 200,000 characters", platform::ShiftJisCodec,
         sjis.repeated(200'000), 10, 0, "\x88"},
        {"UTF-8 lead byte", platform::Utf8Codec, QByteArray("\xE3\x81\x82").repeated(3000), 700,
         0, "\xE3"},
    };
    const platform::BoxMetrics metrics(QApplication::font());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TextDocument doc(&c.codec(), &metrics);
        doc.setBytes(c.text);
        QByteArray want = c.text;
        want.replace(c.pos, c.removed, c.inserted);
        doc.replace(c.pos, c.removed, c.inserted.constData(), c.inserted.size());
        ExpectConsistent(doc, want, /*clusters=*/false);
        EXPECT_EQ(FirstDifference(doc, c.codec(), metrics), -1);
    }
}

// Random edits over a text of several blocks in each code page: bytes, pieces and lines in
// step, and every character read as in the same bytes set at once.
TEST(TextDocument, RandomEditsAcrossBlocksReadAsAFreshCut) {
    struct Case {
        const char* name;
        const TextCodec& (*codec)();
        std::vector<QByteArray> pieces;
    };
    const Case cases[] = {
        {"UTF-8", platform::Utf8Codec,
         {"abc ", "\xE3\x81\x82", "e\xCC\x81", "\xFF", "\xE3\x81", "\n", "\r\n", "\r", "\t",
          "%E3"}},
        {"Shift_JIS", platform::ShiftJisCodec,
         {"abc ", "\x82\xA0", "\x88\x9F", "\xB1", "\x82", "\x88", "\n", "\r\n", "\x5C"}},
        {"EUC-JP", platform::EucJpCodec,
         {"abc ", "\xA4\xA2", "\xB0\xA1", "\x8E\xB1", "\x8F\xB0\xA1", "\xB0", "\x8F", "\n",
          "\r\n"}},
    };
    const platform::BoxMetrics metrics(QApplication::font());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(5);
        auto text = [&](qsizetype size) {
            QByteArray out;
            while (out.size() < size) {
                const QByteArray& piece = c.pieces[rng() % c.pieces.size()];
                out += rng() % 16 == 0 ? piece.repeated(300) : piece;
            }
            return out;
        };
        platform::TextDocument doc(&c.codec(), &metrics);
        QByteArray want = text(1'600'000);
        doc.setBytes(want);
        for (int step = 0; step < 30; ++step) {
            SCOPED_TRACE(step);
            const qsizetype pos = rng() % (want.size() + 1);
            const qsizetype removed = std::min<qsizetype>(
                rng() % 4 == 0 ? rng() % 3000 : rng() % 3, want.size() - pos);
            const QByteArray inserted = text(rng() % 3 == 0 ? rng() % 2000 : rng() % 3);
            want.replace(pos, removed, inserted);
            doc.replace(pos, removed, inserted.constData(), inserted.size());
            ExpectConsistent(doc, want, /*clusters=*/false);
            ASSERT_EQ(FirstDifference(doc, c.codec(), metrics), -1);
        }
    }
}

// The bytes live in blocks: reads across a block border, edits at and across one.
TEST(TextDocument, BytesReadAndEditExactlyAtBlockBorders) {
    const platform::BoxMetrics metrics(QApplication::font());
    platform::TextDocument doc(&platform::Utf8Codec(), &metrics);
    QByteArray want = MixedText(3'000'000);
    doc.setBytes(want);
    // The block borders, found through the pieces.
    std::vector<qint64> borders;
    const platform::ChunkIndex& index = doc.index();
    platform::ChunkIndex::Place p = index.first();
    for (int block = 0; index.next(p);)
        if (p.block != block) borders.push_back(p.start), block = p.block;
    ASSERT_GE(borders.size(), 2u);
    for (const qint64 border : borders) {
        SCOPED_TRACE(border);
        for (const qint64 from : {border - 1, border, border - 700}) {
            EXPECT_EQ(doc.mid(from, 1500), want.mid(from, 1500));
            QByteArray scratch;
            EXPECT_EQ(QByteArray(doc.buffer().span(from, 3, scratch), 3), want.mid(from, 3));
            EXPECT_EQ(doc.buffer().at(from), want[from]);
        }
    }
    struct Edit {
        qint64 pos;
        qint64 removed;
        QByteArray inserted;
    };
    const qint64 b = borders[0];
    for (const Edit& e : {Edit{b, 0, "X"}, Edit{b - 1, 2, ""}, Edit{b - 3000, 6000, "\n"},
                          Edit{b, 0, QByteArray(2'000'000, 'y')}, Edit{0, b, ""}}) {
        want.replace(e.pos, e.removed, e.inserted);
        doc.replace(e.pos, e.removed, e.inserted.constData(), e.inserted.size());
        ExpectConsistent(doc, want, /*clusters=*/false);
        ASSERT_TRUE(doc.holds(want));
    }
}

// A text copied in and cut a step at a time, or inserted at once, is cut exactly as in one pass.
TEST(TextDocument, ATextCutAsItIsCopiedIsCutAsInOnePass) {
    const platform::BoxMetrics metrics(QApplication::font());
    const QByteArray text = MixedText(3'000'000) + "\r";
    platform::TextDocument shared(&platform::Utf8Codec(), &metrics);
    platform::TextDocument copied(&platform::Utf8Codec(), &metrics);
    platform::TextDocument inserted(&platform::Utf8Codec(), &metrics);
    shared.setBytes(text);
    copied.setBytes(QByteArrayView(text));
    inserted.replace(0, 0, text.constData(), text.size());
    for (const platform::TextDocument* doc : {&copied, &inserted}) {
        ASSERT_TRUE(doc->holds(text));
        ASSERT_EQ(doc->index().storedChunkCount(), shared.index().storedChunkCount());
        for (qint64 i = 0; i < shared.index().storedChunkCount(); ++i) {
            const platform::StoredChunk& a = shared.index().stored(i);
            const platform::StoredChunk& b = doc->index().stored(i);
            ASSERT_EQ(a.bytes, b.bytes) << "chunk " << i;
            ASSERT_EQ(a.eols, b.eols);
            ASSERT_EQ(a.lastEol, b.lastEol);
            ASSERT_EQ(a.head, b.head);
            ASSERT_EQ(a.tail, b.tail);
            ASSERT_EQ(a.inner, b.inner);
        }
    }
}

// Chunks compared field by field, so that a failure names the first that differs.
void ExpectSameChunks(const std::vector<platform::StoredChunk>& want,
                      const std::vector<platform::StoredChunk>& got) {
    ASSERT_EQ(got.size(), want.size());
    qint64 at = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const platform::StoredChunk& a = want[i];
        const platform::StoredChunk& b = got[i];
        ASSERT_EQ(a.bytes, b.bytes) << "chunk " << i << " at byte " << at;
        ASSERT_EQ(a.eols, b.eols) << "chunk " << i;
        ASSERT_EQ(a.lastEol, b.lastEol) << "chunk " << i;
        ASSERT_EQ(a.head, b.head) << "chunk " << i;
        ASSERT_EQ(a.tail, b.tail) << "chunk " << i;
        ASSERT_EQ(a.inner, b.inner) << "chunk " << i;
        ASSERT_EQ(a.innerSum, b.innerSum) << "chunk " << i;
        at += a.bytes;
    }
}

QByteArray Repeated(const QByteArray& piece, qsizetype times) {
    QByteArray out;
    out.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i) out += piece;
    return out;
}

// A text cut in parts side by side is cut exactly as in one pass wherever its seams fall: inside
// a character, between CR and LF, after a short line, on a cut of the one pass and either side of
// it, a few bytes before the end. Some texts make the parts' cuts meet at once (one line of
// ASCII), some never (lines in step with the chunk size, one cluster longer than a chunk), so
// that the seam is cut again across the whole part.
TEST(ParallelCut, GivesTheChunksOfOnePassWhereverTheSeamsFall) {
    const platform::BoxMetrics metrics(QApplication::font());
    const platform::TextCodec& utf8 = platform::Utf8Codec();
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"mixed", MixedText(700'000)},
        {"ten-byte lines", Repeated("123456789\n", 70'000)},
        {"CR LF lines", Repeated("ab\r\n", 150'000) + "\r"},
        {"one line of escapes", Repeated("%E3%81%82", 80'000)},
        {"kana and tabs", Repeated("\xE3\x81\x82\t\xE6\x97\xA5 ", 60'000) + "\n\n"},
        {"one long cluster", "e" + Repeated("\xCC\x81", 150'000) + "\n"},
        {"not text", Repeated("\xE3\x81\xFF\x81\x82\xF0\x9F", 50'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray& text = c.text;
        const qint64 size = text.size();
        const std::vector<platform::StoredChunk> once =
            platform::CutChunks(text.constData(), size, /*atTextEnd=*/true, utf8, metrics);
        auto firstFrom = [&](qint64 from, auto wanted) {
            for (qint64 i = std::max<qint64>(from, 1); i < size; ++i)
                if (wanted(i)) return i;
            return qint64{-1};
        };
        std::vector<qint64> seams = {1, size - 1, size - 5, size - platform::kPartOverlap / 2};
        seams.push_back(firstFrom(size / 3, [&](qint64 i) {
            return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        }));
        seams.push_back(firstFrom(size / 4, [&](qint64 i) {
            return text[i] == '\n' && text[i - 1] == '\r';
        }));
        seams.push_back(firstFrom(size / 5, [&](qint64 i) { return text[i - 1] == '\n'; }));
        qint64 cut = 0;
        for (std::size_t i = 0; i < once.size() / 2; ++i) cut += once[i].bytes;
        seams.insert(seams.end(), {cut - 1, cut, cut + 1});
        std::erase_if(seams, [&](qint64 s) { return s < 1 || s >= size; });
        std::sort(seams.begin(), seams.end());
        seams.erase(std::unique(seams.begin(), seams.end()), seams.end());

        std::vector<std::vector<qint64>> partings = {platform::PartStarts(text.constData(), size, 4)};
        for (const qint64 s : seams) partings.push_back({0, s});
        partings.push_back(seams);
        partings.back().insert(partings.back().begin(), 0);
        for (const std::vector<qint64>& starts : partings) {
            SCOPED_TRACE(::testing::PrintToString(starts));
            QByteArray into(size, '\0');
            const std::vector<platform::StoredChunk> parts = platform::CopyAndCutInParts(
                into.data(), text.constData(), size, starts, utf8, metrics);
            ASSERT_TRUE(into == text);
            ExpectSameChunks(once, parts);
        }
    }
}

// The parts PartStarts chooses start at a character, never between CR and LF.
TEST(ParallelCut, PartsStartAtACharacter) {
    const QByteArray text = Repeated("\r\n\xE3\x81\x82", 100'000);
    const std::vector<qint64> starts = platform::PartStarts(text.constData(), text.size(), 7);
    ASSERT_EQ(starts.size(), 7u);
    EXPECT_EQ(starts.front(), 0);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GT(starts[i], starts[i - 1]);
        EXPECT_NE(static_cast<unsigned char>(text[starts[i]]) & 0xC0, 0x80) << starts[i];
        EXPECT_FALSE(text[starts[i]] == '\n' && text[starts[i] - 1] == '\r') << starts[i];
    }
}

// A large text set as a whole goes through the parts: its chunks are those of one pass.
TEST(TextDocument, ALargeTextSetAsAWholeIsCutAsInOnePass) {
    const platform::BoxMetrics metrics(QApplication::font());
    const QByteArray text = MixedText(17'000'000) + "\n";
    platform::TextDocument copied(&platform::Utf8Codec(), &metrics);
    copied.setBytes(QByteArrayView(text));
    ASSERT_TRUE(copied.holds(text));
    const std::vector<platform::StoredChunk> once = platform::CutChunks(
        text.constData(), text.size(), /*atTextEnd=*/true, platform::Utf8Codec(), metrics);
    std::vector<platform::StoredChunk> stored;
    for (qint64 i = 0; i < copied.index().storedChunkCount(); ++i)
        stored.push_back(copied.index().stored(i));
    ExpectSameChunks(once, stored);
}

// A large text's copy and comparison are shared among threads: every byte still counts.
TEST(TextDocument, ALargeTextCopiesAndComparesByteForByte) {
    const platform::BoxMetrics metrics(QApplication::font());
    platform::TextDocument doc(&platform::Utf8Codec(), &metrics);
    QByteArray want = MixedText(40'000'000);
    doc.setBytes(QByteArrayView(want));
    for (const qint64 at : {qint64{5}, qint64{12'345'678}, want.size() - 3}) {
        doc.replace(at, 1, "#", 1);  // blocks of different arrays
        want[at] = '#';
    }
    QByteArray copy(want.size(), Qt::Uninitialized);
    EXPECT_EQ(doc.buffer().copyTo(0, want.size(), copy.data()), want.size());
    EXPECT_TRUE(copy == want);
    EXPECT_TRUE(doc.holds(want));
    for (const qint64 at : {qint64{0}, qint64{20'000'000}, want.size() - 1}) {
        QByteArray other = want;
        other[at] = static_cast<char>(other[at] ^ 1);
        EXPECT_FALSE(doc.holds(other)) << at;
    }
}

// A text set as one array is stored in it; removing everything lets it go, and handing the
// whole text out twice gives one array.
TEST(TextDocument, KeepsTheArrayItWasGivenAndLetsItGo) {
    const platform::BoxMetrics metrics(QApplication::font());
    platform::TextDocument doc(&platform::Utf8Codec(), &metrics);
    QByteArray big(3'000'000, 'z');
    doc.setBytes(big);
    EXPECT_EQ(doc.buffer().all().constData(), big.constData()) << "stored without a copy";
    doc.replace(1'500'000, 0, "a", 1);
    const QByteArray first = doc.buffer().all(), second = doc.buffer().all();
    EXPECT_EQ(first.constData(), second.constData());
    EXPECT_NE(first.constData(), big.constData());
    doc.replace(0, doc.size(), nullptr, 0);
    EXPECT_TRUE(big.isDetached()) << "the emptied document still holds the old array";
    EXPECT_EQ(doc.size(), 0);
    EXPECT_EQ(doc.index().lineCount(), 1);
}

// --- Chunk index --------------------------------------------------------------------------------

// Chunks and their bytes built by hand: each chunk ten bytes and `width` pixels wide.
struct HandCut {
    std::vector<platform::StoredChunk> chunks;
    QByteArray bytes;

    template <typename EndsLine>
    void add(int count, float width, EndsLine endsLine) {
        for (int i = 0; i < count; ++i) {
            const bool eol = endsLine(i);
            platform::StoredChunk c;
            c.bytes = 10;
            c.eols = eol ? 1 : 0;
            c.lastEol = eol ? 1 : 0;
            c.head = width;
            chunks.push_back(c);
            bytes += eol ? QByteArray("abcdefghi\n") : QByteArray("abcdefghij");
        }
    }
};

TEST(ChunkIndex, FindsChunksByPositionLineAndXAcrossBlocks) {
    platform::ChunkIndex index;
    // 5000 chunks of 10 bytes and 10 px; every 7th ends its line.
    HandCut run;
    run.add(5000, 10, [](int i) { return i % 7 == 6 && i != 4999; });
    index.replace(0, 0, run.chunks, run.bytes, 0);
    EXPECT_EQ(index.chunkCount(), 5000);
    EXPECT_EQ(index.byteCount(), 50000);
    EXPECT_EQ(index.lineCount(), 5000 / 7 + 1);
    for (const qint64 pos : {0, 9, 10, 12345, 20479, 20480, 49999, 50000}) {
        const auto p = index.byPosition(pos);
        EXPECT_EQ(p.chunk, std::min<qint64>(pos / 10, 4999)) << pos;
        EXPECT_EQ(p.start, p.chunk * 10);
        EXPECT_EQ(p.line, p.chunk / 7);
        EXPECT_EQ(index.at(std::min<qint64>(pos, 49999)), run.bytes[std::min<qint64>(pos, 49999)]);
    }
    for (const qint64 line : {0, 1, 292, 293, 300, 714}) {
        const auto p = index.byLine(line);
        EXPECT_EQ(p.chunk, line * 7) << line;
        EXPECT_EQ(index.byX(line, 25).chunk, std::min<qint64>(line * 7 + 2, 4999));
        EXPECT_EQ(index.byX(line, 1e9).chunk, std::min<qint64>(line * 7 + 6, 4999));
        EXPECT_DOUBLE_EQ(index.lineWidth(line), line == 714 ? 20 : 70);
    }
    // Replacing a run across block borders keeps the sums and the bytes.
    index.replace(1000, 3000, {{5, 0, 1.0f, 0, 0, 0, false, false}}, "vwxyz", 0);
    EXPECT_EQ(index.chunkCount(), 3001);
    EXPECT_EQ(index.byteCount(), 50000 - 20000 + 5);
    EXPECT_EQ(index.byPosition(10005).chunk, 1001);
    const QByteArray want = run.bytes.left(10000) + "vwxyz" + run.bytes.mid(30000);
    EXPECT_TRUE(index.all() == want);
    EXPECT_TRUE(index.equals(want));
    EXPECT_EQ(index.mid(9998, 9), want.mid(9998, 9));
}

// The widest line follows every change and every measured width, down as well as up, also for
// lines that run through many blocks.
TEST(ChunkIndex, WidestLineFollowsChangesAndWidthsAcrossBlocks) {
    platform::ChunkIndex index;
    auto chunks = [](int count, float width, bool lastEndsLine) {
        HandCut r;
        r.add(count, width, [&](int i) { return lastEndsLine && i == count - 1; });
        return r;
    };
    // A short line, a line of 3000 chunks (through two or more blocks), another short line.
    HandCut all = chunks(5, 10, true);
    for (const HandCut& more : {chunks(3000, 10, true), chunks(7, 10, false)}) {
        all.chunks.insert(all.chunks.end(), more.chunks.begin(), more.chunks.end());
        all.bytes += more.bytes;
    }
    index.replace(0, 0, all.chunks, all.bytes, 0);
    EXPECT_DOUBLE_EQ(index.widestLine(), 30000);

    // A chunk of the long line measured wider, then narrower.
    const platform::ChunkIndex::Place inLong = index.byIndex(2500);
    EXPECT_TRUE(index.setWidth(inLong, 110, true));
    EXPECT_DOUBLE_EQ(index.widestLine(), 30100);
    EXPECT_FALSE(index.setWidth(inLong, 110, true)) << "nothing changed";
    index.setWidth(index.byIndex(2500), 1, true);
    EXPECT_DOUBLE_EQ(index.widestLine(), 29991);

    // Most of the long line removed: the widest is now the ten chunks left of it.
    index.replace(10, 3000, {}, {}, 0);
    EXPECT_DOUBLE_EQ(index.widestLine(), 100);
    const HandCut three = chunks(3, 10, true);
    index.replace(0, index.storedChunkCount() - 7, three.chunks, three.bytes, 0);
    EXPECT_DOUBLE_EQ(index.widestLine(), 70);
    index.setWidth(index.byIndex(3), 40, true);
    EXPECT_DOUBLE_EQ(index.widestLine(), 100);
    const HandCut none = chunks(1, 0, false);
    index.replace(0, index.storedChunkCount(), none.chunks, none.bytes, 0);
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

// Switching the code page keeps the caret and the selection where they were when those are
// character boundaries of the new reading (the text's end always is), and moves them back to the
// start of the character they fall inside otherwise; typing then goes where the caret is shown.
TEST(EditBoxCodec, SwitchingTheCodePageKeepsTheCaretOnItsBoundary) {
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype anchor, caret;        // before, under UTF-8
        const platform::TextCodec* to;  // the code page switched to
        qsizetype wantAnchor, wantCaret;
    };
    const Case cases[] = {
        {"caret at the end", Bytes("abc"), 3, 3, &platform::ShiftJisCodec(), 3, 3},
        {"all selected", Bytes("abc"), 0, 3, &platform::EucJpCodec(), 0, 3},
        {"all selected backwards", Bytes("abc"), 3, 0, &platform::ShiftJisCodec(), 3, 0},
        {"at the end after a double-byte character", Bytes("a\x82\xA0"), 3, 3,
         &platform::ShiftJisCodec(), 3, 3},
        {"at the end after a lone lead byte", Bytes("a\x82"), 2, 2, &platform::ShiftJisCodec(),
         2, 2},
        {"inside a double-byte character", Bytes("\x82\xA0z"), 1, 1,
         &platform::ShiftJisCodec(), 0, 0},
        {"the start", Bytes("abc"), 0, 0, &platform::EucJpCodec(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::EditBox box;
        box.resize(200, 60);
        box.setBytes(c.bytes);
        box.setSelection(c.anchor, c.caret);
        box.setCodec(*c.to);
        EXPECT_EQ(box.anchorPosition(), c.wantAnchor);
        EXPECT_EQ(box.caretPosition(), c.wantCaret);
        if (c.anchor == c.caret) {
            QTest::keyClick(&box, Qt::Key_Z);
            QByteArray want = c.bytes;
            want.insert(c.wantCaret, 'z');
            EXPECT_EQ(box.bytes(), want) << "typed where the caret is";
        }
        box.setCodec(platform::Utf8Codec());
    }
}

// EUC-JP: a lone B0 put in before a line of 亜 leaves every caret stop where a box set to the
// same bytes at once has it.
TEST(EditBoxCodec, AnEditedEucJpLineHasTheCaretStopsOfTheSameBytesSetAtOnce) {
    const QByteArray line = QByteArray("\xB0\xA1").repeated(1000);
    platform::EditBox edited, fresh;
    for (platform::EditBox* box : {&edited, &fresh}) {
        box->resize(300, 60);
        box->setCodec(platform::EucJpCodec());
    }
    edited.setBytes(line);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(platform::EditBox::kBytesMimeType), "\xB0");
    QApplication::clipboard()->setMimeData(data);
    edited.setSelection(0, 0);
    edited.paste();
    ASSERT_EQ(edited.bytes(), "\xB0" + line);
    fresh.setBytes("\xB0" + line);
    auto stops = [](platform::EditBox& box) {
        std::vector<qsizetype> out;
        box.setSelection(0, 0);
        for (qsizetype last = -1; box.caretPosition() != last;) {
            last = box.caretPosition();
            out.push_back(last);
            QTest::keyClick(&box, Qt::Key_Right);
        }
        return out;
    };
    const std::vector<qsizetype> got = stops(edited), want = stops(fresh);
    EXPECT_EQ(got, want);
    EXPECT_EQ(want.back(), 2001);
    for (platform::EditBox* box : {&edited, &fresh}) box->setCodec(platform::Utf8Codec());
}

}  // namespace
