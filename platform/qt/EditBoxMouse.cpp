#include "platform/qt/EditBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/qt/BoxFrame.h"
#include "platform/qt/BoxMetrics.h"
#include "platform/qt/BusyPointer.h"
#include "platform/qt/ChunkLayout.h"
#include "platform/qt/EditBoxAccessible.h"
#include "platform/qt/EditModel.h"
#include "platform/qt/InputTime.h"
#include "platform/qt/PasteSource.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

namespace platform {

namespace {

// What a key press means to the box. The dialog's keys must reach the dialog untouched.
enum class KeyRole { Dialog, InsertTab, Copy, Cut, Paste, Editor };

KeyRole RoleOf(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                         Qt::AltModifier | Qt::MetaModifier);
    const int key = e->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Backtab) return KeyRole::Dialog;
    if (key == Qt::Key_Tab)
        return mods == Qt::ControlModifier ? KeyRole::InsertTab : KeyRole::Dialog;
    if ((mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert)) ||
        e->matches(QKeySequence::Copy))
        return KeyRole::Copy;
    if ((mods == Qt::ControlModifier && key == Qt::Key_X) ||
        (mods == Qt::ShiftModifier && key == Qt::Key_Delete) || e->matches(QKeySequence::Cut))
        return KeyRole::Cut;
    if ((mods == Qt::ControlModifier && key == Qt::Key_V) ||
        (mods == Qt::ShiftModifier && key == Qt::Key_Insert) || e->matches(QKeySequence::Paste))
        return KeyRole::Paste;
    return KeyRole::Editor;
}

// Space between the frame and the text, in pixels.
constexpr int kMargin = 2;
// Layouts kept beyond those on screen before the cache starts afresh.
constexpr std::size_t kLayoutCache = 2048;
// How far a move by word looks before it stops anyway, in clusters.
constexpr int kWordLimit = 4096;
// The horizontal scroll bar counts in pixels up to this; beyond it in larger units.
constexpr double kScrollRange = 1e9;
// Bytes on either side of the caret that an input method sees.
constexpr qint64 kSurrounding = 512;

}  // namespace

// The primary selection while the box owns it: it follows the box's selection and reads the
// bytes when they are asked for, so that selecting a large text copies nothing.
class SelectionOffer : public QMimeData {
public:
    explicit SelectionOffer(EditBox* box) : m_box(box) {}

    void follow(qint64 from, qint64 to) {
        m_from = from, m_to = to;
        m_kept.reset();
    }
    // Called before the box's text changes: what was selected stays on offer.
    void keep() {
        if (!m_kept && m_box) m_kept = m_box->m_model->bytesIn(m_from, m_to);
    }

    QStringList formats() const override {
        return {QString::fromLatin1(EditBox::kBytesMimeType),
                QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")};
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        QByteArray bytes;
        if (m_kept)
            bytes = *m_kept;
        else if (m_box)
            bytes = m_box->m_model->bytesIn(m_from, m_to);
        if (type == QLatin1String(EditBox::kBytesMimeType) || !m_box) return bytes;
        if (!formats().contains(type)) return {};
        return m_box->codec().toUtf8(bytes);
    }

private:
    QPointer<EditBox> m_box;
    qint64 m_from = 0;
    qint64 m_to = 0;
    std::optional<QByteArray> m_kept;
};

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
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_settingScroll) return;
        m_scrollX = value * m_scrollUnit;
        viewport()->update();
    });
    updateScrollBars();
}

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
    m_preedit.clear();
    keepOfferedSelection();
    AccessibleTextChange told(*this, 0, m_model->size(), bytes.size());
    set();
    m_layouts.clear();
    m_desiredX = -1;
    m_scrollX = 0;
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
    m_model->relayout(m_codec, m_metrics.get());
    m_layouts.clear();
    m_preeditLayout.reset();
    updateScrollBars();
    viewport()->update();
}

QFont EditBox::boxFont() const { return m_metrics->font(); }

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
    auto snap = [this](qint64 pos) {
        const qint64 before = previousCluster(nextCluster(pos));
        return before <= pos ? before : previousCluster(pos);
    };
    const qint64 snapped = snap(caret);
    m_model->setSelection(anchor == caret ? snapped : snap(anchor), snapped);
    ++m_revision;
    told.done();
    notifyAccessibility();
    updateScrollBars();
    ensureCaretVisible();
    viewport()->update();
}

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

// --- Layout -------------------------------------------------------------------------------------

