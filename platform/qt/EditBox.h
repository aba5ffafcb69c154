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
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QClipboard>
#include <QFont>
#include <QPointer>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/qt/ChunkIndex.h"

class QMenu;
class QMimeData;

namespace platform {

class BoxMetrics;
class ChunkLayout;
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
    qsizetype caretPosition() const { return static_cast<qsizetype>(m_caret); }
    qsizetype anchorPosition() const { return static_cast<qsizetype>(m_anchor); }
    void setSelection(qsizetype anchor, qsizetype caret);
    bool hasSelectedBytes() const { return m_caret != m_anchor; }
    QByteArray selectedBytes() const;

    // Clipboard commands of the context menu and of the keyboard; they keep every byte.
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();
    void selectAll();
    bool isUndoAvailable() const { return !m_undo.empty(); }
    bool isRedoAvailable() const { return !m_redo.empty(); }

    // The Japanese context menu, with each entry enabled for the box's present state.
    std::unique_ptr<QMenu> createEditMenu();

    // Where the caret is drawn, in the box's own coordinates.
    QRect caretRect() const;
    // The surrounding text the input method and the accessibility interface see, and the
    // caret and anchor in it (UTF-16 units), at most about a chunk on either side of the caret.
    struct Surrounding {
        QString text;
        int caret = 0;
        int anchor = 0;
        qint64 start = 0;  // byte position of text's start
    };
    Surrounding surrounding() const;
    // Bytes [first, second) around the caret within its line, whole chunks, about radius bytes
    // on either side: a piece of the text that starts and ends at characters.
    std::pair<qint64, qint64> textWindow(qint64 radius) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* e) override;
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

    // One undo step: `other` is what stands in [pos, pos + length) on the other side of it.
    struct Edit {
        qint64 pos;
        qint64 length;
        QByteArray other;
        qint64 caret;
        qint64 anchor;
        bool typing = false;
        bool whole = false;  // the whole text, as setBytes replaces it
    };
    enum class Move { Keep, Extend };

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

    // Puts bytes in place of [pos, pos + removed) as an undo step (typing may join the last).
    void replaceBytes(qint64 pos, qint64 removed, const QByteArray& bytes, bool typing = false);
    void replaceSelection(const QByteArray& bytes, bool typing = false);
    // Text from the user or another program: through the code page, refused as a whole (with a
    // beep) when it has no place in it.
    void insertText(const QByteArray& utf8, bool typing);
    void applyEdit(Edit& edit, std::vector<Edit>& opposite);
    // Forgets the oldest steps while the history holds more bytes than it may.
    void trimUndo();
    void moveCaret(qint64 pos, Move move, bool keepX = false);
    void textChanged(qint64 start, qint64 oldEnd, qint64 newEnd);

    QMimeData* mimeFor(const QByteArray& bytes) const;
    // The bytes a paste or a drop of source puts in: our own bytes as they are, other programs'
    // UTF-8 text as raw bytes through the code page; nothing when it offers none or none arrive.
    std::optional<QByteArray> bytesFrom(const QMimeData* source) const;
    static bool canInsertFrom(const QMimeData* source);
    void pasteFrom(const QMimeData* source);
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
    void notifyAccessibility(bool text);

    const TextCodec* m_codec;
    std::unique_ptr<BoxMetrics> m_metrics;
    std::unique_ptr<TextDocument> m_doc;
    mutable std::unordered_map<qint64, std::unique_ptr<ChunkLayout>> m_layouts;  // by chunk start
    mutable std::unique_ptr<ChunkLayout> m_preeditLayout;
    mutable qint64 m_preeditChunk = -1;
    mutable bool m_widthsChanged = false;

    qint64 m_caret = 0;
    qint64 m_anchor = 0;
    double m_desiredX = -1;
    double m_scrollX = 0;
    double m_scrollUnit = 1;
    bool m_settingScroll = false;
    bool m_readOnly = false;

    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;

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
    QPointer<SelectionOffer> m_primary;
};

}  // namespace platform
