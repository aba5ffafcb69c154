#include "platform/qt/EditBoxAccessible.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QByteArray>

#include <algorithm>
#include <climits>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "platform/qt/AccessibleReading.h"
#include "platform/qt/AccessibleTextPiece.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/TextCodec.h"

namespace platform {

namespace {

// Texts up to this size are shown whole; larger ones as the window around the caret, which an
// edit may grow up to this size before it moves.
constexpr qint64 kWholeText = 1 << 20;
constexpr qint64 kWindowRadius = 32 << 10;
// The window moves when the caret comes this near one of its ends.
constexpr qint64 kWindowMargin = 8 << 10;
// Bytes read in one piece while walking, with a checkpoint kept after each.
constexpr qint64 kPiece = 4 << 10;
// A character of any of our code pages is shorter than this.
constexpr qint64 kLongestChar = 8;

AccessibleListener g_listener = nullptr;

// Units read on either side of an offset to find the character, word, sentence or line there.
constexpr int kBoundarySlice = 4 << 10;

int ToInt(qint64 v) { return static_cast<int>(std::clamp<qint64>(v, 0, INT_MAX)); }


class Accessible : public QAccessibleWidget,
                   public QAccessibleTextInterface,
                   public QAccessibleEditableTextInterface {
public:
    explicit Accessible(EditBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    EditBox* box() const { return static_cast<EditBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly();
        s.readOnly = box()->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            const Window w = shownWindow();
            return read(w.from, w.to);
        }
        return QAccessibleWidget::text(t);
    }

    // --- Text interface ---

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !box()->hasSelectedBytes()) return;
        const auto [from, to] = selectedBytes();
        *start = ToInt(unitOf(from));
        *end = ToInt(unitOf(to));
    }
    int selectionCount() const override { return box()->hasSelectedBytes() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        box()->setSelection(box()->caretPosition(), box()->caretPosition());
    }
    void setSelection(int, int start, int end) override {
        box()->setSelection(pointAt(start).bytes, pointAt(end).bytes);
    }
    int cursorPosition() const override { return ToInt(unitOf(box()->caretPosition())); }
    void setCursorPosition(int position) override {
        const qint64 at = pointAt(position).bytes;
        box()->setSelection(at, at);
    }
    QString text(int start, int end) const override {
        const qint64 count = characterCount();
        const qint64 from = std::clamp<qint64>(start, 0, count);
        const qint64 to = std::clamp<qint64>(end < 0 ? count : end, from, count);
        if (from == to) return {};
        const ReadPoint first = pointAt(from);
        ReadPoint last = pointAt(to);
        if (last.units < to) last = stepOver(last);  // `to` falls inside a mark's label
        return read(first.bytes, last.bytes).mid(from - first.units, to - from);
    }
    int characterCount() const override { return ToInt(unitOf(shownWindow().to)); }
    QRect characterRect(int offset) const override {
        const QRect r = box()->characterRect(pointAt(offset).bytes);
        return r.translated(box()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = box()->mapFromGlobal(point);
        if (!box()->rect().contains(local)) return -1;
        const qint64 pos = box()->positionAtPoint(local);
        const Window w = shownWindow();
        if (pos < w.from || pos > w.to) return -1;
        return ToInt(unitOf(pos));
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        return aroundOffset(offset, type, start, end, &QAccessibleTextInterface::textAtOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        return aroundOffset(offset, type, start, end, &QAccessibleTextInterface::textBeforeOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        return aroundOffset(offset, type, start, end, &QAccessibleTextInterface::textAfterOffset);
    }
    void scrollToSubstring(int start, int) override { setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        // One run without attributes over the whole text.
        *start = 0;
        *end = std::max(characterCount(), offset);
        return {};
    }

    // --- Editable text interface: edits of the range alone, as one undo step ---

    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        if (box()->isReadOnly()) return;
        // Qt's bridge cuts the text it is given by a length in characters, as UTF-16 units: an
        // astral character can arrive as half a surrogate pair, which toUtf8 would write as "?".
        if (!text.isValidUtf16()) return QApplication::beep();
        const std::optional<QByteArray> bytes = box()->codec().fromUtf8(text.toUtf8());
        if (!bytes) return QApplication::beep();  // what the code page cannot hold, as typing
        // A large text is shown as a window, which the reader takes for all of it: replacing
        // everything it sees (how the bridge sets a text's contents) replaces the whole text,
        // or the bytes outside the window would stay beside the new ones.
        const Window shown = shownWindow();
        if (std::min(start, end) <= 0 && std::max(start, end) >= characterCount() &&
            (shown.from > 0 || shown.to < box()->textSize()))
            return box()->replaceRange(0, box()->textSize(), *bytes);
        const qint64 from = pointAt(std::min(start, end)).bytes;
        ReadPoint to = pointAt(std::max(start, end));
        // A range that ends inside a character (a mark's label, a surrogate pair) takes all of
        // it; an empty one inside a character is an insertion before it, which removes nothing.
        if (start != end && to.units < std::max(start, end)) to = stepOver(to);
        box()->replaceRange(from, to.bytes, *bytes);
    }

    // Asks Qt's rules about the slice of the reading around offset (the whole shown text for
    // paragraphs and for all of it); a line longer than the slice is the slice's part of it.
    using Around = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*,
                                                         int*) const;
    QString aroundOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end,
                         Around ask) const {
        if (offset == -2) offset = cursorPosition();  // Qt's way of asking about the caret
        const int count = characterCount();
        const bool local = type == QAccessible::CharBoundary ||
                           type == QAccessible::WordBoundary ||
                           type == QAccessible::SentenceBoundary ||
                           type == QAccessible::LineBoundary;
        const int from = local ? std::max(0, offset - kBoundarySlice) : 0;
        const int to = local ? std::min(count, std::max(offset, 0) + kBoundarySlice) : count;
        const AccessibleTextPiece slice(text(from, to));
        const QString found = (slice.*ask)(offset - from, type, start, end);
        if (*start >= 0) *start += from;
        if (*end >= 0) *end += from;
        return found;
    }

