// Random edits through an edit box whose text spans many blocks of its chunk index, in each code
// page: after every batch of edits the box must hold, cut, sum and walk its text exactly as a box
// set to the same bytes at once. Edits fall anywhere, and often on a chunk or block border or a
// line end; what goes in is often not text at all (lone lead bytes, FF, NUL, halves of CR LF).
//
// Seeded: a failure names its seed, and QUORVEL_RANDOM_SEED=<seed> runs that seed again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/EditBoxProbe.h"
#include "platform/qt/SampleTexts.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

using platform::EditBox;
using platform::TextDocument;
namespace probe = platform::probe;
namespace sample = platform::sample;

namespace {

// Enough text for tens of thousands of chunks, so that a block (up to 2048 chunks or about a
// megabyte) is one of many.
constexpr qint64 kTextBytes = 10'000'000;
constexpr qint64 kMinChunks = 20'000;
constexpr std::size_t kMinBlocks = 5;
constexpr int kBatches = 3;
constexpr int kEditsPerBatch = 16;
// How far before and after an edit the caret's stops are compared: past the chunk before it and
// the chunk after it, whose reading may follow from it (further on, the whole text's cuts and
// line widths are compared).
constexpr qint64 kBefore = 500;
constexpr qint64 kAfter = 1000;

std::uint64_t Seed() {
    if (const char* given = std::getenv("QUORVEL_RANDOM_SEED"))
        return std::strtoull(given, nullptr, 0);
    return 1;
}

std::string Hex(const QByteArray& bytes, qsizetype at) {
    return bytes.mid(std::max<qsizetype>(0, at - 8), 24).toHex(' ').toStdString();
}

// Where two byte strings first differ, for a short message rather than megabytes of hex.
::testing::AssertionResult SameBytes(const QByteArray& got, const QByteArray& want) {
    if (got == want) return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure()
           << "sizes " << got.size() << " and " << want.size() << ", first difference at " << at
           << ": got [" << Hex(got, at) << "] want [" << Hex(want, at) << "] (from " << at - 8
           << ")";
}

template <typename T>
::testing::AssertionResult SameList(const std::vector<T>& got, const std::vector<T>& want,
                                    const char* what) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    auto show = [&](const std::vector<T>& v) {
        std::ostringstream os;
        for (std::size_t i = at > 2 ? at - 2 : 0; i < std::min(v.size(), at + 4); ++i)
            os << v[i] << ' ';
        return os.str();
    };
    return ::testing::AssertionFailure()
           << what << ": " << got.size() << " and " << want.size()
           << " entries, first difference at entry " << at << ": got [" << show(got) << "] want ["
           << show(want) << "]";
}

// A span of the text whose caret stops are compared, kept in step with later edits.
struct Span {
    qint64 from;
    qint64 to;
};

void Shift(std::vector<Span>& spans, qint64 pos, qint64 removed, qint64 inserted) {
    auto moved = [&](qint64 at) {
        if (at >= pos + removed) return at - removed + inserted;
        return std::min(at, pos + inserted);
    };
    for (Span& s : spans) s = {moved(s.from), moved(s.to)};
    spans.push_back({pos, pos + inserted});
}

// The box under test, a document that takes the same edits (to see its chunks), and the bytes
// both must hold. Undo and redo go through the box's own history and are mirrored here.
class Edited {
public:
    Edited(const sample::CodePage& page, const QByteArray& text)
        : m_page(page), m_metrics(m_box.boxFont()), m_doc(page.codec, &m_metrics), m_bytes(text) {
        m_box.resize(400, 200);
        m_box.setCodec(*page.codec);
        m_box.setBytes(text);
        m_box.show();
        m_doc.setBytes(text);
    }

    EditBox& box() { return m_box; }
    const TextDocument& doc() const { return m_doc; }
    const QByteArray& bytes() const { return m_bytes; }
    const platform::BoxMetrics& metrics() const { return m_metrics; }

    void replace(qint64 pos, qint64 removed, const QByteArray& inserted) {
        Step step{pos, m_bytes.mid(pos, removed), inserted};
        apply(pos, removed, inserted);
        m_box.setSelection(pos, pos + removed);
        if (inserted.isEmpty()) {
            probe::Press(m_box, Qt::Key_Delete);
        } else {
            auto* data = new QMimeData;
            data->setData(QString::fromLatin1(EditBox::kBytesMimeType), inserted);
            QApplication::clipboard()->setMimeData(data);
            m_box.paste();
        }
        m_undo.push_back(std::move(step));
        m_redo.clear();
    }

