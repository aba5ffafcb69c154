// Tests of what an edit box holds, without a widget: every edit path through the model as one
// step that undo and redo take back and do again exactly, caret and selection included; offsets
// in UTF-16 units through the code page; what a failure anywhere in a transaction leaves; and the
// undo history's bounds.
#include <gtest/gtest.h>

#include <QFont>

#include <algorithm>
#include <cctype>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/EditModel.h"
#include "platform/qt/IconvCodec.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

using platform::EditModel;
using platform::TextCodec;

namespace {

template <qsizetype N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// What can be seen of a model from outside: the same state before and after means the model
// did not change.
struct State {
    QByteArray bytes;
    qint64 caret;
    qint64 anchor;
    bool canUndo;
    bool canRedo;
    qint64 undoHeld;
    bool operator==(const State&) const = default;
};

void PrintTo(const State& s, std::ostream* os) {
    *os << "\"" << s.bytes.toHex(' ').toStdString() << "\" caret " << s.caret << " anchor "
        << s.anchor << (s.canUndo ? " undo" : "") << (s.canRedo ? " redo" : "") << " held "
        << s.undoHeld;
}

State StateOf(const EditModel& m) {
    return {m.bytes(), m.caret(), m.anchor(), m.canUndo(), m.canRedo(), m.undoHeld()};
}

// A model as a box has it, with a text set and a selection, its history starting afresh.
class Model {
public:
    explicit Model(const QByteArray& text = {}, qint64 anchor = 0, qint64 caret = 0,
                   const TextCodec& codec = platform::Utf8Codec())
        : m_metrics(QFont()), model(&codec, &m_metrics) {
        // Typed in rather than set, so that the text is one step like any other and the model
        // starts with an ordinary document.
        if (!text.isEmpty()) model.replace(0, 0, text);
        model.setSelection(anchor, caret);
    }

private:
    platform::BoxMetrics m_metrics;

public:
    EditModel model;
};

// --- Every edit path: one step, undone and redone exactly -------------------------------------

struct PathCase {
    const char* name;
    QByteArray text;
    qint64 anchor, caret;  // before the edit
    std::function<void(EditModel&)> edit;
    QByteArray want;
    qint64 wantAnchor, wantCaret;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const std::vector<PathCase>& PathCases() {
    static const std::vector<PathCase> cases = {
        {"type", Bytes("ab"), 1, 1, [](EditModel& m) { m.replaceSelection("x", true); },
         Bytes("axb"), 2, 2},
        {"type over a selection", Bytes("abcd"), 3, 1,
         [](EditModel& m) { m.replaceSelection("x", true); }, Bytes("axd"), 2, 2},
        {"delete", Bytes("a\xE3\x81\x82z"), 1, 1, [](EditModel& m) { m.replace(1, 3, {}); },
         Bytes("az"), 1, 1},
        {"backspace", Bytes("abc"), 2, 2, [](EditModel& m) { m.replace(1, 1, {}); }, Bytes("ac"), 1,
         1},
        {"paste over a selection", Bytes("hello world"), 0, 5,
         [](EditModel& m) { m.replaceSelection(Bytes("bye\0\xFF")); }, Bytes("bye\0\xFF world"), 5,
         5},
        {"input-method replacement", Bytes("ab\xE3\x81\x82"), 5, 5,
         [](EditModel& m) {
             const auto [from, to] = m.rangeFromCaret(-1, 1, 512);
             m.replace(from, to - from, Bytes("\xE3\x81\x84"));
         },
         Bytes("ab\xE3\x81\x84"), 5, 5},
        // Within the text, and across the whole of it (a replacement of the whole text).
        {"drag-move forwards", Bytes("hello world!"), 0, 5, [](EditModel& m) { m.move(0, 5, 11); },
         Bytes(" worldhello!"), 6, 11},
        {"drag-move backwards", Bytes("hello world"), 11, 6, [](EditModel& m) { m.move(6, 11, 0); },
         Bytes("worldhello "), 0, 5},
        {"conversion replacing the text", Bytes("%41%42"), 2, 4,
         [](EditModel& m) { m.setBytes("AB"); }, Bytes("AB"), 0, 0},
        {"everything selected and deleted", Bytes("abc\ndef"), 0, 7,
         [](EditModel& m) { m.replaceSelection({}); }, Bytes(""), 0, 0},
        {"a key typed over everything", Bytes("abc\ndef"), 7, 0,
         [](EditModel& m) { m.replaceSelection("x", true); }, Bytes("x"), 1, 1},
    };
    return cases;
}

class EveryEditPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(EveryEditPath, IsOneStepThatUndoAndRedoTakeBackAndDoAgain) {
    const PathCase& c = GetParam();
    Model fixture(c.text, c.anchor, c.caret);
    EditModel& m = fixture.model;
    const State before = StateOf(m);
    c.edit(m);
    ASSERT_EQ(m.bytes(), c.want);
    EXPECT_EQ(m.anchor(), c.wantAnchor);
    EXPECT_EQ(m.caret(), c.wantCaret);

    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.bytes(), c.text) << "one undo takes the whole edit back";
    EXPECT_EQ(m.anchor(), c.anchor) << "the caret and selection come back with the bytes";
    EXPECT_EQ(m.caret(), c.caret);

