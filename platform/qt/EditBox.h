// EditBox: the multi-line edit box of our dialogs, holding exact bytes rather than Qt text.
//
// The program's text is bytes that need not be valid UTF-8: whatever is set is what is read back,
// byte for byte, and copying between two boxes keeps every byte. A code page (TextCodec) decides
// only how the bytes are drawn and how text from the user and from other programs becomes bytes;
// bytes that are not text are drawn as labelled marks. Line ends stay as given (CR, LF, CR LF);
// typed Return is LF. Tab, Shift+Tab and Escape belong to the dialog; Ctrl+Tab types a tab.
//
// The work of a paint, a keystroke or a click follows what is on screen, not the length of the
// text: the bytes sit in blocks and are laid out in chunks (see TextDocument), of which only the
// visible ones are shaped.
//
// The box is a view: what it holds (bytes, caret and selection, undo history) is its EditModel,
// and every change goes through it as one transaction. The box draws, turns events into the
// model's calls, and keeps the clipboard, the input method and accessibility.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QClipboard>
#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/qt/ChunkIndex.h"
#include "platform/qt/EditModel.h"

class QMenu;
class QMimeData;

namespace platform {

class AccessibleTextChange;
class BoxMetrics;
class ChunkLayout;
struct Pasted;
class SelectionOffer;
class TextCodec;
class TextDocument;

class EditBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Carries the raw bytes of a copy, so that a paste into another box loses nothing.
    static constexpr const char* kBytesMimeType = "application/x-quorvel-bytes";

    explicit EditBox(QWidget* parent = nullptr);
    ~EditBox() override;

    // The whole text; shares the box's buffer rather than copying it.
    QByteArray bytes() const;
    // Replaces the whole text as one undo step, the caret at the start. Bytes equal to those
    // held change nothing at all (no undo step; caret, selection and scrolling stay).
    void setBytes(const QByteArray& bytes);
    // The same with a copy of the bytes, made as the box cuts them: for bytes it may not share.
    void setBytesFrom(QByteArrayView bytes);
    // Whether the box holds exactly these bytes, which setting them would then not change.
    bool holds(QByteArrayView bytes) const;
    qint64 byteCount() const;
    // Copies bytes [pos, pos + length) (clamped to the text) to into, read from where they lie
    // without gathering the whole text in one array; gives the number copied.
    qint64 copyBytes(qint64 pos, qint64 length, char* into) const;
    // Bytes [pos, pos + length), clamped, read the same way: for readers of a part of the text.
    QByteArray bytesIn(qint64 pos, qint64 length) const;
    void setBoxFont(const QFont& font);
    QFont boxFont() const;
    // Draws the same bytes in another code page; the bytes do not change.
    void setCodec(const TextCodec& codec);
    const TextCodec& codec() const { return *m_codec; }

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Positions are byte offsets.
    qsizetype caretPosition() const;
    qsizetype anchorPosition() const;
    void setSelection(qsizetype anchor, qsizetype caret);
    bool hasSelectedBytes() const;
    QByteArray selectedBytes() const;

    // Clipboard commands of the context menu and of the keyboard; they keep every byte.
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();
    void selectAll();
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    // What the box holds, for those that read it as the box does (accessibility).
    const EditModel& model() const { return *m_model; }

    // The Japanese context menu, with each entry enabled for the box's present state.
    std::unique_ptr<QMenu> createEditMenu();

    // Where the caret is drawn, in the box's own coordinates.
    QRect caretRect() const;
    // Whether an input method's composition is shown at the caret.
    bool isComposing() const { return !m_preedit.isEmpty(); }
    // The surrounding text the input method sees, and the
    // caret and anchor in it (UTF-16 units), at most about a chunk on either side of the caret.
    using Surrounding = EditModel::Surrounding;
    Surrounding surrounding() const;
    // Bytes [first, second) around the caret within its line, whole chunks, about radius bytes
    // on either side: a piece of the text that starts and ends at characters.
    std::pair<qint64, qint64> textWindow(qint64 radius) const;