    // --- What the box tells ---

    struct Window {
        qint64 from = 0;
        qint64 to = 0;
    };

    Window shownWindow() const {
        // What was read of an earlier text (changed with nobody listening) no longer holds.
        if (m_revision != box()->textRevision()) forget();
        m_revision = box()->textRevision();
        const qint64 size = box()->textSize();
        const bool whole = size <= kWholeText;
        const bool valid = m_window && m_window->from <= m_window->to && m_window->to <= size &&
                           (whole ? m_window->from == 0 && m_window->to == size
                                  : m_window->to - m_window->from <= kWholeText);
        if (!valid) setWindow(around(box()->caretPosition()));
        return *m_window;
    }
    void setWindow(Window w) const {
        m_window = w;
        m_points.clear();
    }
    void forget() const { m_window.reset(), m_points.clear(); }
    Window around(qint64 pos) const {
        const qint64 size = box()->textSize();
        if (size <= kWholeText) return {0, size};
        const qint64 from = box()->pieceStart(std::max<qint64>(0, pos - kWindowRadius));
        const qint64 to = box()->pieceEnd(std::min(size, pos + kWindowRadius));
        return {from, std::max(from, to)};
    }
    bool wouldStay(qint64 pos, qint64 removed, qint64 inserted) const {
        const Window w = shownWindow();
        const qint64 size = box()->textSize() - removed + inserted;
        const qint64 shown = w.to - w.from - removed + inserted;
        const bool wasWhole = box()->textSize() <= kWholeText;
        return pos >= w.from && pos + removed <= w.to && wasWhole == (size <= kWholeText) &&
               shown <= kWholeText;
    }
    // After a change inside the window, which read anew from `start` up to `oldEnd` (bytes
    // before it): the window's end moves with the text; checkpoints inside what was read anew are
    // gone, those after it move with it, by bytes and by units.
    void changed(qint64 start, qint64 oldEnd, qint64 bytes, qint64 units) const {
        m_revision = box()->textRevision();
        if (!m_window) return;
        m_window->to += bytes;
        // The text after may read differently where what was read anew did not end at a
        // character (a lead byte put in before trail bytes pairs them anew far on).
        if (!startsCharacter(start, oldEnd + bytes)) oldEnd = std::numeric_limits<qint64>::max();
        std::erase_if(m_points, [&](const ReadPoint& p) { return p.bytes > start && p.bytes <= oldEnd; });
        for (ReadPoint& p : m_points)
            if (p.bytes > oldEnd) p.bytes += bytes, p.units += units;
    }

    // Whether pos is a character start, read from `from`, which is one.
    bool startsCharacter(qint64 from, qint64 pos) const {
        QByteArray scratch;
        const qint64 length = std::min(pos - from + kLongestChar, box()->textSize() - from);
        const char* p = box()->span(from, length, scratch);
        return WalkReading(p, p + (pos - from), p + length, box()->codec(),
                           std::numeric_limits<qint64>::max()).bytes == pos - from;
    }

    // The reading of bytes [from, to), which start at a character.
    QString read(qint64 from, qint64 to) const {
        if (to <= from) return {};
        QByteArray scratch;
        const char* p = box()->span(from, to - from, scratch);
        return ReadAloud(p, p + (to - from), box()->codec());
    }

