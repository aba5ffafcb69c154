#include "platform/qt/EditModel.h"

#include <cstring>
#include <vector>

#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

namespace platform {

namespace {

// Bytes the undo history may hold beyond the size of the text itself: enough for any typing, and
// for the text a conversion replaced, but never a pile of earlier large texts.
constexpr qint64 kUndoBytes = 64 << 20;

bool White(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int Units(char32_t ch) { return ch != TextCodec::kNotText && ch >= 0x10000 ? 2 : 1; }

EditModel::FaultHook g_faultHook = nullptr;

}  // namespace

void EditModel::setFaultHook(FaultHook hook) { g_faultHook = hook; }

void EditModel::mayFail() {
    if (g_faultHook) g_faultHook();
}

EditModel::EditModel(const TextCodec* codec, const BoxMetrics* metrics)
    : m_codec(codec),
      m_metrics(metrics),
      m_doc(std::make_unique<TextDocument>(codec, metrics)),
      m_undoBudget(kUndoBytes) {}

EditModel::~EditModel() = default;

qint64 EditModel::size() const { return m_doc->size(); }

QByteArray EditModel::bytes() const { return m_doc->buffer().all(); }

QByteArray EditModel::bytesIn(qint64 from, qint64 to) const {
    from = std::clamp<qint64>(from, 0, size());
    to = std::clamp<qint64>(to, from, size());
    return m_doc->buffer().mid(from, to - from);
}

bool EditModel::holds(QByteArrayView bytes) const { return m_doc->holds(bytes); }

void EditModel::relayout(const TextCodec* codec, const BoxMetrics* metrics) {
    m_codec = codec;
    m_metrics = metrics;
    m_doc->relayout(codec, metrics);
    // Documents in the history are cut again only if they come back.
    ++m_layout;
}

bool EditModel::setExactWidth(const ChunkIndex::Place& place, float width) const {
    return m_doc->setExactWidth(place, width);
}

void EditModel::setSelection(qint64 anchor, qint64 caret) {
    m_anchor = std::clamp<qint64>(anchor, 0, size());
    m_caret = std::clamp<qint64>(caret, 0, size());
}

void EditModel::moveCaret(qint64 pos, bool extend) {
    m_caret = std::clamp<qint64>(pos, 0, size());
    if (!extend) m_anchor = m_caret;
    m_history.endTyping();
}

std::optional<EditModel::Change> EditModel::replace(qint64 pos, qint64 removed,
                                                    const QByteArray& bytes, bool typing) {
    pos = std::clamp<qint64>(pos, 0, size());
    removed = std::clamp<qint64>(removed, 0, size() - pos);
    if (removed == 0 && bytes.isEmpty()) return std::nullopt;
    if (removed > 0 && removed == size()) return replaceWhole(bytes, /*toStart=*/false);
    UndoStep* last = m_history.lastUndo();
    // Typing joins the step before it, except that a word after white space starts a new one.
    const bool joins = typing && removed == 0 && last && last->typing &&
                       last->pos + last->length == pos && m_caret == pos && m_anchor == pos &&
                       pos > 0 && !(White(m_doc->buffer().at(pos - 1)) && !White(bytes.front()));
    // Everything that can fail comes before the change, and nothing after it can. The change
    // itself either happens or throws having changed nothing (the document cuts the new chunks
    // before it puts them in).
    UndoStep step;
    if (!joins) {
        step.pos = pos;
        step.length = bytes.size();
        step.other = bytesIn(pos, pos + removed);
        step.caret = m_caret;
        step.anchor = m_anchor;
        step.typing = typing;
    }
    mayFail();
    m_history.reserve();
    mayFail();
    const TextDocument::Change change =
        m_doc->replace(pos, removed, bytes.constData(), bytes.size());
    if (joins) {
        last->length += bytes.size();
    } else {
        m_history.record(std::move(step));
        trim();
    }
    m_caret = m_anchor = pos + bytes.size();
    return Change{change.start, change.oldEnd, change.newEnd};
}

std::optional<EditModel::Change> EditModel::replaceSelection(const QByteArray& bytes, bool typing) {
    const qint64 from = selectionStart(), to = selectionEnd();
    return replace(from, to - from, bytes, typing && from == to);
}

EditModel::Change EditModel::replaceWhole(const QByteArray& text, bool toStart) {
    // The new text gets a document of its own, so that the old one, bytes and index, can be
    // the undo step as it stands; the emptied box keeps no buffer of the old size.
    auto fresh = std::make_unique<TextDocument>(m_codec, m_metrics);
    if (!text.isEmpty()) fresh->setBytes(text);
    return replaceWhole(std::move(fresh), toStart);
}

EditModel::Change EditModel::replaceWhole(std::unique_ptr<TextDocument> fresh, bool toStart) {
    UndoStep step;
    step.length = fresh->size();
    step.caret = m_caret;
    step.anchor = m_anchor;
    step.whole = true;
    step.toStart = toStart;
    mayFail();
    m_history.reserve();
    mayFail();
    step.document = std::exchange(m_doc, std::move(fresh));
    step.layout = m_layout;
    m_history.record(std::move(step));
    trim();
    m_caret = m_anchor = toStart ? 0 : size();
    return Change{0, 0, 0, true};
}

std::optional<EditModel::Change> EditModel::setBytes(const QByteArray& text) {
    if (holds(text)) return std::nullopt;
    return replaceWhole(text, /*toStart=*/true);
}

EditModel::Change EditModel::replaceAllFrom(QByteArrayView text) {
    auto fresh = std::make_unique<TextDocument>(m_codec, m_metrics);
    if (!text.isEmpty()) fresh->setBytes(text);
    return replaceWhole(std::move(fresh), /*toStart=*/true);
}

std::optional<EditModel::Change> EditModel::move(qint64 from, qint64 to, qint64 at) {
    from = std::clamp<qint64>(from, 0, size());
    to = std::clamp<qint64>(to, from, size());
    at = std::clamp<qint64>(at, 0, size());
    if (from == to || (at >= from && at <= to)) return std::nullopt;
    // One replacement of the bytes from the first place to the second, in their new order: one
    // step, which either happens whole or not at all.
    const qint64 low = std::min(from, at), high = std::max(to, at);
    const QByteArray moved = bytesIn(from, to);
    const QByteArray span = at < from ? moved + bytesIn(at, from) : bytesIn(to, at) + moved;
    const std::optional<Change> change = replace(low, high - low, span);
    const qint64 start = at < from ? at : at - moved.size();
    m_anchor = start;
    m_caret = start + moved.size();
    return change;
}

EditModel::Change EditModel::apply(UndoStep& step, UndoStep& opposite) {
    opposite.pos = step.pos;
    opposite.caret = m_caret;
    opposite.anchor = m_anchor;
    opposite.whole = step.whole;
    opposite.toStart = step.toStart;
    mayFail();
    Change change;
    if (step.whole) {
        if (step.layout != m_layout) {
            // Cut with a code page or font the box no longer has.
            step.document->relayout(m_codec, m_metrics);
            step.layout = m_layout;
        }
        mayFail();
        opposite.length = step.document->size();
        opposite.layout = m_layout;
        opposite.document = std::exchange(m_doc, std::move(step.document));
        change.whole = true;
    } else {
        opposite.length = step.other.size();
        opposite.other = bytesIn(step.pos, step.pos + step.length);
        mayFail();
        const TextDocument::Change c =
            m_doc->replace(step.pos, step.length, step.other.constData(), step.other.size());
        change = {c.start, c.oldEnd, c.newEnd};
    }
    m_caret = std::min(step.caret, size());
    m_anchor = std::min(step.anchor, size());
    return change;
}

std::optional<EditModel::Change> EditModel::undo() {
    if (!m_history.canUndo()) return std::nullopt;
    // Room for the opposite step first: making it may move the step that apply() reads.
    m_history.reserve();
    UndoStep redo;
    const Change change = apply(m_history.nextUndo(), redo);
    // Redo puts the caret after the bytes it puts back, or at the start of a text set whole.
    redo.caret = redo.anchor =
        redo.toStart ? 0 : redo.pos + (redo.whole ? redo.document->size() : redo.other.size());
    m_history.undone(std::move(redo));
    return change;
}

EditModel::Pending EditModel::pendingUndo() const {
    if (!m_history.canUndo()) return {};
    const UndoStep& step = m_history.nextUndo();
    if (step.whole) return {0, size(), step.held() - static_cast<qint64>(sizeof(UndoStep))};
    return {step.pos, step.length, step.other.size()};
}

EditModel::Pending EditModel::pendingRedo() const {
    if (!m_history.canRedo()) return {};
    const UndoStep& step = m_history.nextRedo();
    if (step.whole) return {0, size(), step.held() - static_cast<qint64>(sizeof(UndoStep))};
    return {step.pos, step.length, step.other.size()};
}

std::optional<EditModel::Change> EditModel::redo() {
    if (!m_history.canRedo()) return std::nullopt;
    m_history.reserve();
    UndoStep undo;
    const Change change = apply(m_history.nextRedo(), undo);
    m_history.redone(std::move(undo));
    trim();
    return change;
}

void EditModel::trim() noexcept { m_history.trim(size(), m_undoBudget); }

std::pair<qint64, qint64> EditModel::textWindow(qint64 radius) const {
    const ChunkIndex& index = m_doc->index();
    const qint64 line = m_doc->lineOf(m_caret);
    const qint64 lineStart = m_doc->lineStart(line), lineEnd = m_doc->lineEnd(line);
    // Whole chunks, so that the text starts at a character.
    const qint64 start = index.byPosition(std::max(lineStart, m_caret - radius)).start;
    ChunkIndex::Place last = index.byPosition(std::min(lineEnd, m_caret + radius));
    const qint64 end = std::min(lineEnd, last.start + index.chunk(last).bytes);
    return {std::max(start, lineStart), std::max(end, std::max(start, lineStart))};
}

EditModel::Surrounding EditModel::surrounding(qint64 radius) const {
    const auto [start, end] = textWindow(radius);
    Surrounding out;
    out.start = start;
    QByteArray scratch;
    const char* p = m_doc->buffer().span(out.start, end - out.start, scratch);
    const char* stop = p + (end - out.start);
    const qint64 anchor = std::clamp(m_anchor, out.start, end);
    for (const char* q = p;;) {
        const qint64 at = out.start + (q - p);
        if (at == m_caret) out.caret = static_cast<int>(out.text.size());
        if (at == anchor) out.anchor = static_cast<int>(out.text.size());
        if (q >= stop) break;
        const TextCodec::Char c = m_codec->next(q, stop);
        if (c.ch == TextCodec::kNotText)
            out.text.append(QChar(0xFFFD));
        else if (c.ch < 0x10000)
            out.text.append(QChar(static_cast<char16_t>(c.ch)));
        else
            out.text.append(QChar(QChar::highSurrogate(c.ch))),
                out.text.append(QChar(QChar::lowSurrogate(c.ch)));
        q += c.length;
    }
    return out;
}

qint64 EditModel::positionAfterUnits(qint64 from, qint64 units) const {
    from = std::clamp<qint64>(from, 0, size());
    const ChunkIndex& buffer = m_doc->buffer();
    // A piece at a time, so that a long count reads no more than it passes; each piece reaches
    // a little past its end, so that a character starting in it is read whole.
    constexpr qint64 kPiece = 4096, kLongestChar = 8;
    qint64 pos = from;
    while (units > 0 && pos < size()) {
        const qint64 length = std::min(kPiece + kLongestChar, size() - pos);
        QByteArray scratch;
        const char* p = buffer.span(pos, length, scratch);
        const char* end = p + length;
        const char* limit = pos + length == size() ? end : p + kPiece;
        const char* q = p;
        while (units > 0 && q < limit) {
            const TextCodec::Char c = m_codec->next(q, end);
            const int n = Units(c.ch);
            if (n > units) return pos + (q - p);  // the unit is inside this character
            units -= n;
            q += c.length;
        }
        pos += q - p;
    }
    return pos;
}

std::pair<qint64, qint64> EditModel::rangeFromCaret(qint64 start, qint64 length,
                                                    qint64 radius) const {
    const auto [first, last] = textWindow(radius);
    QByteArray scratch;
    const char* p = m_doc->buffer().span(first, last - first, scratch);
    const char* stop = p + (last - first);
    // Where each character of the piece starts, in bytes and in units.
    struct Boundary {
        qint64 unit;
        qint64 byte;
    };
    std::vector<Boundary> starts;
    qint64 unit = 0, caretUnit = -1;
    for (const char* q = p;;) {
        const qint64 at = first + (q - p);
        if (caretUnit < 0 && at >= m_caret) caretUnit = unit;
        starts.push_back({unit, at});
        if (q >= stop) break;
        const TextCodec::Char c = m_codec->next(q, stop);
        unit += Units(c.ch);
        q += c.length;
    }
    if (caretUnit < 0) caretUnit = unit;
    const qint64 from = std::clamp<qint64>(caretUnit + start, 0, unit);
    const qint64 to = std::clamp<qint64>(from + std::max<qint64>(length, 0), from, unit);
    // The character a unit falls in: the last that starts at or before it.
    auto at = [&](qint64 u, bool roundUp) {
        auto it = std::upper_bound(starts.begin(), starts.end(), u,
                                   [](qint64 v, const Boundary& b) { return v < b.unit; });
        --it;
        if (roundUp && it->unit < u) ++it;
        return it->byte;
    };
    return {at(from, false), at(to, true)};
}

}  // namespace platform
