// EditBox: the box made and set up, its bytes read and set, and every change of them made
// through the model, which the box's other files call to edit.

#include "platform/qt/EditBox.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

#include "platform/qt/BoxFrame.h"
#include "platform/qt/BoxMetrics.h"
#include "platform/qt/BusyPointer.h"
#include "platform/qt/ChunkLayout.h"
#include "platform/qt/EditBoxAccessible.h"
#include "platform/qt/EditModel.h"
#include "platform/qt/InputTime.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

namespace platform {

// Drives the text box by one path for edits: the offered selection is kept and an
// AccessibleTextChange is built while the old text still stands, then the model makes the change,
// and changed() brings layouts, scroll bars, caret and screen readers up to date. setWhole follows
// the same order but drops the cached layouts outright, and setCodec reads the same bytes anew
// without touching them. The model gets the codec and the metrics as plain pointers, so both are
// made before it and must be handed over again whenever one is replaced.
EditBox::EditBox(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_codec(&Utf8Codec()),
      m_metrics(std::make_unique<BoxMetrics>(font())),
      m_model(std::make_unique<EditModel>(m_codec, m_metrics.get())) {
    InstallBoxFrame(*this);
    InstallEditBoxAccessibility();
    TrackInputTime();
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The bar counts in steps of m_scrollUnit: a value of 10 with a unit of 2 gives an m_scrollX
    // of 20. While m_settingScroll is set, a change of the bar leaves m_scrollX as it is.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_settingScroll) return;
        m_scrollX = value * m_scrollUnit;
        viewport()->update();
    });
    updateScrollBars();
}

// Defined here because the header only forward-declares BoxMetrics and ChunkLayout, and unique_ptr
// needs the complete types to delete them.
EditBox::~EditBox() = default;

// --- Bytes --------------------------------------------------------------------------------------

QByteArray EditBox::bytes() const { return m_model->bytes(); }

bool EditBox::holds(QByteArrayView bytes) const { return m_model->holds(bytes); }

qsizetype EditBox::caretPosition() const { return static_cast<qsizetype>(m_model->caret()); }
qsizetype EditBox::anchorPosition() const { return static_cast<qsizetype>(m_model->anchor()); }
bool EditBox::hasSelectedBytes() const { return m_model->hasSelection(); }
bool EditBox::isUndoAvailable() const { return m_model->canUndo(); }
bool EditBox::isRedoAvailable() const { return m_model->canRedo(); }
const TextDocument& EditBox::doc() const { return m_model->document(); }

qint64 EditBox::byteCount() const { return m_model->size(); }

qint64 EditBox::copyBytes(qint64 pos, qint64 length, char* into) const {
    return m_model->document().buffer().copyTo(pos, length, into);
}

// The model takes an end rather than a length; a negative length counts as 0, so the range never
// runs backwards.
QByteArray EditBox::bytesIn(qint64 pos, qint64 length) const {
    return m_model->bytesIn(pos, pos + std::max<qint64>(length, 0));
}

void EditBox::setBytes(const QByteArray& bytes) {
    setWhole(bytes, [&] { m_model->replaceAll(bytes); });
}

void EditBox::setBytesFrom(QByteArrayView bytes) {
    setWhole(bytes, [&] { m_model->replaceAllFrom(bytes); });
}

void EditBox::setWhole(QByteArrayView bytes, const std::function<void()>& set) {
    if (holds(bytes)) return;
    BusyPointer::Scope busy;
    // A composition in progress is dropped, not committed: the text around it is about to go.
    m_preedit.clear();
    keepOfferedSelection();
    AccessibleTextChange told(*this, 0, m_model->size(), bytes.size());
    set();
    m_layouts.clear();
    m_desiredX = -1;
    m_scrollX = 0;
    // The layouts are already cleared, so an empty range skips the shifting of them and leaves the
    // rest: the new revision, the bars, the blink and the repaint.
    textChanged(0, 0, 0);
    told.done();
    notifyAccessibility();
    verticalScrollBar()->setValue(0);
    ensureCaretVisible();
}

QByteArray EditBox::selectedBytes() const { return m_model->selectedBytes(); }

void EditBox::setBoxFont(const QFont& font) {
    // Measured first, so that the font change the widget then sees finds nothing left to do.
    m_metrics = std::make_unique<BoxMetrics>(font);
    setFont(font);
    // Replacing m_metrics destroyed the object the model was given before, so the model needs the
    // new pointer before anything is measured through it.
    m_model->relayout(m_codec, m_metrics.get());
    m_layouts.clear();
    m_preeditLayout.reset();
    updateScrollBars();
    viewport()->update();
}