    // Gives back what the step changed, as (pos, removed, inserted) of the change it made.
    bool undo(qint64& pos, qint64& removed, qint64& inserted) {
        if (m_undo.empty()) return false;
        Step step = std::move(m_undo.back());
        m_undo.pop_back();
        apply(step.pos, step.inserted.size(), step.removed);
        probe::Press(m_box, Qt::Key_Z, Qt::ControlModifier);
        pos = step.pos, removed = step.inserted.size(), inserted = step.removed.size();
        m_redo.push_back(std::move(step));
        return true;
    }

    bool redo(qint64& pos, qint64& removed, qint64& inserted) {
        if (m_redo.empty()) return false;
        Step step = std::move(m_redo.back());
        m_redo.pop_back();
        apply(step.pos, step.removed.size(), step.inserted);
        probe::Press(m_box, Qt::Key_Y, Qt::ControlModifier);
        pos = step.pos, removed = step.removed.size(), inserted = step.inserted.size();
        m_undo.push_back(std::move(step));
        return true;
    }

private:
    struct Step {
        qint64 pos;
        QByteArray removed;
        QByteArray inserted;
    };

    void apply(qint64 pos, qint64 removed, const QByteArray& inserted) {
        m_bytes.replace(pos, removed, inserted);
        m_doc.replace(pos, removed, inserted.constData(), inserted.size());
    }

    const sample::CodePage& m_page;
    EditBox m_box;
    platform::BoxMetrics m_metrics;
    TextDocument m_doc;
    QByteArray m_bytes;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
};

// Line starts and, per line, whether it holds a tab, read from the bytes themselves.
struct Lines {
    std::vector<qint64> starts;  // of every line but the first
    std::vector<bool> tabbed;
};

Lines LinesOf(const QByteArray& bytes) {
    Lines out;
    bool tab = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\t') tab = true;
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            out.starts.push_back(i + 1);
            out.tabbed.push_back(tab);
            tab = false;
        }
    }
    out.tabbed.push_back(tab);
    return out;
}

// The index's own sums against what its chunks add up to.
void ExpectSumsOfItsChunks(const TextDocument& doc, const char* which) {
    SCOPED_TRACE(which);
    const platform::ChunkIndex& index = doc.index();
    const probe::Walked walked = probe::Walk(index);
    EXPECT_EQ(index.chunkCount(), walked.chunks);
    EXPECT_EQ(index.byteCount(), walked.bytes);
    EXPECT_EQ(index.lineCount(), static_cast<qint64>(walked.lineStarts.size()) + 1);
    EXPECT_NEAR(index.totalWidth(), walked.width, 1e-6 * walked.width + 0.01);
    EXPECT_NEAR(index.widestLine(), walked.widest, 1e-6 * walked.widest + 0.01);
}

// Every chunk starts where a character starts when its line is read whole.
::testing::AssertionResult CutsAtCharacters(const TextDocument& doc,
                                            const std::vector<bool>& starts) {
    for (const qint64 cut : probe::BordersOf(doc.index()).chunks)
        if (!starts[static_cast<std::size_t>(cut)])
            return ::testing::AssertionFailure()
                   << "a chunk starts inside a character at byte " << cut << ": ["
                   << Hex(probe::BytesOf(doc), cut) << "] from " << cut - 8;
    return ::testing::AssertionSuccess();
}

// How the edited text reads (its caret stops, its cuts, the widths they add up to) against the
// same bytes set at once, in every code page: Shift_JIS and EUC-JP edits re-cut forward to where
// the reading agrees again, so any difference is a failure.
class Reading {
public:
    void check(const ::testing::AssertionResult& result, const std::string& what) {
        if (!result) ADD_FAILURE() << what << ": " << result.message();
    }
};