ChunkLayout& EditBox::layoutOf(const ChunkIndex::Place& place) const {
    const Chunk& chunk = doc().index().chunk(place);
    const qint32 content = chunk.bytes - chunk.eol;
    const bool preedit = !m_preedit.isEmpty() && m_model->caret() >= place.start &&
                         m_model->caret() <= place.start + content &&
                         doc().index().byPosition(m_model->caret()).chunk == place.chunk;
    ChunkLayout* layout = nullptr;
    if (preedit) {
        if (!m_preeditLayout || m_preeditChunk != place.start) {
            QByteArray scratch;
            const char* p = doc().buffer().span(place.start, content, scratch);
            ChunkLayout::Preedit inline_{static_cast<qint32>(m_model->caret() - place.start),
                                         m_preedit, m_preeditCursor};
            m_preeditLayout =
                std::make_unique<ChunkLayout>(p, content, *m_codec, *m_metrics, &inline_);
            m_preeditChunk = place.start;
        }
        layout = m_preeditLayout.get();
    } else {
        auto it = m_layouts.find(place.start);
        if (it == m_layouts.end() || it->second->length() != content) {
            if (m_layouts.size() > kLayoutCache) m_layouts.clear();
            QByteArray scratch;
            const char* p = doc().buffer().span(place.start, content, scratch);
            it = m_layouts
                     .insert_or_assign(place.start, std::make_unique<ChunkLayout>(
                                                        p, content, *m_codec, *m_metrics))
                     .first;
        }
        layout = it->second.get();
    }
    const auto width = static_cast<float>(layout->width());
    if ((!chunk.exact || chunk.width != width) && m_model->setExactWidth(place, width))
        m_widthsChanged = true;
    return *layout;
}

double EditBox::xInLine(qint64 pos) const {
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byPosition(pos);
    const ChunkIndex::Place start = index.byLine(place.line);
    const ChunkLayout& layout = layoutOf(place);
    const auto rel = static_cast<qint32>(std::min<qint64>(pos - place.start, layout.length()));
    if (!m_preedit.isEmpty() && pos == m_model->caret() && place.start == m_preeditChunk)
        return place.x - start.x + layout.preeditCaretX();
    return place.x - start.x + layout.xOf(rel);
}

qint64 EditBox::positionInLine(qint64 line, double x) const {
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byX(line, x);
    const ChunkIndex::Place start = index.byLine(line);
    const ChunkLayout& layout = layoutOf(place);
    return place.start + layout.byteAt(x - (place.x - start.x));
}

qint64 EditBox::positionAt(const QPoint& p) const {
    const qint64 lines = doc().index().lineCount();
    const double row = std::floor((p.y() - kMargin) / m_metrics->lineHeight());
    const qint64 line =
        std::clamp<qint64>(firstLine() + static_cast<qint64>(std::max(-1e12, row)), 0, lines - 1);
    return positionInLine(line, p.x() - kMargin + m_scrollX);
}

qint64 EditBox::nextCluster(qint64 pos) const {
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byPosition(pos);
    const Chunk& chunk = index.chunk(place);
    const qint64 content = chunk.bytes - chunk.eol;
    const qint64 rel = pos - place.start;
    if (rel < content) {
        const qint32 next = layoutOf(place).nextStop(static_cast<qint32>(rel));
        return place.start + (next < 0 ? content : next);
    }
    return chunk.eol > 0 ? place.start + chunk.bytes : std::min(pos, doc().size());
}

qint64 EditBox::previousCluster(qint64 pos) const {
    if (pos <= 0) return 0;
    const ChunkIndex& index = doc().index();
    ChunkIndex::Place place = index.byPosition(pos);
    qint64 rel = pos - place.start;
    if (rel == 0) {
        place = index.byIndex(place.chunk - 1);
        const Chunk& chunk = index.chunk(place);
        if (chunk.eol > 0) return place.start + chunk.bytes - chunk.eol;
        rel = chunk.bytes;
    }
    const Chunk& chunk = index.chunk(place);
    const qint64 content = chunk.bytes - chunk.eol;
    if (rel > content) return place.start + content;
    const qint32 previous = layoutOf(place).previousStop(static_cast<qint32>(rel));
    return place.start + std::max<qint32>(previous, 0);
}

qint64 EditBox::previousCharacter(qint64 pos) const {
    const qint64 cluster = previousCluster(pos);
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byPosition(cluster);
    const Chunk& chunk = index.chunk(place);
    if (cluster >= place.start + chunk.bytes - chunk.eol) return cluster;  // a line end
    // The cluster's last character, read forwards from its start.
    QByteArray scratch;
    const char* p = doc().buffer().span(cluster, pos - cluster, scratch);
    const char* end = p + (pos - cluster);
    qint64 last = cluster;
    for (const char* q = p; q < end;) {
        last = cluster + (q - p);
        q += m_codec->next(q, end).length;
    }
    return last;
}

int EditBox::classAt(qint64 pos) const {
    const ChunkIndex& index = doc().index();
    const ChunkIndex::Place place = index.byPosition(pos);
    const Chunk& chunk = index.chunk(place);
    if (pos - place.start >= chunk.bytes - chunk.eol) return -1;  // a line end
    return static_cast<int>(layoutOf(place).classAt(static_cast<qint32>(pos - place.start)));
}

qint64 EditBox::nextWord(qint64 pos) const {
    const qint64 size = doc().size();
    if (pos >= size) return size;
    const int start = classAt(pos);
    if (start < 0) return nextCluster(pos);
    int steps = 0;
    while (pos < size && classAt(pos) == start && ++steps < kWordLimit) pos = nextCluster(pos);
    while (pos < size && classAt(pos) == static_cast<int>(WordClass::Space) && ++steps < kWordLimit)
        pos = nextCluster(pos);
    return pos;
}