QFont EditBox::boxFont() const { return m_metrics->font(); }

// Only the address of codec is kept, so it must outlive its use by the box.
void EditBox::setCodec(const TextCodec& codec) {
    // The same bytes read differently: to a screen reader, the whole text changes.
    AccessibleTextChange told(*this, 0, m_model->size(), m_model->size());
    BusyPointer::Scope busy;
    m_codec = &codec;
    m_model->relayout(m_codec, m_metrics.get());
    m_layouts.clear();
    m_preeditLayout.reset();
    // The caret stays on a boundary of the new code page's clusters.
    const qint64 caret = m_model->caret(), anchor = m_model->anchor();
    // Steps forward one cluster and back again, which finds the start of the cluster holding pos.
    // With a cluster over bytes 4 to 7, position 5 goes to 7 and back to 4, and position 4 stays
    // at 4. If the step back still lands after pos, the boundary before pos is taken instead.
    auto snap = [this](qint64 pos) {
        const qint64 next = nextCluster(pos);
        // Only the text's end has no cluster after it, and it is a boundary in every reading.
        if (next == pos) return pos;
        const qint64 before = previousCluster(next);
        return before <= pos ? before : previousCluster(pos);
    };
    const qint64 snapped = snap(caret);
    // Without a selection the anchor takes the caret's result, so the selection stays empty.
    m_model->setSelection(anchor == caret ? snapped : snap(anchor), snapped);
    // textChanged is not called here, so the revision is raised by hand.
    ++m_revision;
    told.done();
    notifyAccessibility();
    updateScrollBars();
    ensureCaretVisible();
    viewport()->update();
}

// Read-only stops insertText, undo, redo and replaceRange, and input methods. setBytes,
// setBytesFrom, replaceBytes and replaceSelection do not look at it, so the program can still set
// the text and other callers must check for themselves.
void EditBox::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
}

void EditBox::setSelection(qsizetype anchor, qsizetype caret) {
    commitPreedit();
    m_model->setSelection(anchor, caret);
    m_desiredX = -1;
    ensureCaretVisible();
    offerPrimarySelection();
    notifyAccessibility();
    viewport()->update();
}

void EditBox::selectAll() {
    m_model->setSelection(0, m_model->size());
    ensureCaretVisible();
    offerPrimarySelection();
    notifyAccessibility();
    viewport()->update();
}

// --- Editing ------------------------------------------------------------------------------------

void EditBox::replaceBytes(qint64 pos, qint64 removed, const QByteArray& bytes, bool typing) {
    if (removed == 0 && bytes.isEmpty()) return;
    keepOfferedSelection();
    AccessibleTextChange told(*this, pos, removed, bytes.size());
    // When the model gives no change back, nothing is redrawn and told.done() is not called.
    if (const std::optional<EditModel::Change> change =
            m_model->replace(pos, removed, bytes, typing))
        changed(*change, told);
}

// With nothing selected this inserts at the caret; with empty bytes it deletes the selection.
void EditBox::replaceSelection(const QByteArray& bytes, bool typing) {
    keepOfferedSelection();
    const qint64 from = m_model->selectionStart(), to = m_model->selectionEnd();
    AccessibleTextChange told(*this, from, to - from, bytes.size());
    if (const std::optional<EditModel::Change> change = m_model->replaceSelection(bytes, typing))
        changed(*change, told);
}

void EditBox::insertText(const QByteArray& utf8, bool typing) {
    if (m_readOnly) return;
    const std::optional<QByteArray> bytes = m_codec->fromUtf8(utf8);
    // Text that converts to nothing is refused like text that cannot be converted, and the
    // selection is left as it was.
    if (!bytes || bytes->isEmpty()) {
        QApplication::beep();
        return;
    }
    replaceSelection(*bytes, typing);
}

// told.done() comes after textChanged, so that a screen reader asking at once meets the new
// revision and no stale layouts.
void EditBox::changed(const EditModel::Change& change, AccessibleTextChange& told) {
    if (change.whole) m_layouts.clear();
    textChanged(change.start, change.oldEnd, change.newEnd);
    told.done();
    notifyAccessibility();
    m_desiredX = -1;
    ensureCaretVisible();
}

void EditBox::undo() {
    if (m_readOnly || !m_model->canUndo()) return;
    keepOfferedSelection();
    // The step's position and sizes are asked for before it is undone, because told must be built
    // while the old text is there.
    const EditModel::Pending next = m_model->pendingUndo();
    AccessibleTextChange told(*this, next.pos, next.removed, next.inserted);
    if (const std::optional<EditModel::Change> change = m_model->undo()) changed(*change, told);
}