    qint64 unitOf(qint64 pos) const {
        const Window w = shownWindow();
        return walk(std::clamp(pos, w.from, w.to), std::numeric_limits<qint64>::max()).units;
    }
    // The character start at or before `units` units into the window.
    ReadPoint pointAt(qint64 units) const {
        return walk(shownWindow().to, std::max<qint64>(units, 0));
    }
    // The point after the character that starts at `at`.
    ReadPoint stepOver(ReadPoint at) const {
        const Window w = shownWindow();
        if (at.bytes >= w.to) return at;
        QByteArray scratch;
        const qint64 length = std::min(kLongestChar, w.to - at.bytes);
        const char* p = box()->span(at.bytes, length, scratch);
        const ReadPoint step =
            WalkReading(p, p + 1, p + length, box()->codec(), std::numeric_limits<qint64>::max());
        return {at.bytes + step.bytes, at.units + step.units};
    }
    std::pair<qint64, qint64> selectedBytes() const {
        const qint64 a = box()->anchorPosition(), c = box()->caretPosition();
        return {std::min(a, c), std::max(a, c)};
    }

    // Walks from the nearest checkpoint to the last character start before `until` within
    // `units` units of the window's start; bytes are absolute, units from the window's start.
    ReadPoint walk(qint64 until, qint64 units) const {
        const Window w = shownWindow();
        ReadPoint at{w.from, 0};
        for (const ReadPoint& p : m_points) {
            if (p.bytes > until || p.units > units) break;
            at = p;
        }
        const TextCodec& codec = box()->codec();
        QByteArray scratch;
        while (at.bytes < until && at.units < units) {
            const qint64 piece = std::min(kPiece, until - at.bytes);
            const qint64 readable = std::min(piece + kLongestChar, w.to - at.bytes);
            const char* p = box()->span(at.bytes, readable, scratch);
            const ReadPoint step = WalkReading(p, p + piece, p + readable, codec, units - at.units);
            if (step.bytes == 0) break;
            at = {at.bytes + step.bytes, at.units + step.units};
            if (step.bytes >= piece) keep(at);
            else break;  // stopped by the units
        }
        return at;
    }
    void keep(ReadPoint p) const {
        const auto it = std::upper_bound(m_points.begin(), m_points.end(), p.bytes,
                                         [](qint64 b, const ReadPoint& q) { return b < q.bytes; });
        if (it != m_points.begin() && (it - 1)->bytes == p.bytes) return;
        m_points.insert(it, p);
    }

    mutable std::optional<Window> m_window;
    mutable std::vector<ReadPoint> m_points;  // character starts in the window, in order
    mutable quint64 m_revision = 0;           // of the text they were read from
    std::pair<int, int> m_lastSelection{-1, -1};
};

Accessible* Of(EditBox& box) {
    return dynamic_cast<Accessible*>(QAccessible::queryAccessibleInterface(&box));
}

void Send(QAccessibleEvent&& event) {
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
    else if (g_listener)
        g_listener(&event);
}

void Tell(EditBox& box, qint64 at, const QString& removed, const QString& inserted) {
    if (!removed.isEmpty()) Send(QAccessibleTextRemoveEvent(&box, ToInt(at), removed));
    if (!inserted.isEmpty()) Send(QAccessibleTextInsertEvent(&box, ToInt(at), inserted));
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("platform::EditBox") && object && object->isWidgetType())
        return new Accessible(static_cast<EditBox*>(object));
    return nullptr;
}

}  // namespace

// What the text read before the change: the characters around it (from a character start before
// it to the end of the chunk after it, since bytes put in may join those next to them into other
// characters), or the whole window when the change does not stay inside it.
struct AccessibleTextChange::Before {
    qint64 pos = 0;
    qint64 removed = 0;
    qint64 inserted = 0;
    bool local = false;
    qint64 from = 0;     // bytes
    qint64 units = 0;    // of `from` in the window
    qint64 tail = 0;     // unchanged bytes read after the change
    QString text;
};