qint64 EditBox::previousWord(qint64 pos) const {
    if (pos <= 0) return 0;
    int steps = 0;
    qint64 before = previousCluster(pos);
    while (before > 0 && classAt(before) == static_cast<int>(WordClass::Space) &&
           ++steps < kWordLimit)
        pos = before, before = previousCluster(pos);
    const int cls = classAt(before);
    if (cls < 0) return before;
    pos = before;
    while (pos > 0 && ++steps < kWordLimit) {
        before = previousCluster(pos);
        if (classAt(before) != cls) break;
        pos = before;
    }
    return pos;
}

std::pair<qint64, qint64> EditBox::wordAt(qint64 pos) const {
    const int cls = classAt(pos);
    if (cls < 0) return {pos, pos};
    qint64 from = pos, to = pos;
    int steps = 0;
    while (from > 0 && ++steps < kWordLimit) {
        const qint64 before = previousCluster(from);
        if (classAt(before) != cls) break;
        from = before;
    }
    const qint64 size = doc().size();
    while (to < size && classAt(to) == cls && ++steps < 2 * kWordLimit) to = nextCluster(to);
    return {from, to};
}

// --- Editing ------------------------------------------------------------------------------------

void EditBox::replaceBytes(qint64 pos, qint64 removed, const QByteArray& bytes, bool typing) {
    if (removed == 0 && bytes.isEmpty()) return;
    keepOfferedSelection();
    AccessibleTextChange told(*this, pos, removed, bytes.size());
    if (const std::optional<EditModel::Change> change =
            m_model->replace(pos, removed, bytes, typing))
        changed(*change, told);
}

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
    if (!bytes || bytes->isEmpty()) {
        QApplication::beep();
        return;
    }
    replaceSelection(*bytes, typing);
}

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

// --- Clipboard and drag and drop ----------------------------------------------------------------

QMimeData* EditBox::mimeFor(const QByteArray& bytes) const {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kBytesMimeType), bytes);
    // The same array for every text type where the bytes are UTF-8 as they stand.
    const QByteArray utf8 = m_codec->toUtf8(bytes);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
    data->setData(QStringLiteral("text/plain"), utf8);
    return data;
}

std::optional<QByteArray> EditBox::bytesOf(const Pasted& pasted) const {
    switch (pasted.kind) {
        case Pasted::Kind::Bytes:
            if (pasted.data.isEmpty()) return std::nullopt;
            return pasted.data;
        case Pasted::Kind::Utf8:
            return m_codec->fromUtf8(pasted.data);
        case Pasted::Kind::Nothing:
            break;
    }
    return std::nullopt;
}

void EditBox::copy() {
    if (!hasSelectedBytes()) return;
    QApplication::clipboard()->setMimeData(mimeFor(selectedBytes()));
}

void EditBox::cut() {
    if (!hasSelectedBytes() || m_readOnly) return;
    copy();
    replaceSelection({});
}

void EditBox::pasteFrom(QClipboard::Mode mode) {
    if (m_readOnly) return;
    // Reading another program's data runs the event loop, in which the window may be closed.
    const QPointer<EditBox> alive(this);
    const Pasted pasted = PasteFromClipboard(mode);
    if (!alive) return;
    BusyPointer::Scope busy;  // from the bytes' arrival: what waits for them shows its own
    const std::optional<QByteArray> bytes = bytesOf(pasted);
    if (!bytes || bytes->isEmpty()) {
        QApplication::beep();
        return;
    }
    replaceSelection(*bytes);
    if (pasted.kind == Pasted::Kind::Bytes) emit rawBytesPasted();
}

void EditBox::paste() { pasteFrom(QClipboard::Clipboard); }

void EditBox::offerPrimarySelection() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!hasSelectedBytes() || !clipboard->supportsSelection()) return;
    const qint64 from = m_model->selectionStart(), to = m_model->selectionEnd();
    if (m_primary && clipboard->mimeData(QClipboard::Selection) == m_primary.data()) {
        m_primary->follow(from, to);
        return;
    }
    auto* offer = new SelectionOffer(this);
    offer->follow(from, to);
    m_primary = offer;
    clipboard->setMimeData(offer, QClipboard::Selection);
}

void EditBox::keepOfferedSelection() {
    if (m_primary) m_primary->keep();
}

void EditBox::dragEnterEvent(QDragEnterEvent* e) {
    if (m_readOnly || !OffersPasteFormat(e->mimeData())) return e->ignore();
    e->acceptProposedAction();
}

void EditBox::dragMoveEvent(QDragMoveEvent* e) {
    if (m_readOnly || !OffersPasteFormat(e->mimeData())) return e->ignore();
    m_dropPos = positionAt(e->position().toPoint());
    e->acceptProposedAction();
    viewport()->update();
}

void EditBox::dragLeaveEvent(QDragLeaveEvent*) {
    m_dropPos = -1;
    viewport()->update();
}