    // What the accessibility interface reads and does. Sizes and positions in bytes.
    qint64 textSize() const;
    // Bytes [pos, pos + length) in one run: straight from the buffer, or copied into scratch.
    const char* span(qint64 pos, qint64 length, QByteArray& scratch) const;
    // Character starts around pos that cost nothing to find: the start of the chunk holding it,
    // and the end of that chunk (the text's end for pos at or past it).
    qint64 pieceStart(qint64 pos) const;
    qint64 pieceEnd(qint64 pos) const;
    // The character at pos where it is drawn, in the box's coordinates; at a line's end, a
    // narrow cell after the line's last character.
    QRect characterRect(qint64 pos) const;
    // The position nearest to a point in the box's coordinates.
    qint64 positionAtPoint(const QPoint& point) const;
    // Puts bytes in place of [from, to) as one undo step. Caret and selection stay with the text
    // around them (a caret inside the range goes to its end) and the view does not scroll.
    void replaceRange(qint64 from, qint64 to, const QByteArray& bytes);
    // Counts the changes of the text and of how it reads (the code page), so that what has been
    // read of it can tell when it is out of date.
    quint64 textRevision() const { return m_revision; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // A paste put in our own raw bytes (kBytesMimeType), which may be of any code page: the
    // dialog may choose its code page from them. Text typed or pasted from other programs went
    // through the code page in force and says nothing new.
    void rawBytesPasted();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class SelectionOffer;

    enum class Move { Keep, Extend };

    bool dispatch(QEvent* e);
    // An event's work failed (the model threw and changed nothing): the box beeps.
    void refused() noexcept;
    // Ends an input method's composition before the caret goes elsewhere.
    void commitPreedit();

    const TextDocument& doc() const;

    ChunkLayout& layoutOf(const ChunkIndex::Place& place) const;
    double xInLine(qint64 pos) const;  // from the line's start
    qint64 positionAt(const QPoint& viewportPoint) const;
    qint64 positionInLine(qint64 line, double x) const;
    qint64 nextCluster(qint64 pos) const;
    qint64 previousCluster(qint64 pos) const;
    qint64 previousCharacter(qint64 pos) const;
    qint64 nextWord(qint64 pos) const;
    qint64 previousWord(qint64 pos) const;
    int classAt(qint64 pos) const;
    std::pair<qint64, qint64> wordAt(qint64 pos) const;

    // Puts bytes in place of [pos, pos + removed) through the model as an undo step (typing may
    // join the last), and redraws what changed.
    void replaceBytes(qint64 pos, qint64 removed, const QByteArray& bytes, bool typing = false);
    void replaceSelection(const QByteArray& bytes, bool typing = false);
    // Text from the user or another program: through the code page, refused as a whole (with a
    // beep) when it has no place in it.
    void insertText(const QByteArray& utf8, bool typing);
    // Follows a change the model made: layouts, bars, caret in view.
    void changed(const EditModel::Change& change, AccessibleTextChange& told);
    void moveCaret(qint64 pos, Move move, bool keepX = false);
    void textChanged(qint64 start, qint64 oldEnd, qint64 newEnd);
    // Replaces the whole text through set (the model's call), unless it holds bytes already.
    void setWhole(QByteArrayView bytes, const std::function<void()>& set);

    QMimeData* mimeFor(const QByteArray& bytes) const;
    // The bytes a paste or a drop puts in: our own bytes as they are, other programs' text
    // through the code page; nothing when none arrived or the text has no place in it.
    std::optional<QByteArray> bytesOf(const Pasted& pasted) const;
    void pasteFrom(QClipboard::Mode mode);
    // Offers the selection as the X11 primary selection; its bytes are read only when another
    // program asks, or kept just before the text changes.
    void offerPrimarySelection();
    void keepOfferedSelection();

    int visibleLines() const;
    qint64 firstLine() const;
    void updateScrollBars();
    void ensureCaretVisible();
    void setScrollX(double x);
    void restartBlink();
    void notifyAccessibility();

    const TextCodec* m_codec;
    std::unique_ptr<BoxMetrics> m_metrics;
    std::unique_ptr<EditModel> m_model;
    mutable std::unordered_map<qint64, std::unique_ptr<ChunkLayout>> m_layouts;  // by chunk start
    mutable std::unique_ptr<ChunkLayout> m_preeditLayout;
    mutable qint64 m_preeditChunk = -1;
    mutable bool m_widthsChanged = false;

    double m_desiredX = -1;
    double m_scrollX = 0;
    double m_scrollUnit = 1;
    double m_wheelLines = 0;  // a touchpad's scrolling not yet a whole line
    bool m_settingScroll = false;
    bool m_readOnly = false;
    quint64 m_revision = 0;

    QString m_preedit;
    int m_preeditCursor = 0;

    QBasicTimer m_blink;
    bool m_caretShown = true;
    QBasicTimer m_autoScroll;
    QPoint m_lastMouse;
    bool m_selecting = false;
    bool m_dragCandidate = false;
    QPoint m_pressPoint;
    qint64 m_tripleClickTime = 0;
    QPoint m_tripleClickPoint;
    qint64 m_dropPos = -1;
    bool m_movedHere = false;  // our own drag was dropped inside the box
    QPointer<SelectionOffer> m_primary;
};

}  // namespace platform
