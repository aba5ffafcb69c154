// The caret and the selection at every chunk border and every block border of a box's text, in
// each code page: the arrow keys step over a border exactly as over any other cluster boundary,
// Home and End find the line's ends across borders, a selection grows and shrinks across them,
// a move by word goes over a word that a border runs through, and what is put in at a border joins
// the character before it. What the keys must give comes from the text read whole (EditBoxProbe),
// never from the chunks under test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/EditBoxProbe.h"
#include "platform/qt/IconvCodec.h"
#include "platform/qt/SampleTexts.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

using platform::EditBox;
using platform::TextDocument;
namespace probe = platform::probe;
namespace sample = platform::sample;

namespace {

constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
// Block borders enough for some inside lines and some at line ends.
constexpr std::size_t kMinBlocks = 2;

// A box holding the text, and the same text's chunks and blocks as the box cuts them (the same
// bytes set at once are cut alike).
class Bordered {
public:
    Bordered(const platform::TextCodec& codec, const QByteArray& text)
        : m_metrics(m_box.boxFont()), m_doc(&codec, &m_metrics), m_bytes(text) {
        m_box.resize(400, 200);
        m_box.setCodec(codec);
        m_box.setBytes(text);
        m_box.show();
        m_doc.setBytes(text);
        m_borders = probe::BordersOf(m_doc.index());
    }

