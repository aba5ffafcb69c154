#include "platform/qt/EditModel.h"

#include <cstring>

#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

namespace platform {

namespace {

// Bytes the undo history may hold beyond the size of the text itself: enough for any typing, and
// for the text a conversion replaced, but never a pile of earlier large texts.
constexpr qint64 kUndoBytes = 64 << 20;

bool White(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

EditModel::EditModel(const TextCodec* codec, const BoxMetrics* metrics)
    : m_codec(codec), m_metrics(metrics), m_doc(std::make_unique<TextDocument>(codec, metrics)) {}

EditModel::~EditModel() = default;

qint64 EditModel::size() const { return m_doc->size(); }

QByteArray EditModel::bytes() const { return m_doc->buffer().all(); }

QByteArray EditModel::bytesIn(qint64 from, qint64 to) const {
    from = std::clamp<qint64>(from, 0, size());
    to = std::clamp<qint64>(to, from, size());
    return m_doc->buffer().mid(from, to - from);
}

bool EditModel::holds(QByteArrayView bytes) const {
    const GapBuffer& buffer = m_doc->buffer();
    if (bytes.size() != buffer.size()) return false;
    if (bytes.isEmpty()) return true;  // a view of nothing may have no data pointer for memcmp
    const QByteArray held = buffer.all();
    return std::memcmp(held.constData(), bytes.constData(),
                       static_cast<std::size_t>(bytes.size())) == 0;
}

void EditModel::relayout(const TextCodec* codec, const BoxMetrics* metrics) {
    m_codec = codec;
    m_metrics = metrics;
    m_doc->relayout(codec, metrics);
}

void EditModel::setExactWidth(const ChunkIndex::Place& place, float width) const {
    m_doc->setExactWidth(place, width);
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
    UndoStep* last = m_history.lastUndo();
    // Typing joins the step before it, except that a word after white space starts a new one.
    const bool joins = typing && removed == 0 && last && last->typing &&
                       last->pos + last->length == pos && m_caret == pos && m_anchor == pos &&
                       pos > 0 && !(White(m_doc->buffer().at(pos - 1)) && !White(bytes.front()));
    // Everything that can fail comes before the change, everything after it cannot.
    UndoStep step;
    if (!joins) step = {pos, bytes.size(), bytesIn(pos, pos + removed), m_caret, m_anchor, typing};
    m_history.reserve();
    const TextDocument::Change change =
        m_doc->replace(pos, removed, bytes.constData(), bytes.size());
    if (joins) {
        last->length += bytes.size();
    } else {
        m_history.record(std::move(step));
        if (removed > (1 << 20)) trim();
    }
    m_caret = m_anchor = pos + bytes.size();
    return Change{change.start, change.oldEnd, change.newEnd};
}

std::optional<EditModel::Change> EditModel::replaceSelection(const QByteArray& bytes,
                                                             bool typing) {
    const qint64 from = selectionStart(), to = selectionEnd();
    return replace(from, to - from, bytes, typing && from == to);
}

std::optional<EditModel::Change> EditModel::setBytes(const QByteArray& text) {
    if (holds(text)) return std::nullopt;
    UndoStep step{0, text.size(), bytes(), m_caret, m_anchor, false, true};
    m_history.reserve();
    m_doc->setBytes(text);
    m_history.record(std::move(step));
    trim();
    m_caret = m_anchor = 0;
    return Change{0, 0, 0, true};
}

EditModel::Change EditModel::apply(const UndoStep& step, UndoStep& opposite) {
    opposite = {step.pos, step.other.size(), {}, m_caret, m_anchor, false, step.whole};
    m_history.reserve();
    Change change;
    if (step.whole) {
        opposite.other = bytes();
        m_doc->setBytes(step.other);
        change.whole = true;
    } else {
        opposite.other = bytesIn(step.pos, step.pos + step.length);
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
    UndoStep redo;
    const Change change = apply(m_history.nextUndo(), redo);
    // Redo puts the caret after the bytes it puts back, or at the start of a whole text.
    redo.caret = redo.anchor = redo.whole ? 0 : redo.pos + redo.other.size();
    m_history.undone(std::move(redo));
    return change;
}

EditModel::Pending EditModel::pendingUndo() const {
    if (!m_history.canUndo()) return {};
    const UndoStep& step = m_history.nextUndo();
    if (step.whole) return {0, size(), step.other.size()};
    return {step.pos, step.length, step.other.size()};
}

EditModel::Pending EditModel::pendingRedo() const {
    if (!m_history.canRedo()) return {};
    const UndoStep& step = m_history.nextRedo();
    if (step.whole) return {0, size(), step.other.size()};
    return {step.pos, step.length, step.other.size()};
}

std::optional<EditModel::Change> EditModel::redo() {
    if (!m_history.canRedo()) return std::nullopt;
    UndoStep undo;
    const Change change = apply(m_history.nextRedo(), undo);
    m_history.redone(std::move(undo));
    return change;
}

void EditModel::trim() noexcept { m_history.trim(size(), kUndoBytes); }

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

}  // namespace platform