void EditBox::dropEvent(QDropEvent* e) {
    m_dropPos = -1;
    viewport()->update();
    if (!m_readOnly && e->source() == this && e->dropAction() == Qt::MoveAction) {
        // A move inside the box is one step of the box's own; onto the selection itself it
        // changes nothing. Either way the drag's source has nothing left to remove.
        m_movedHere = true;
        keepOfferedSelection();
        const qint64 at = positionAt(e->position().toPoint());
        const qint64 from = m_model->selectionStart(), to = m_model->selectionEnd();
        if (at < from || at > to) {
            // The bytes between the two places change, as a screen reader hears it.
            const qint64 low = std::min(from, at), high = std::max(to, at);
            AccessibleTextChange told(*this, low, high - low, high - low);
            if (const std::optional<EditModel::Change> change = m_model->move(from, to, at))
                changed(*change, told);
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        setFocus();
        return;
    }
    const QPointer<EditBox> alive(this);
    const Pasted pasted =
        m_readOnly ? Pasted{} : PasteFromDrop(e->mimeData(), e->source() == nullptr);
    if (!alive) return;
    BusyPointer::Scope busy;  // from the bytes' arrival: what waits for them shows its own
    const std::optional<QByteArray> bytes = bytesOf(pasted);
    if (m_readOnly || !bytes || bytes->isEmpty()) {
        e->ignore();
        QApplication::beep();
        return;
    }
    const qint64 at = positionAt(e->position().toPoint());
    m_model->setSelection(at, at);
    replaceBytes(at, 0, *bytes);
    m_model->setSelection(at, m_model->caret());
    e->acceptProposedAction();
    setFocus();
}

// --- Menu ---------------------------------------------------------------------------------------

std::unique_ptr<QMenu> EditBox::createEditMenu() {
    auto menu = std::make_unique<QMenu>();
    const bool editable = !m_readOnly;
    const bool selection = hasSelectedBytes();
    auto add = [&](const char* text, bool enabled, auto command) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, command] {
            try {
                command();
            } catch (const std::exception&) {
                refused();
            }
        });
    };
    add("元に戻す(&U)", editable && isUndoAvailable(), [this] { undo(); });
    menu->addSeparator();
    add("切り取り(&T)", editable && selection, [this] { cut(); });
    add("コピー(&C)", selection, [this] { copy(); });
    // Never asks another program: one that does not answer would hold the menu back.
    add("貼り付け(&P)", editable && ClipboardMayHoldText(), [this] { paste(); });
    add("削除(&D)", editable && selection, [this] { replaceSelection({}); });
    menu->addSeparator();
    add("すべて選択(&A)", doc().size() > 0, [this] { selectAll(); });
    return menu;
}

void EditBox::contextMenuEvent(QContextMenuEvent* e) {
    QPoint at = e->globalPos();
    if (e->reason() == QContextMenuEvent::Keyboard) at = mapToGlobal(caretRect().bottomLeft());
    std::unique_ptr<QMenu> menu = createEditMenu();
    menu->exec(at);
    e->accept();
}

// --- Keys ---------------------------------------------------------------------------------------

// What the model throws (an allocation that failed, a text too long) must not cross Qt's event
// loop: the model has changed nothing, so the box stays as it was and says so with a beep.
bool EditBox::event(QEvent* e) {
    try {
        return dispatch(e);
    } catch (const std::exception&) {
        refused();
        return true;
    }
}

bool EditBox::viewportEvent(QEvent* e) {
    try {
        return QAbstractScrollArea::viewportEvent(e);
    } catch (const std::exception&) {
        refused();
        return true;
    }
}

void EditBox::refused() noexcept {
    // The layouts are a cache that a failure half way through following a change may have
    // left behind the text; they are laid out again as needed.
    m_layouts.clear();
    m_preeditLayout.reset();
    m_preeditChunk = -1;
    QApplication::beep();
    viewport()->update();
}