void ExpectSameAsSetAtOnce(Edited& edited, std::vector<Span> spans, Reading& reading) {
    const QByteArray& bytes = edited.bytes();
    const platform::TextCodec& codec = edited.box().codec();
    ASSERT_TRUE(SameBytes(edited.box().bytes(), bytes)) << "the box";
    ASSERT_TRUE(SameBytes(probe::BytesOf(edited.doc()), bytes)) << "the document";

    TextDocument fresh(&codec, &edited.metrics());
    fresh.setBytes(bytes);
    ExpectSumsOfItsChunks(edited.doc(), "edited");
    ExpectSumsOfItsChunks(fresh, "set at once");

    // Lines: where they start, as the bytes have them, and their widths (which add up across
    // cuts, except where tab stops count from a chunk's start).
    const Lines lines = LinesOf(bytes);
    const probe::Walked walkedEdited = probe::Walk(edited.doc().index());
    const probe::Walked walkedFresh = probe::Walk(fresh.index());
    EXPECT_TRUE(SameList(walkedFresh.lineStarts, lines.starts, "line starts set at once"));
    EXPECT_TRUE(SameList(walkedEdited.lineStarts, lines.starts, "line starts after the edits"));
    if (walkedEdited.lineWidths.size() == walkedFresh.lineWidths.size()) {
        for (std::size_t line = 0; line < lines.tabbed.size(); ++line) {
            if (lines.tabbed[line]) continue;
            const double got = walkedEdited.lineWidths[line], want = walkedFresh.lineWidths[line];
            if (std::abs(got - want) > 1e-5 * want + 0.05) {
                reading.check(::testing::AssertionFailure() << "line " << line << " is " << got
                                                            << " px wide, set at once " << want,
                              "widths");
                break;
            }
        }
    }

    // Cuts fall where characters start, in the edited text and in the one set at once.
    const std::vector<bool> starts = probe::CharacterStarts(bytes, codec);
    reading.check(CutsAtCharacters(edited.doc(), starts), "cuts after the edits");
    EXPECT_TRUE(CutsAtCharacters(fresh, starts)) << "set at once";

    // Finding things by position and by line, also at block borders.
    const probe::Borders borders = probe::BordersOf(edited.doc().index());
    std::vector<qint64> probes;
    for (const qint64 b : borders.blocks)
        for (const qint64 d : {-1, 0, 1}) probes.push_back(b + d);
    for (const Span& s : spans) probes.insert(probes.end(), {s.from, s.to});
    std::mt19937_64 rng(static_cast<std::uint64_t>(bytes.size()));
    for (int i = 0; i < 200; ++i)
        probes.push_back(static_cast<qint64>(rng() % static_cast<std::uint64_t>(bytes.size() + 1)));
    int wrong = 0;
    for (qint64 pos : probes) {
        pos = std::clamp<qint64>(pos, 0, bytes.size());
        const auto line = static_cast<qint64>(
            std::upper_bound(lines.starts.begin(), lines.starts.end(), pos) - lines.starts.begin());
        const qint64 gotLine = edited.doc().lineOf(pos);
        const qint64 start = probe::LineStartOf(bytes, pos), end = probe::LineEndOf(bytes, pos);
        if (gotLine != line || edited.doc().lineStart(line) != start ||
            edited.doc().lineEnd(line) != end) {
            if (++wrong <= 3)
                ADD_FAILURE() << "at byte " << pos << ": line " << gotLine << " from "
                              << edited.doc().lineStart(line) << " to "
                              << edited.doc().lineEnd(line) << ", by the bytes line " << line
                              << " from " << start << " to " << end;
        }
    }

    // The caret's stops around every edit, by Right and by Left, against a box set at once and
    // against the text read whole; the edited chunks' cuts among them.
    EditBox once;
    once.resize(400, 200);
    once.setCodec(codec);
    once.setBytes(bytes);
    once.show();
    for (Span& s : spans) {
        s.from = std::max<qint64>(0, s.from - kBefore);
        s.to = std::min<qint64>(bytes.size(), s.to + kAfter);
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && s.from <= merged.back().to)
            merged.back().to = std::max(merged.back().to, s.to);
        else
            merged.push_back(s);
    }
    for (const Span& s : merged) {
        std::ostringstream where;
        where << "stops in bytes " << s.from << " to " << s.to;
        const std::vector<qint64> right = probe::RightStops(edited.box(), s.from, s.to);
        const std::vector<qint64> rightOnce = probe::RightStops(once, s.from, s.to);
        reading.check(SameList(right, rightOnce, "Right"), where.str());
        reading.check(SameList(probe::LeftStops(edited.box(), s.to, s.from),
                               probe::LeftStops(once, s.to, s.from), "Left"),
                      where.str());
        if (!rightOnce.empty() && rightOnce.back() >= 0) {
            std::vector<qint64> whole = probe::ClusterStops(bytes, codec, s.from, rightOnce.back());
            whole.erase(whole.begin(), std::upper_bound(whole.begin(), whole.end(), s.from));
            EXPECT_TRUE(SameList(rightOnce, whole, "Right set at once against the text read whole"))
                << where.str();
        }
        for (const qint64 cut : borders.chunks) {
            if (cut <= s.from || rightOnce.empty() || cut > rightOnce.back()) continue;
            if (!std::binary_search(rightOnce.begin(), rightOnce.end(), cut)) {
                reading.check(::testing::AssertionFailure()
                                  << "a chunk of the edited text starts at byte " << cut
                                  << ", where a caret set at once never stands",
                              where.str());
                break;
            }
        }
    }
}