    EditBox& box() { return m_box; }
    const QByteArray& bytes() const { return m_bytes; }
    const probe::Borders& borders() const { return m_borders; }
    const TextDocument& doc() const { return m_doc; }

private:
    EditBox m_box;
    platform::BoxMetrics m_metrics;
    TextDocument m_doc;
    QByteArray m_bytes;
    probe::Borders m_borders;
};

// The caret and anchor after keys pressed from a selection.
struct After {
    qint64 anchor;
    qint64 caret;
};

After Keys(EditBox& box, qint64 anchor, qint64 caret,
           std::initializer_list<std::pair<int, Qt::KeyboardModifiers>> keys) {
    box.setSelection(anchor, caret);
    for (const auto& [key, modifiers] : keys) probe::Press(box, key, modifiers);
    return {box.anchorPosition(), box.caretPosition()};
}

// Text in the code page with many chunks, enough for kMinBlocks block borders.
QByteArray BorderText(const sample::CodePage& page) {
    std::mt19937_64 rng(5);
    const platform::BoxMetrics metrics(QApplication::font());
    TextDocument count(page.codec, &metrics);
    QByteArray text;
    do {
        text += sample::Text(page, rng, 400'000, 1500);
        count.setBytes(text);
    } while (probe::BordersOf(count.index()).blocks.size() < kMinBlocks);
    return text;
}

int FailedAssertions() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

class Borders : public ::testing::TestWithParam<std::size_t> {
protected:
    const sample::CodePage& page() const { return sample::CodePages()[GetParam()]; }
};

std::string Name(const ::testing::TestParamInfo<std::size_t>& info) {
    return sample::CodePages()[info.param].name;
}

// Every chunk border and every start of a line inside a chunk: Left and Right onto it and off it, a
// selection across it and back, and Home and End from it.
TEST_P(Borders, ArrowsHomeAndEndStepOverEveryChunkBorderAsOverAnyBoundary) {
    Bordered t(*page().codec, BorderText(page()));
    ASSERT_GE(t.borders().blocks.size(), kMinBlocks);
    const QByteArray& bytes = t.bytes();
    EditBox& box = t.box();
    const std::vector<qint64> stops = probe::ClusterStops(bytes, *page().codec, 0, bytes.size());
    const probe::Borders& borders = t.borders();
    for (const qint64 b : borders.pieces) {
        if (FailedAssertions() > 20) break;  // the pattern shows by then
        const char* kind =
            std::binary_search(borders.blocks.begin(), borders.blocks.end(), b)   ? "block"
            : std::binary_search(borders.chunks.begin(), borders.chunks.end(), b) ? "chunk"
                                                                                  : "piece";
        SCOPED_TRACE(::testing::Message()
                     << page().name << ", " << kind << " border at byte " << b);
        const auto at = std::lower_bound(stops.begin(), stops.end(), b);
        if (at == stops.end() || *at != b) {
            ADD_FAILURE() << "the chunks are cut where no caret may stand";
            continue;
        }
        // The last chunk may be the empty line after a final line end, with nothing after it.
        const qint64 before = *std::prev(at);
        const qint64 after = std::next(at) == stops.end() ? b : *std::next(at);
        EXPECT_EQ(Keys(box, b, b, {{Qt::Key_Right, {}}}).caret, after) << "Right from the border";
        EXPECT_EQ(Keys(box, b, b, {{Qt::Key_Left, {}}}).caret, before) << "Left from the border";
        EXPECT_EQ(Keys(box, before, before, {{Qt::Key_Right, {}}}).caret, b) << "Right onto it";
        if (after > b) {
            EXPECT_EQ(Keys(box, after, after, {{Qt::Key_Left, {}}}).caret, b) << "Left onto it";
        }
        const After across =
            Keys(box, before, before, {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}});
        EXPECT_EQ(across.anchor, before);
        EXPECT_EQ(across.caret, after) << "Shift+Right twice across the border";
        EXPECT_EQ(box.selectedBytes(), bytes.mid(before, after - before));
        if (after > b) {
            const After back =
                Keys(box, after, after, {{Qt::Key_Left, kShift}, {Qt::Key_Left, kShift}});
            EXPECT_EQ(back.anchor, after);
            EXPECT_EQ(back.caret, before) << "Shift+Left twice across the border";
        }
        EXPECT_EQ(Keys(box, b, b, {{Qt::Key_Home, {}}}).caret, probe::LineStartOf(bytes, b))
            << "Home";
        EXPECT_EQ(Keys(box, b, b, {{Qt::Key_End, {}}}).caret, probe::LineEndOf(bytes, b)) << "End";
        const After home = Keys(box, b, b, {{Qt::Key_Home, kShift}});
        EXPECT_EQ(home.anchor, b);
        EXPECT_EQ(home.caret, probe::LineStartOf(bytes, b)) << "Shift+Home";
    }
}

// At every block border a selection grown over several clusters on either side, by Shift+Right
// and then back by Shift+Left, holds the bytes between its ends; an arrow without Shift ends it
// at its own end.
TEST_P(Borders, ASelectionGrowsAndShrinksAcrossEveryBlockBorder) {
    Bordered t(*page().codec, BorderText(page()));
    ASSERT_GE(t.borders().blocks.size(), kMinBlocks);
    const QByteArray& bytes = t.bytes();
    EditBox& box = t.box();
    constexpr int kSteps = 6;
    const std::vector<qint64> stops = probe::ClusterStops(bytes, *page().codec, 0, bytes.size());
    for (const qint64 b : t.borders().blocks) {
        SCOPED_TRACE(::testing::Message() << page().name << ", block border at byte " << b);
        const auto at = std::lower_bound(stops.begin(), stops.end(), b);
        ASSERT_TRUE(at != stops.end() && *at == b) << "a block starts where no caret may stand";
        ASSERT_GE(at - stops.begin(), kSteps);
        ASSERT_GT(stops.end() - at, kSteps);
        const qint64 from = *(at - kSteps), to = *(at + kSteps);

        box.setSelection(from, from);
        for (int i = 0; i < 2 * kSteps; ++i) {
            probe::Press(box, Qt::Key_Right, kShift);
            ASSERT_EQ(box.caretPosition(), *(at - kSteps + i + 1)) << "Shift+Right " << i + 1;
        }
        EXPECT_EQ(box.anchorPosition(), from);
        EXPECT_EQ(box.selectedBytes(), bytes.mid(from, to - from));
        for (int i = 0; i < kSteps; ++i) probe::Press(box, Qt::Key_Left, kShift);
        EXPECT_EQ(box.caretPosition(), b);
        EXPECT_EQ(box.selectedBytes(), bytes.mid(from, b - from)) << "shrunk back to the border";
        probe::Press(box, Qt::Key_Right);
        EXPECT_EQ(box.caretPosition(), b) << "Right ends the selection at its end";
        EXPECT_FALSE(box.hasSelectedBytes());

        // From the far side: anchor after the border, the selection grown back over it.
        box.setSelection(to, to);
        for (int i = 0; i < 2 * kSteps; ++i) probe::Press(box, Qt::Key_Left, kShift);
        EXPECT_EQ(box.caretPosition(), from);
        EXPECT_EQ(box.selectedBytes(), bytes.mid(from, to - from));
        probe::Press(box, Qt::Key_Left);
        EXPECT_EQ(box.caretPosition(), from) << "Left ends the selection at its start";
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, Borders,
                         ::testing::Range<std::size_t>(0, sample::CodePages().size()), Name);

// --- Words through borders ----------------------------------------------------------------------

struct WordCase {
    const char* name;
    const platform::TextCodec& (*codec)();
    QByteArray letter;  // one character of the word's class
    qint64 letters;     // in a word: longer than a chunk, and within the word move's reach
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class WordsThroughBorders : public ::testing::TestWithParam<WordCase> {};

// Lines of one long word and a short one, so that chunk and block borders fall inside words:
// Ctrl+Right from inside a word goes to the next word, Ctrl+Left to the word's start.
TEST_P(WordsThroughBorders, CtrlArrowsCrossThemInOneMove) {
    const WordCase& c = GetParam();
    const QByteArray word = c.letter.repeated(c.letters);
    const QByteArray line = word + " end\n";
    QByteArray text;
    const platform::BoxMetrics metrics(QApplication::font());
    TextDocument count(&c.codec(), &metrics);
    do {
        text += line.repeated(500);
        count.setBytes(text);
    } while (probe::BordersOf(count.index()).blocks.size() < 2);
    Bordered t(c.codec(), text);
    EditBox& box = t.box();
    const probe::Borders& borders = t.borders();
    // Every block border inside a word, and chunk borders inside words at the start of the text
    // and after each block border.
    std::vector<qint64> checked;
    int nearBlock = 0;
    for (const qint64 b : borders.chunks) {
        const qint64 inWord = b % line.size();
        if (inWord == 0 || inWord >= word.size()) continue;
        const bool block = std::binary_search(borders.blocks.begin(), borders.blocks.end(), b);
        if (block) nearBlock = 0;
        if (block || checked.size() < 10 || ++nearBlock <= 3) checked.push_back(b);
    }
    ASSERT_GE(checked.size(), 10u);
    for (const qint64 b : checked) {
        const bool block = std::binary_search(borders.blocks.begin(), borders.blocks.end(), b);
        SCOPED_TRACE(::testing::Message()
                     << c.name << (block ? ", block" : ", chunk") << " border at byte " << b);
        const qint64 start = b - b % line.size();
        const qint64 end = start + word.size() + 1;  // after the word and its space
        EXPECT_EQ(Keys(box, b, b, {{Qt::Key_Right, kCtrl}}).caret, end);
        EXPECT_EQ(
            Keys(box, start + c.letter.size(), start + c.letter.size(), {{Qt::Key_Right, kCtrl}})
                .caret,
            end)
            << "from the word's first letter, over the border";
        EXPECT_EQ(Keys(box, b, b, {{Qt::Key_Left, kCtrl}}).caret, start);
        EXPECT_EQ(Keys(box, end - 1, end - 1, {{Qt::Key_Left, kCtrl}}).caret, start)
            << "from the word's end, back over the border";
        Keys(box, start, start, {{Qt::Key_Right, kCtrl | kShift}});
        EXPECT_EQ(box.selectedBytes(), text.mid(start, end - start));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WordsThroughBorders,
    ::testing::Values(WordCase{"AsciiInUtf8", platform::Utf8Codec, "w", 700},
                      WordCase{"KanaInUtf8", platform::Utf8Codec, "\xE3\x81\x82", 240},
                      WordCase{"KanjiInShiftJis", platform::ShiftJisCodec, "\x8A\xBF", 350},
                      WordCase{"KanaInEucJp", platform::EucJpCodec, "\xA4\xA2", 350}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// --- An edit on a border ------------------------------------------------------------------------

struct JoinCase {
    const char* name;
    const platform::TextCodec& (*codec)();
    QByteArray before;    // the chunk before the border: its last character waits for more
    QByteArray after;     // from the border on
    QByteArray inserted;  // put in at the border, it makes one character or cluster with it
    qint64 back;          // where that character or cluster starts, in bytes before the border
    qint64 joined;        // its bytes
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class EditOnABorder : public ::testing::TestWithParam<JoinCase> {};

// What goes in at a chunk's start joins the end of the chunk before it, which the edit must cut
// again: the caret steps over the joined character whole, as in the same bytes set at once.
TEST_P(EditOnABorder, JoinsTheCharacterBeforeIt) {
    const JoinCase& c = GetParam();
    const qint64 border = c.before.size();
    Bordered t(c.codec(), c.before + c.after);
    ASSERT_TRUE(std::binary_search(t.borders().chunks.begin(), t.borders().chunks.end(), border))
        << "the text is not cut where the case needs it";
    EditBox& box = t.box();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(EditBox::kBytesMimeType), c.inserted);
    QApplication::clipboard()->setMimeData(data);
    box.setSelection(border, border);
    box.paste();
    ASSERT_EQ(box.bytes(), c.before + c.inserted + c.after);
    const qint64 start = border - c.back, end = start + c.joined;
    EXPECT_EQ(Keys(box, start, start, {{Qt::Key_Right, {}}}).caret, end);
    EXPECT_EQ(Keys(box, end, end, {{Qt::Key_Left, {}}}).caret, start);
    EditBox once;
    once.setCodec(c.codec());
    once.setBytes(box.bytes());
    EXPECT_EQ(probe::RightStops(box, 0, box.bytes().size()),
              probe::RightStops(once, 0, once.bytes().size()))
        << "the edited box reads as the same bytes set at once";
}

// Cut at 512 bytes: between two letters, after a byte that starts no character (a lone lead
// byte, then a space, which no code page here continues a character with), or between two
// pictographs, which a joiner put between them makes one cluster: a re-cut must not stop where
// the new reading meets the old cut there, which is now inside a cluster (with chunks enough after
// it for the re-cut to stop anywhere before the text's end).
const QByteArray kLetters = QByteArray(512, 'a');
const QByteArray kLetters511 = QByteArray(511, 'a');
const QByteArray kMan = "\xF0\x9F\x91\xA8", kWoman = "\xF0\x9F\x91\xA9", kJoiner = "\xE2\x80\x8D";

INSTANTIATE_TEST_SUITE_P(
    Table, EditOnABorder,
    ::testing::Values(
        JoinCase{"CombiningMarkInUtf8", platform::Utf8Codec, kLetters, " tail", "\xCC\x81", 1, 3},
        JoinCase{"TrailBytesInUtf8", platform::Utf8Codec, kLetters511 + "\xE3", " tail", "\x81\x82",
                 1, 3},
        JoinCase{"TrailByteInShiftJis", platform::ShiftJisCodec, kLetters511 + "\x82", " tail",
                 "\xA0", 1, 2},
        JoinCase{"TrailByteInEucJp", platform::EucJpCodec, kLetters511 + "\xA4", " tail", "\xA2", 1,
                 2},
        JoinCase{"ThirdByteInEucJp", platform::EucJpCodec, kLetters511 + "\x8F", " tail",
                 "\xB0\xA1", 1, 3},
        JoinCase{"JoinerBetweenPictographsInUtf8", platform::Utf8Codec, QByteArray(508, 'a') + kMan,
                 kWoman + QByteArray(2000, 'b'), kJoiner, 4, 11}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

}  // namespace