bool EditBox::dispatch(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (RoleOf(key) == KeyRole::Dialog) {
            key->ignore();
            return true;
        }
        // Editing keys are the box's, whatever shortcuts the window has; Alt and Meta chords
        // (the system menu's Alt+Space among them) are not.
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool chord = mods & (Qt::AltModifier | Qt::MetaModifier);
        const int k = key->key();
        const bool ownCtrl = (mods & Qt::ControlModifier) &&
                             (k == Qt::Key_A || k == Qt::Key_Z || k == Qt::Key_Y ||
                              k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home ||
                              k == Qt::Key_End || k == Qt::Key_Backspace || k == Qt::Key_Delete);
        if (!chord && (RoleOf(key) != KeyRole::Editor || ownCtrl ||
                       (!key->text().isEmpty() && !(mods & Qt::ControlModifier)))) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool EditBox::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void EditBox::keyPressEvent(QKeyEvent* e) {
    switch (RoleOf(e)) {
        case KeyRole::Dialog:
            e->ignore();
            return;
        case KeyRole::InsertTab:
            insertText(QByteArrayLiteral("\t"), /*typing=*/true);
            e->accept();
            return;
        case KeyRole::Copy:
            copy();
            e->accept();
            return;
        case KeyRole::Cut:
            cut();
            e->accept();
            return;
        case KeyRole::Paste:
            paste();
            e->accept();
            return;
        case KeyRole::Editor:
            break;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                         Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = mods & Qt::ControlModifier;
    const Move move = (mods & Qt::ShiftModifier) ? Move::Extend : Move::Keep;
    const qint64 line = doc().lineOf(m_model->caret());
    const qint64 from = m_model->selectionStart(), to = m_model->selectionEnd();
    auto vertical = [&](qint64 lines) {
        if (m_desiredX < 0) m_desiredX = xInLine(m_model->caret());
        const qint64 target = std::clamp<qint64>(line + lines, 0, doc().index().lineCount() - 1);
        const double x = m_desiredX;
        if (target == line && lines != 0)
            moveCaret(lines < 0 ? doc().lineStart(line) : doc().lineEnd(line), move);
        else
            moveCaret(positionInLine(target, x), move, /*keepX=*/true);
    };
    e->accept();
    switch (e->key()) {
        case Qt::Key_Left:
            if (move == Move::Keep && from != to && !ctrl) return moveCaret(from, move);
            return moveCaret(
                ctrl ? previousWord(m_model->caret()) : previousCluster(m_model->caret()), move);
        case Qt::Key_Right:
            if (move == Move::Keep && from != to && !ctrl) return moveCaret(to, move);
            return moveCaret(ctrl ? nextWord(m_model->caret()) : nextCluster(m_model->caret()),
                             move);
        case Qt::Key_Up:
            return vertical(-1);
        case Qt::Key_Down:
            return vertical(1);
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int page = std::max(1, visibleLines() - 1);
            const int sign = e->key() == Qt::Key_PageUp ? -1 : 1;
            verticalScrollBar()->setValue(verticalScrollBar()->value() + sign * page);
            return vertical(sign * page);
        }
        case Qt::Key_Home:
            return moveCaret(ctrl ? 0 : doc().lineStart(line), move);
        case Qt::Key_End:
            return moveCaret(ctrl ? doc().size() : doc().lineEnd(line), move);
        case Qt::Key_Backspace:
            if (m_readOnly) return;
            if (from != to) return replaceSelection({});
            if (m_model->caret() == 0) return;
            {
                const qint64 start =
                    ctrl ? previousWord(m_model->caret()) : previousCharacter(m_model->caret());
                return replaceBytes(start, m_model->caret() - start, {});
            }
        case Qt::Key_Delete:
            if (m_readOnly) return;
            if (from != to) return replaceSelection({});
            {
                const qint64 end =
                    ctrl ? nextWord(m_model->caret()) : nextCluster(m_model->caret());
                return replaceBytes(m_model->caret(), end - m_model->caret(), {});
            }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return insertText(QByteArrayLiteral("\n"), /*typing=*/true);
        default:
            break;
    }
    if (ctrl && !(mods & Qt::AltModifier)) {
        const bool shift = mods & Qt::ShiftModifier;
        switch (e->key()) {
            case Qt::Key_A:
                return selectAll();
            case Qt::Key_Z:
                return shift ? redo() : undo();
            case Qt::Key_Y:
                return redo();
            default:
                break;
        }
    }
    const QString text = e->text();
    const bool chord = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool printable =
        !text.isEmpty() && !chord && std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 0x20 || c.unicode() == 0x7F;
        });
    if (printable && !m_readOnly) return insertText(text.toUtf8(), /*typing=*/true);
    e->ignore();
    QAbstractScrollArea::keyPressEvent(e);
}

// --- Input methods ------------------------------------------------------------------------------

void EditBox::inputMethodEvent(QInputMethodEvent* e) {
    if (m_readOnly) return e->ignore();
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        m_preedit.clear();
        m_preeditLayout.reset();
        const QString commit = e->commitString();
        const std::optional<QByteArray> bytes = commit.isEmpty()
                                                    ? std::optional<QByteArray>(QByteArray())
                                                    : m_codec->fromUtf8(commit.toUtf8());
        if (!bytes || (bytes->isEmpty() && !commit.isEmpty())) {
            QApplication::beep();
        } else {
            // The characters around the caret the input method replaces, counted in UTF-16 units
            // of the text it was given, through the code page; a selection is replaced instead.
            auto [from, to] = std::pair(m_model->selectionStart(), m_model->selectionEnd());
            if (e->replacementLength() > 0 && !hasSelectedBytes())
                std::tie(from, to) = m_model->rangeFromCaret(e->replacementStart(),
                                                             e->replacementLength(), kSurrounding);
            replaceBytes(from, to - from, *bytes);
        }
    }
    m_preedit = e->preeditString();
    m_preeditCursor = static_cast<int>(m_preedit.size());
    for (const QInputMethodEvent::Attribute& a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor) m_preeditCursor = a.start;
    m_preeditLayout.reset();
    m_preeditChunk = -1;
    ensureCaretVisible();
    viewport()->update();
    e->accept();
}