    ASSERT_TRUE(m.redo());
    EXPECT_EQ(m.bytes(), c.want);
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.bytes(), c.text);

    // The step before the edit is the text typed in: after it, nothing is left.
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.bytes(), QByteArray());
    EXPECT_FALSE(m.canUndo());
    (void)before;
}

INSTANTIATE_TEST_SUITE_P(Model, EveryEditPath, ::testing::ValuesIn(PathCases()),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// --- A failure anywhere in a transaction ---------------------------------------------------

int g_failAt = 0;  // the fault point that throws, counted from 1; 0 for none
int g_passed = 0;

void CountedFault() {
    if (++g_passed == g_failAt) throw std::bad_alloc();
}

// Each fault point of each edit path, its undo and its redo, one at a time: the throw leaves
// the model exactly as it was, and the model then works as if nothing had been tried.
TEST(ModelFailure, LeavesEverythingAsItWasAtEveryPoint) {
    EditModel::setFaultHook(&CountedFault);
    for (const PathCase& c : PathCases()) {
        SCOPED_TRACE(c.name);
        enum Phase { Edit, Undo, Redo };
        for (const Phase phase : {Edit, Undo, Redo}) {
            for (int point = 1;; ++point) {
                Model fixture(c.text, c.anchor, c.caret);
                EditModel& m = fixture.model;
                g_failAt = 0;
                if (phase != Edit) c.edit(m);
                if (phase == Redo) m.undo();
                const State before = StateOf(m);
                g_failAt = point;
                g_passed = 0;
                bool threw = false;
                try {
                    if (phase == Edit) c.edit(m);
                    if (phase == Undo) m.undo();
                    if (phase == Redo) m.redo();
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                g_failAt = 0;
                if (!threw) break;
                ASSERT_EQ(StateOf(m), before) << "phase " << phase << ", point " << point;
                // The history still works: the edit can be made, and undone, now.
                if (phase == Edit) {
                    c.edit(m);
                    EXPECT_EQ(m.bytes(), c.want);
                    ASSERT_TRUE(m.undo());
                    EXPECT_EQ(m.bytes(), c.text);
                } else {
                    ASSERT_TRUE(phase == Undo ? m.undo().has_value() : m.redo().has_value());
                    EXPECT_EQ(m.bytes(), phase == Undo ? c.text : c.want);
                }
            }
        }
    }
    EditModel::setFaultHook(nullptr);
}

// --- Offsets in UTF-16 units ------------------------------------------------------------------

struct UnitCase {
    const char* name;
    const TextCodec& codec;
    QByteArray text;
    qint64 caret;
    qint64 start, length;  // UTF-16 units from the caret, as an input method gives them
    QByteArray commit;     // in the box's code page
    QByteArray want;
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class UnitsFromTheCaret : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitsFromTheCaret, NameTheCharactersThroughTheCodePage) {
    const UnitCase& c = GetParam();
    Model fixture(c.text, c.caret, c.caret, c.codec);
    EditModel& m = fixture.model;
    const auto [from, to] = m.rangeFromCaret(c.start, c.length, 512);
    ASSERT_LE(0, from);
    ASSERT_LE(from, to);
    ASSERT_LE(to, m.size());
    m.replace(from, to - from, c.commit);
    EXPECT_EQ(m.bytes().toHex(' '), c.want.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Model, UnitsFromTheCaret,
    ::testing::Values(
        // あいう in Shift_JIS, caret at the end: the character before it becomes え.
        UnitCase{"ShiftJisReplacesTheCharacterBefore", platform::ShiftJisCodec(),
                 Bytes("\x82\xA0\x82\xA2\x82\xA4"), 6, -1, 1, Bytes("\x82\xA6"),
                 Bytes("\x82\xA0\x82\xA2\x82\xA6")},
        UnitCase{"ShiftJisDeletesTheCharacterBefore",
                 platform::ShiftJisCodec(),
                 Bytes("\x82\xA0\x82\xA2\x82\xA4"),
                 6,
                 -1,
                 1,
                 {},
                 Bytes("\x82\xA0\x82\xA2")},
        UnitCase{"EucJpReplacesTwoBefore", platform::EucJpCodec(), Bytes("a\xA4\xA2\xA4\xA4z"), 5,
                 -2, 2, Bytes("\xA4\xA6"), Bytes("a\xA4\xA6z")},
        // A byte that is not text counts as one unit, as the input method was shown U+FFFD.
        UnitCase{"Utf8NextToAByteThatIsNotText", platform::Utf8Codec(), Bytes("\xFF\xE3\x81\x82"),
                 4, -1, 1, Bytes("\xE3\x81\x84"), Bytes("\xFF\xE3\x81\x84")},
        // Outside the BMP a character is two units; half of it names the whole character.
        UnitCase{"HalfASurrogatePairTakesTheCharacter", platform::Utf8Codec(),
                 Bytes("a\xF0\x9F\x98\x80"
                       "b"),
                 6, -2, 1, Bytes("-"), Bytes("a-b")},
        UnitCase{"AfterTheCaret", platform::Utf8Codec(), Bytes("ab\xE3\x81\x82z"), 2, 0, 1,
                 Bytes("c"), Bytes("abcz")},
        // Offsets beyond the text are clamped to it, never past its ends.
        UnitCase{"ClampedAtBothEnds", platform::ShiftJisCodec(), Bytes("\x82\xA0x\x82\xA2"), 3, -10,
                 100, Bytes("y"), Bytes("y")},
        UnitCase{"NegativeLengthIsNothing", platform::Utf8Codec(), Bytes("abc"), 1, 0, -5,
                 Bytes("+"), Bytes("a+bc")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelUnits, CountForwardsFromACharacterThroughTheCodePage) {
    // Shift_JIS: あ (2 bytes), x, a byte that is not text (1 unit), い; then a long run, so that
    // a count crosses the pieces it is read in.
    QByteArray text = Bytes("\x82\xA0x\xFF\x82\xA2");
    text += QByteArray(10000, 'w') + Bytes("\x82\xA4");
    Model fixture(text, 0, 0, platform::ShiftJisCodec());
    const EditModel& m = fixture.model;
    const struct {
        qint64 from, units, want;
    } cases[] = {
        {0, 0, 0},           {0, 1, 2},  {0, 2, 3},         {0, 3, 4},
        {0, 4, 6},           {2, 2, 4},  {0, 10004, 10006}, {0, 10005, 10008},
        {0, 1 << 30, 10008}, {6, -3, 6}, {-5, 1, 2},        {20000, 1, 10008},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.positionAfterUnits(c.from, c.units), c.want) << c.from << " + " << c.units;
}

// --- Drops onto the selection -----------------------------------------------------------------

TEST(ModelMove, OntoItselfChangesNothing) {
    for (const qint64 at : {0, 2, 5}) {
        Model fixture(Bytes("hello world"), 0, 5);
        EditModel& m = fixture.model;
        const State before = StateOf(m);
        EXPECT_FALSE(m.move(0, 5, at));
        EXPECT_EQ(StateOf(m), before) << "dropped at " << at;
    }
}

// --- Whole-text edits --------------------------------------------------------------------------

// The cuts of a document: where every chunk starts and how long it is.
std::vector<std::pair<qint64, qint64>> CutsOf(const platform::TextDocument& doc) {
    std::vector<std::pair<qint64, qint64>> cuts;
    const platform::ChunkIndex& index = doc.index();
    platform::ChunkIndex::Place place = index.byIndex(0);
    do cuts.emplace_back(place.start, index.chunk(place).bytes);
    while (index.next(place));
    return cuts;
}

TEST(ModelWholeText, HandsItsDocumentToTheUndoStepAndCutsItAgainForANewCodePage) {
    // Shift_JIS text whose cuts differ when read as UTF-8.
    QByteArray text = "a";
    for (int i = 0; i < 3000; ++i) text += Bytes("\x88\x9F");  // 亜
    platform::BoxMetrics metrics{QFont()};
    EditModel m(&platform::ShiftJisCodec(), &metrics);
    m.setBytes(text);
    const platform::TextDocument* held = &m.document();
    m.setSelection(0, m.size());
    m.replaceSelection({});
    EXPECT_NE(&m.document(), held) << "the emptied text is a document of its own";

    // The code page changes while the old text waits in the history.
    m.relayout(&platform::Utf8Codec(), &metrics);
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(&m.document(), held) << "undo takes the old document back rather than a copy";
    platform::TextDocument fresh(&platform::Utf8Codec(), &metrics);
    fresh.setBytes(text);
    EXPECT_EQ(CutsOf(m.document()), CutsOf(fresh)) << "cut as the box's code page is now";
    EXPECT_EQ(m.document().maxWidth(), fresh.maxWidth());
}

// --- The undo history's bounds ------------------------------------------------------------

TEST(ModelHistory, ConversionThatShrinksALargeTextCanBeUndone) {
    Model fixture;
    EditModel& m = fixture.model;
    m.setUndoBudget(4096);
    const QByteArray large(100'000, 'a');
    m.setBytes(large);
    m.setBytes(Bytes("small"));  // what a conversion of the large text might give
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.bytes(), large) << "the newest step stays, however much it holds";
    ASSERT_TRUE(m.redo());
    EXPECT_EQ(m.bytes(), Bytes("small"));
}

TEST(ModelHistory, ManySmallStepsStayWithinTheBudget) {
    Model fixture(QByteArray(2000, 'x'));
    EditModel& m = fixture.model;
    const qint64 budget = 16 << 10;
    m.setUndoBudget(budget);
    // Each delete is a step of its own; together they hold far more than the budget.
    for (int i = 0; i < 1000; ++i) m.replace(0, 1, {});
    for (int i = 0; i < 5000; ++i) {
        m.moveCaret(0, false);  // a step per keystroke, not one joined run
        m.replace(0, 0, "y");
    }
    EXPECT_LE(m.undoHeld(), std::max(budget, m.size()));
    // The newest steps are the ones kept.
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.bytes(), QByteArray(4999, 'y') + QByteArray(1000, 'x'));
}

TEST(ModelHistory, UndoAndRedoWhateverTheHistoryHoldsAtOnce) {
    // Every count of steps, so that each side of the history is at some point full when a step
    // is taken back and its opposite needs room (the sanitizer build sees a step read after the
    // history moved it).
    for (int steps = 1; steps <= 40; ++steps) {
        Model fixture;
        EditModel& m = fixture.model;
        QByteArray want;
        for (int i = 0; i < steps; ++i) {
            m.moveCaret(m.size(), false);
            m.replace(m.size(), 0, "ab");
            want += "ab";
        }
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(m.undo()) << steps << " steps, undo " << i;
        EXPECT_EQ(m.bytes(), QByteArray()) << steps;
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(m.redo()) << steps << " steps, redo " << i;
        EXPECT_EQ(m.bytes(), want) << steps;
    }
}

}  // namespace