namespace {

std::unique_ptr<AccessibleTextChange::Before> Capture(EditBox& box, qint64 pos, qint64 removed,
                                                      qint64 inserted) {
    using Before = AccessibleTextChange::Before;
    Accessible* a = Of(box);
    if (!a) return nullptr;
    auto before = std::make_unique<Before>();
    pos = std::clamp<qint64>(pos, 0, box.textSize());
    removed = std::clamp<qint64>(removed, 0, box.textSize() - pos);
    before->pos = pos, before->removed = removed, before->inserted = std::max<qint64>(inserted, 0);
    const Accessible::Window w = a->shownWindow();
    before->local = a->wouldStay(pos, removed, inserted);
    if (before->local) {
        const qint64 chunk = box.pieceStart(pos);
        const qint64 from = chunk < pos ? chunk : pos == 0 ? 0 : box.pieceStart(pos - 1);
        before->from = std::max(from, w.from);
        const qint64 to = std::min(w.to, box.pieceEnd(pos + removed));
        before->tail = std::max<qint64>(0, to - (pos + removed));
        before->units = a->unitOf(before->from);
        before->text = a->read(before->from, pos + removed + before->tail);
    } else {
        before->text = a->read(w.from, w.to);
    }
    return before;
}

void TellChange(EditBox& box, Accessible* a, const AccessibleTextChange::Before& before) {
    if (!before.local) {
        a->forget();
        Tell(box, 0, before.text, {});
        a->setWindow(a->around(box.caretPosition()));
        const Accessible::Window w = a->shownWindow();
        Tell(box, 0, {}, a->read(w.from, w.to));
        return;
    }
    const QString& old = before.text;
    const QString now = a->read(before.from, before.pos + before.inserted + before.tail);
    a->changed(before.from, before.pos + before.removed + before.tail,
               before.inserted - before.removed, now.size() - old.size());
    // Only what differs, never half of a surrogate pair.
    qsizetype head = 0;
    const qsizetype shorter = std::min(old.size(), now.size());
    while (head < shorter && old[head] == now[head]) ++head;
    if (head > 0 && old[head - 1].isHighSurrogate()) --head;
    qsizetype tail = 0;
    while (tail < shorter - head && old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    if (tail > 0 && old[old.size() - tail].isLowSurrogate()) --tail;
    Tell(box, before.units + head, old.mid(head, old.size() - head - tail),
         now.mid(head, now.size() - head - tail));
}

void TellCaret(EditBox& box, Accessible* a) {
    const qint64 caret = box.caretPosition();
    const Accessible::Window w = a->shownWindow();
    const bool nearStart = w.from > 0 && caret < w.from + kWindowMargin;
    const bool nearEnd = w.to < box.textSize() && caret > w.to - kWindowMargin;
    if (nearStart || nearEnd) {
        const QString old = a->read(w.from, w.to);
        a->setWindow(a->around(caret));
        const Accessible::Window moved = a->shownWindow();
        Tell(box, 0, old, a->read(moved.from, moved.to));
        a->m_lastSelection = {-1, -1};
    }
    const int units = ToInt(a->unitOf(caret));
    Send(QAccessibleTextCursorEvent(&box, units));
    std::pair<int, int> selection{units, units};
    if (box.hasSelectedBytes()) {
        const auto [from, to] = a->selectedBytes();
        selection = {ToInt(a->unitOf(from)), ToInt(a->unitOf(to))};
    }
    const bool had = a->m_lastSelection.first != a->m_lastSelection.second;
    if (selection != a->m_lastSelection && (had || selection.first != selection.second))
        Send(QAccessibleTextSelectionEvent(&box, selection.first, selection.second));
    a->m_lastSelection = selection;
}

}  // namespace

// Telling a screen reader must never make an edit fail: out of memory, it is told nothing and
// reads the text afresh when it next asks.
AccessibleTextChange::AccessibleTextChange(EditBox& box, qint64 pos, qint64 removed,
                                           qint64 inserted)
    : m_box(box) {
    if (!ScreenReaderListens()) return;
    try {
        m_before = Capture(box, pos, removed, inserted);
    } catch (const std::bad_alloc&) {
        if (Accessible* a = Of(box)) a->forget();
    }
}

AccessibleTextChange::~AccessibleTextChange() {
    if (!m_before) return;
    if (Accessible* a = Of(m_box)) a->forget();
}

void AccessibleTextChange::done() {
    const std::unique_ptr<Before> before = std::move(m_before);
    if (!before) return;
    Accessible* a = Of(m_box);
    if (!a) return;
    try {
        TellChange(m_box, a, *before);
    } catch (const std::bad_alloc&) {
        a->forget();
    }
}

void AnnounceCaret(EditBox& box) {
    if (!ScreenReaderListens()) return;
    Accessible* a = Of(box);
    if (!a) return;
    try {
        TellCaret(box, a);
    } catch (const std::bad_alloc&) {
        a->forget();
    }
}

bool ScreenReaderListens() { return g_listener || QAccessible::isActive(); }

void ListenWithoutBridge(AccessibleListener listener) { g_listener = listener; }

void InstallEditBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