void EditBox::commitPreedit() {
    if (m_preedit.isEmpty()) return;
    // The input method commits where the composition stands, before the caret goes elsewhere;
    // one that does not do so at once is told to drop it, so that nothing is left drawn at the
    // old place.
    QGuiApplication::inputMethod()->commit();
    if (m_preedit.isEmpty()) return;
    QGuiApplication::inputMethod()->reset();
    m_preedit.clear();
    m_preeditLayout.reset();
    m_preeditChunk = -1;
    viewport()->update();
}

std::pair<qint64, qint64> EditBox::textWindow(qint64 radius) const {
    return m_model->textWindow(radius);
}

qint64 EditBox::textSize() const { return m_model->size(); }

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

QRect EditBox::characterRect(qint64 pos) const {
    pos = std::clamp<qint64>(pos, 0, m_model->size());
    const qint64 line = doc().lineOf(pos);
    const double left = xInLine(pos);
    const qint64 next = nextCluster(pos);
    const bool inLine = next > pos && pos < doc().lineEnd(line);
    const double height = m_metrics->lineHeight();
    const double right = inLine ? xInLine(next) : left + height / 3;
    const double y = static_cast<double>(line - firstLine()) * height + kMargin;
    const double x = left - m_scrollX + kMargin;
    // Far along a long line the pixels leave int's range: clamped rather than overflowed.
    auto px = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9)); };
    const QPoint origin = viewport()->pos();
    return QRect(QPoint(origin.x() + px(x), origin.y() + px(y)),
                 QPoint(origin.x() + px(x + std::max(1.0, right - left)) - 1,
                        origin.y() + px(y + height) - 1));
}

qint64 EditBox::positionAtPoint(const QPoint& point) const {
    return positionAt(point - viewport()->pos());
}

void EditBox::replaceRange(qint64 from, qint64 to, const QByteArray& bytes) {
    if (m_readOnly) return;
    const qint64 size = m_model->size();
    from = std::clamp<qint64>(from, 0, size);
    to = std::clamp<qint64>(to, from, size);
    if (from == to && bytes.isEmpty()) return;
    const qint64 added = bytes.size() - (to - from);
    auto moved = [&](qint64 p) {
        return p <= from ? p : p >= to ? p + added : from + bytes.size();
    };
    const qint64 caret = moved(m_model->caret()), anchor = moved(m_model->anchor());
    const int top = verticalScrollBar()->value();
    const double across = m_scrollX;
    replaceBytes(from, to - from, bytes);
    m_model->setSelection(anchor, caret);
    verticalScrollBar()->setValue(top);
    setScrollX(across);
    notifyAccessibility();
    viewport()->update();
}

EditBox::Surrounding EditBox::surrounding() const { return m_model->surrounding(kSurrounding); }

QVariant EditBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return !m_readOnly;
        case Qt::ImCursorRectangle:
            return caretRect();
        case Qt::ImAnchorRectangle:
            return caretRect();
        case Qt::ImFont:
            return m_metrics->font();
        case Qt::ImCursorPosition:
            return surrounding().caret;
        case Qt::ImAnchorPosition:
            return surrounding().anchor;
        case Qt::ImSurroundingText:
            return surrounding().text;
        case Qt::ImCurrentSelection: {
            const Surrounding s = surrounding();
            return s.text.mid(std::min(s.caret, s.anchor), std::abs(s.caret - s.anchor));
        }
        case Qt::ImTextBeforeCursor: {
            const Surrounding s = surrounding();
            return s.text.left(s.caret);
        }
        case Qt::ImTextAfterCursor: {
            const Surrounding s = surrounding();
            return s.text.mid(s.caret);
        }
        case Qt::ImMaximumTextLength:
            return QVariant();
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- Mouse --------------------------------------------------------------------------------------

void EditBox::mousePressEvent(QMouseEvent* e) {
    commitPreedit();
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QApplication::clipboard();
        if (!clipboard->supportsSelection() || m_readOnly) return;
        moveCaret(positionAt(p), Move::Keep);
        pasteFrom(QClipboard::Selection);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const qint64 pos = positionAt(p);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_tripleClickTime < QApplication::doubleClickInterval() &&
        (p - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click: the whole line with its line end.
        const qint64 line = doc().lineOf(pos);
        m_model->setSelection(doc().lineStart(line), m_model->caret());
        m_tripleClickTime = 0;
        moveCaret(line + 1 < doc().index().lineCount() ? doc().lineStart(line + 1) : doc().size(),
                  Move::Extend);
        return;
    }
    const qint64 from = m_model->selectionStart(), to = m_model->selectionEnd();
    if (from != to && pos >= from && pos < to && !(e->modifiers() & Qt::ShiftModifier)) {
        m_dragCandidate = true;
        m_pressPoint = p;
        return;
    }
    m_selecting = true;
    moveCaret(pos, (e->modifiers() & Qt::ShiftModifier) ? Move::Extend : Move::Keep);
}

void EditBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (m_dragCandidate && (e->buttons() & Qt::LeftButton)) {
        if ((p - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
        m_dragCandidate = false;
        auto* drag = new QDrag(this);
        drag->setMimeData(mimeFor(selectedBytes()));
        const qint64 from = m_model->selectionStart(), to = m_model->selectionEnd();
        m_movedHere = false;
        const Qt::DropAction action = drag->exec(
            m_readOnly ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        // A drop inside the box has moved the bytes itself, as one step, or left them where they
        // were; only a move into another of our boxes leaves the removal to the source. Another
        // program gets a copy (Qt names no target for a drop outside the program).
        if (action == Qt::MoveAction && !m_readOnly && !m_movedHere && drag->target())
            replaceBytes(from, to - from, {});
        m_movedHere = false;
        return;
    }
    if (!m_selecting || !(e->buttons() & Qt::LeftButton)) return;
    m_lastMouse = p;
    moveCaret(positionAt(p), Move::Extend);
    if (!viewport()->rect().contains(p)) {
        if (!m_autoScroll.isActive()) m_autoScroll.start(50, this);
    } else {
        m_autoScroll.stop();
    }
}

void EditBox::mouseReleaseEvent(QMouseEvent* e) {
    if (m_dragCandidate) {
        m_dragCandidate = false;
        moveCaret(positionAt(e->position().toPoint()), Move::Keep);
    }
    m_selecting = false;
    m_autoScroll.stop();
}

void EditBox::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    commitPreedit();
    const QPoint p = e->position().toPoint();
    const auto [from, to] = wordAt(positionAt(p));
    m_model->setSelection(from, m_model->caret());
    m_tripleClickTime = QDateTime::currentMSecsSinceEpoch();
    m_tripleClickPoint = p;
    m_selecting = false;
    moveCaret(to, Move::Extend);
}

void EditBox::wheelEvent(QWheelEvent* e) {
    QPoint pixels = e->pixelDelta();
    QPoint angle = e->angleDelta();
    if (e->modifiers() & Qt::ShiftModifier) {
        pixels = pixels.transposed();
        angle = angle.transposed();
    }
    const double line = m_metrics->lineHeight();
    double dx = 0, dy = 0;
    if (!pixels.isNull()) {
        // A touchpad's pixels, many small deltas: the lines they add up to, the rest kept for
        // the next one, rather than a whole line for every delta.
        dx = -pixels.x();
        m_wheelLines -= pixels.y() / line;
        dy = std::trunc(m_wheelLines);
        m_wheelLines -= dy;
    } else {
        const int lines = QApplication::wheelScrollLines();
        dx = -angle.x() / 120.0 * lines * line;
        dy = -angle.y() / 120.0 * lines;
    }
    if (dy != 0) {
        QScrollBar* bar = verticalScrollBar();
        const double lines = dy < 0 ? std::floor(dy) : std::ceil(dy);
        bar->setValue(static_cast<int>(std::clamp<double>(bar->value() + lines, INT_MIN, INT_MAX)));
    }
    if (dx != 0) setScrollX(m_scrollX + dx);
    e->accept();
}

void EditBox::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update(caretRect().translated(-viewport()->pos()).adjusted(-2, -2, 2, 2));
        return;
    }
    if (e->timerId() == m_autoScroll.timerId()) {
        const QRect r = viewport()->rect();
        const QPoint p = m_lastMouse;
        if (p.y() < r.top()) verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
        if (p.y() > r.bottom()) verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
        if (p.x() < r.left()) setScrollX(m_scrollX - m_metrics->lineHeight() * 2);
        if (p.x() > r.right()) setScrollX(m_scrollX + m_metrics->lineHeight() * 2);
        // The selection grows as the text scrolls under the pointer: offered and told as any.
        moveCaret(positionAt(p), Move::Extend);
        return;
    }
    QAbstractScrollArea::timerEvent(e);
}

// --- Focus and caret ----------------------------------------------------------------------------