class RandomEdits : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RandomEdits, LeaveTheBoxAsIfItsBytesWereSetAtOnce) {
    const sample::CodePage& page = sample::CodePages()[GetParam()];
    const std::uint64_t seed = Seed();
    SCOPED_TRACE(::testing::Message() << page.name << ", seed " << seed
                                      << " (QUORVEL_RANDOM_SEED=" << seed << " repeats it)");
    std::mt19937_64 rng(seed);
    QByteArray text = sample::Text(page, rng, kTextBytes, 1500);
    {
        // Long clusters make long chunks: more text until there are chunks enough.
        const platform::BoxMetrics metrics(QApplication::font());
        TextDocument count(page.codec, &metrics);
        for (count.setBytes(text); count.index().storedChunkCount() < kMinChunks ||
                                   probe::BordersOf(count.index()).blocks.size() + 1 < kMinBlocks;
             count.setBytes(text))
            text += sample::Text(page, rng, kTextBytes / 4, 1500);
    }
    Edited edited(page, text);
    Reading reading;
    QApplication::clipboard()->clear();

    auto below = [&](qint64 n) {
        return n <= 0 ? 0 : static_cast<qint64>(rng() % static_cast<std::uint64_t>(n));
    };
    for (int batch = 0; batch < kBatches; ++batch) {
        SCOPED_TRACE(::testing::Message() << "batch " << batch);
        std::vector<Span> spans;
        const probe::Borders borders = probe::BordersOf(edited.doc().index());
        for (int i = 0; i < kEditsPerBatch; ++i) {
            const qint64 size = edited.bytes().size();
            const int roll = static_cast<int>(rng() % 100);
            qint64 pos = 0, removed = 0, inserted = 0;
            if (roll < 6 && edited.undo(pos, removed, inserted)) {
                Shift(spans, pos, removed, inserted);
                continue;
            }
            if (roll >= 6 && roll < 9 && edited.redo(pos, removed, inserted)) {
                Shift(spans, pos, removed, inserted);
                continue;
            }
            // Where: a chunk border, a block border, a line's start or end, or anywhere; a byte
            // or two off the border as often as on it.
            const int where = static_cast<int>(rng() % 10);
            if (where < 3 && !borders.chunks.empty())
                pos = borders.chunks[static_cast<std::size_t>(
                    below(static_cast<qint64>(borders.chunks.size())))];
            else if (where < 5 && !borders.blocks.empty())
                pos = borders.blocks[static_cast<std::size_t>(
                    below(static_cast<qint64>(borders.blocks.size())))];
            else if (where < 6)
                pos = rng() % 2 ? probe::LineStartOf(edited.bytes(), below(size + 1))
                                : probe::LineEndOf(edited.bytes(), below(size + 1));
            else
                pos = below(size + 1);
            if (where < 6) pos += below(5) - 2;
            pos = std::clamp<qint64>(pos, 0, size);
            // What: put in, take out, or both; now and then a long stretch.
            const int what = static_cast<int>(rng() % 10);
            if (what >= 4) removed = rng() % 5 == 0 ? 1 + below(3000) : 1 + below(3);
            removed = std::min(removed, size - pos);
            // One stray byte put in as often as anything else: a byte that is not text, or the
            // lead byte of a character. Inside a long run of characters (where most of the text
            // is) it changes how the rest of the run reads.
            QByteArray bytes;
            if (what < 2) {
                const std::vector<QByteArray>& from = rng() % 2 ? page.stray : page.pieces;
                bytes =
                    from[static_cast<std::size_t>(below(static_cast<qint64>(from.size())))].left(1);
            } else if (what < 4 || what >= 7) {
                bytes = sample::Insertion(page, rng);
            }
            // Now and then one of a run's own bytes put into a run of one two-byte character:
            // read on from there, the rest of the run pairs its bytes the other way round.
            if (rng() % 6 == 0) {
                const QByteArray& text = edited.bytes();
                for (int tries = 0; tries < 64 && text.size() > 8; ++tries) {
                    const qint64 at = below(text.size() - 8);
                    if (static_cast<unsigned char>(text[at]) >= 0x80 && text[at] != text[at + 1] &&
                        text[at] == text[at + 2] && text[at + 1] == text[at + 3]) {
                        pos = at, removed = 0, bytes = text.mid(at, 1);
                        break;
                    }
                }
            }
            if (removed == 0 && bytes.isEmpty()) continue;
            edited.replace(pos, removed, bytes);
            Shift(spans, pos, removed, bytes.size());
        }
        ExpectSameAsSetAtOnce(edited, spans, reading);
        if (HasFailure()) return;  // one batch's differences are enough to go on
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, RandomEdits,
                         ::testing::Range<std::size_t>(0, sample::CodePages().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(sample::CodePages()[info.param].name);
                         });

}  // namespace