void EditBox::redo() {
    if (m_readOnly || !m_model->canRedo()) return;
    keepOfferedSelection();
    const EditModel::Pending next = m_model->pendingRedo();
    AccessibleTextChange told(*this, next.pos, next.removed, next.inserted);
    if (const std::optional<EditModel::Change> change = m_model->redo()) changed(*change, told);
}

// Layouts are keyed by chunk start. For start 10, oldEnd 14 and newEnd 20, the layout at 8 stays,
// the one at 12 is dropped and the one at 30 moves to 36. A layout before start is kept
// unexamined, so its chunk must not reach into the change.
void EditBox::textChanged(qint64 start, qint64 oldEnd, qint64 newEnd) {
    ++m_revision;
    if (oldEnd > start || newEnd > start) {
        // Layouts after the change moved with it; those inside it are gone.
        const qint64 delta = newEnd - oldEnd;
        std::unordered_map<qint64, std::unique_ptr<ChunkLayout>> kept;
        for (auto& [at, layout] : m_layouts) {
            if (at < start)
                kept.emplace(at, std::move(layout));
            else if (at >= oldEnd)
                kept.emplace(at + delta, std::move(layout));
        }
        m_layouts = std::move(kept);
    }
    m_preeditLayout.reset();
    updateScrollBars();
    restartBlink();
    viewport()->update();
}

// Unless keepX is set, the remembered x is forgotten (-1). Only an extending move offers the
// primary selection.
void EditBox::moveCaret(qint64 pos, Move move, bool keepX) {
    if (!keepX) m_desiredX = -1;
    commitPreedit();
    m_model->moveCaret(pos, move == Move::Extend);
    ensureCaretVisible();
    restartBlink();
    if (move == Move::Extend) offerPrimarySelection();
    notifyAccessibility();
    viewport()->update();
}

// --- Accessibility ------------------------------------------------------------------------------

std::pair<qint64, qint64> EditBox::textWindow(qint64 radius) const {
    return m_model->textWindow(radius);
}

qint64 EditBox::textSize() const { return m_model->size(); }

// Out-of-range requests shrink to the text: with 100 bytes, 20 from position 95 become 5. The
// pointer may lead into the buffer or into scratch, so use it before either changes.
const char* EditBox::span(qint64 pos, qint64 length, QByteArray& scratch) const {
    const qint64 size = m_model->size();
    pos = std::clamp<qint64>(pos, 0, size);
    return doc().buffer().span(pos, std::clamp<qint64>(length, 0, size - pos), scratch);
}

qint64 EditBox::pieceStart(qint64 pos) const {
    return doc().index().byPosition(std::clamp<qint64>(pos, 0, m_model->size())).start;
}

qint64 EditBox::pieceEnd(qint64 pos) const {
    const qint64 size = m_model->size();
    if (pos >= size) return size;
    const ChunkIndex::Place place = doc().index().byPosition(std::max<qint64>(pos, 0));
    return std::min(size, place.start + doc().index().chunk(place).bytes);
}

void EditBox::replaceRange(qint64 from, qint64 to, const QByteArray& bytes) {
    if (m_readOnly) return;
    const qint64 size = m_model->size();
    from = std::clamp<qint64>(from, 0, size);
    // A range whose end lies before its start becomes an insertion at from.
    to = std::clamp<qint64>(to, from, size);
    if (from == to && bytes.isEmpty()) return;
    const qint64 added = bytes.size() - (to - from);
    // Putting 6 bytes in place of 10 to 14 gives an added of 2: position 10 stays, 12 and 14 go to
    // 16, and 20 goes to 22.
    auto moved = [&](qint64 p) {
        return p <= from ? p : p >= to ? p + added : from + bytes.size();
    };
    // Worked out before the edit, which moves the caret itself.
    const qint64 caret = moved(m_model->caret()), anchor = moved(m_model->anchor());
    const int top = verticalScrollBar()->value();
    const double across = m_scrollX;
    replaceBytes(from, to - from, bytes);
    // Set on the model directly, since the box's own setSelection would scroll to the caret and
    // offer the primary selection. The scroll positions are put back afterwards because
    // replaceBytes brings the caret into view.
    m_model->setSelection(anchor, caret);
    verticalScrollBar()->setValue(top);
    setScrollX(across);
    notifyAccessibility();
    viewport()->update();
}

void EditBox::notifyAccessibility() { AnnounceCaret(*this); }

}  // namespace platform