void EditBox::restartBlink() {
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void EditBox::focusInEvent(QFocusEvent* e) {
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void EditBox::focusOutEvent(QFocusEvent* e) {
    m_blink.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

void EditBox::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange && font() != m_metrics->font()) setBoxFont(font());
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(e);
}

QRect EditBox::caretRect() const {
    const qint64 line = doc().lineOf(m_model->caret());
    const double x = xInLine(m_model->caret()) - m_scrollX + kMargin;
    const double y = (line - firstLine()) * m_metrics->lineHeight() + kMargin;
    const QPoint origin = viewport()->pos();
    // A caret far along a long line lies billions of pixels away; as a rectangle it stays far
    // off the view, within what an int holds.
    constexpr double kFar = 1 << 30;
    return QRect(origin.x() + static_cast<int>(std::clamp(std::floor(x), -kFar, kFar)),
                 origin.y() + static_cast<int>(std::clamp(y, -kFar, kFar)), 2,
                 static_cast<int>(m_metrics->lineHeight()));
}

// --- Scrolling ----------------------------------------------------------------------------------

int EditBox::visibleLines() const {
    return std::max(1,
                    static_cast<int>((viewport()->height() - kMargin) / m_metrics->lineHeight()));
}

qint64 EditBox::firstLine() const { return verticalScrollBar()->value(); }

void EditBox::updateScrollBars() {
    const qint64 lines = doc().index().lineCount();
    const int visible = visibleLines();
    QScrollBar* down = verticalScrollBar();
    down->setRange(0, static_cast<int>(std::clamp<qint64>(lines - visible, 0, INT_MAX)));
    down->setPageStep(visible);
    down->setSingleStep(1);

    // The bar counts whole units and the view may go as far as its maximum, so that the value
    // stands at the maximum exactly when the line's end is in view.
    const double view = std::max(1, viewport()->width() - 2 * kMargin);
    const double range = std::max(0.0, doc().maxWidth() + 2 - view);
    m_scrollUnit = range > kScrollRange ? range / kScrollRange : 1.0;
    const int maximum = static_cast<int>(std::ceil(range / m_scrollUnit));
    QScrollBar* across = horizontalScrollBar();
    m_settingScroll = true;
    across->setRange(0, maximum);
    across->setPageStep(static_cast<int>(view / m_scrollUnit));
    across->setSingleStep(std::max(1, static_cast<int>(m_metrics->lineHeight() / m_scrollUnit)));
    m_scrollX = std::clamp(m_scrollX, 0.0, maximum * m_scrollUnit);
    across->setValue(static_cast<int>(std::lround(m_scrollX / m_scrollUnit)));
    m_settingScroll = false;
    m_widthsChanged = false;
}

void EditBox::setScrollX(double x) {
    // Through the bar, with the widths as they are now: a chunk measured since the bar was last
    // set may have moved the line's end, and the view must never go where the bar cannot show.
    m_scrollX = x;
    updateScrollBars();
    viewport()->update();
}

void EditBox::ensureCaretVisible() {
    const qint64 line = doc().lineOf(m_model->caret());
    QScrollBar* down = verticalScrollBar();
    const int visible = visibleLines();
    if (line < down->value())
        down->setValue(static_cast<int>(line));
    else if (line >= down->value() + visible)
        down->setValue(static_cast<int>(line - visible + 1));

    const double x = xInLine(m_model->caret());
    if (m_widthsChanged) updateScrollBars();
    const double view = std::max(1, viewport()->width() - 2 * kMargin - 2);
    if (x < m_scrollX)
        setScrollX(std::max(0.0, x - view / 3));
    else if (x > m_scrollX + view)
        setScrollX(x - view * 2 / 3);  // the text before the caret stays in view
}

void EditBox::scrollContentsBy(int, int) { viewport()->update(); }

void EditBox::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// --- Painting -----------------------------------------------------------------------------------

void EditBox::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
                                       : hasFocus() ? QPalette::Active
                                                    : QPalette::Inactive;
    const QPalette pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(group, QPalette::Base));
    const ChunkIndex& index = doc().index();
    const double lineHeight = m_metrics->lineHeight();
    const double width = viewport()->width();
    const qint64 top = firstLine();
    const qint64 lines = index.lineCount();
    const qint64 selFrom = m_model->selectionStart(), selTo = m_model->selectionEnd();
    painter.setFont(m_metrics->textFont());
    for (qint64 line = top; line < lines; ++line) {
        const double y = (line - top) * lineHeight + kMargin;
        if (y > viewport()->height()) break;
        const ChunkIndex::Place start = index.byLine(line);
        ChunkIndex::Place place = index.byX(line, m_scrollX);
        double x = place.x - start.x - m_scrollX + kMargin;
        while (true) {
            const ChunkLayout& layout = layoutOf(place);
            const Chunk& chunk = index.chunk(place);
            const auto from =
                static_cast<qint32>(std::clamp<qint64>(selFrom - place.start, 0, chunk.bytes));
            const auto to =
                static_cast<qint32>(std::clamp<qint64>(selTo - place.start, 0, chunk.bytes));
            layout.draw(painter, x, y, from, to, pal, group);
            // A selected line end shows as a narrow highlighted gap.
            if (chunk.eol > 0 && selFrom < place.start + chunk.bytes &&
                selTo >= place.start + chunk.bytes)
                painter.fillRect(QRectF(x + layout.width(), y, lineHeight / 3, lineHeight),
                                 pal.color(group, QPalette::Highlight));
            x += layout.width();
            if (x > width || chunk.eol > 0 || !index.next(place)) break;
        }
    }
    const QColor ink = pal.color(group, QPalette::Text);
    if (hasFocus() && m_caretShown) {
        const QRect r = caretRect().translated(-viewport()->pos());
        painter.fillRect(QRect(r.x(), r.y(), 1, r.height()), ink);
    }
    if (m_dropPos >= 0) {
        const double x = xInLine(m_dropPos) - m_scrollX + kMargin;
        const double y = (doc().lineOf(m_dropPos) - top) * lineHeight + kMargin;
        painter.fillRect(QRectF(x, y, 1, lineHeight), ink);
    }
    if (m_widthsChanged)
        QMetaObject::invokeMethod(
            this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

void EditBox::notifyAccessibility() { AnnounceCaret(*this); }

}  // namespace platform
