#include "platform/qt/EditBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// What a key press means to the box. The dialog's keys must reach the dialog untouched, and the
// clipboard keys must not reach the editor's own commands, which turn zero bytes into spaces.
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

// Lines longer than this are styled character by character (see styleLongLines). Shorter ones keep
// one style, so that sequences that shape together (combining marks) are drawn together.
constexpr long kLongLine = 1000;
// Measured pieces the editor keeps: enough for the distinct characters of a large text.
constexpr long kPositionCacheSize = 4096;

// Scintilla sizes are in hundredths of a point.
constexpr double kSizeMultiplier = 100.0;

}  // namespace

EditBox::EditBox(QWidget* parent) : QsciScintilla(parent) {
    // Bytes, not characters: UTF-8 decides only how valid sequences are drawn, and everything
    // else stays in the document as it came.
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_LF);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 0L);
    // Control characters and bytes that are not UTF-8 are drawn as named blobs ("NUL", "xE3").
    SendScintilla(SCI_SETCONTROLCHARSYMBOL, 0L);
    // DEL is not among the editor's control characters and would otherwise be a missing glyph.
    SendScintilla(SCI_SETREPRESENTATION, "\x7F", "DEL");

    // A 1 MiB text encodes to a 3 MiB line; shaped as one text that takes seconds to show.
    SendScintilla(SCI_SETLEXER, SCLEX_CONTAINER);
    SendScintilla(SCI_SETPOSITIONCACHE, kPositionCacheSize);
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, &EditBox::styleLongLines);

    // A plain edit box, not a code editor.
    for (int margin = 0; margin < SendScintilla(SCI_GETMARGINS); ++margin)
        SendScintilla(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), 0L);
    setFolding(NoFoldStyle);
    setWrapMode(WrapNone);
    setAutoIndent(false);
    setBraceMatching(NoBraceMatch);
    setCaretLineVisible(false);
    setAutoCompletionSource(AcsNone);
    setAutoCompletionThreshold(-1);
    setCallTipsStyle(CallTipsNone);
    setIndentationGuides(false);
    SendScintilla(SCI_USEPOPUP, 0L);

    // Scroll bars only as the text needs them: the horizontal one otherwise assumes a fixed
    // width and shows for short lines too.
    SendScintilla(SCI_SETHSCROLLBAR, 1L);
    SendScintilla(SCI_SETVSCROLLBAR, 1L);
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    setBoxFont(font());
}

QByteArray EditBox::bytes() const {
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length <= 0) return {};
    // The character pointer makes the buffer contiguous and gives it without a copy into Qt text.
    const auto* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return QByteArray(data, static_cast<qsizetype>(length));
}

void EditBox::setBytes(const QByteArray& bytes) {
    // Keeping the old text for undo would only be thrown away below.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
    if (!bytes.isEmpty())
        SendScintilla(SCI_APPENDTEXT, static_cast<std::uintptr_t>(bytes.size()), bytes.constData());
    // Styled before anything lays the text out: moving the caret below measures the first line.
    styleLongLines(static_cast<int>(bytes.size()));
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0L);
    // The tracked width only ever grows; start it again so a bar left by longer lines goes.
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
}

void EditBox::setBoxFont(const QFont& font) {
    const QByteArray family = font.family().toUtf8();
    double points = font.pointSizeF();
    if (points <= 0) points = font.pixelSize() * 72.0 / logicalDpiY();
    SendScintilla(SCI_STYLESETFONT, static_cast<std::uintptr_t>(STYLE_DEFAULT), family.constData());
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, static_cast<unsigned long>(STYLE_DEFAULT),
                  static_cast<long>(points * kSizeMultiplier + 0.5));
    SendScintilla(SCI_STYLESETWEIGHT, static_cast<unsigned long>(STYLE_DEFAULT),
                  static_cast<long>(font.weight()));
    SendScintilla(SCI_STYLESETITALIC, static_cast<unsigned long>(STYLE_DEFAULT),
                  static_cast<long>(font.italic()));
    SendScintilla(SCI_STYLECLEARALL);
}

void EditBox::styleLongLines(int endPosition) {
    const long firstLine = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETENDSTYLED));
    const long lastLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<long>(endPosition));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, firstLine);
    const long lineCount = SendScintilla(SCI_GETLINECOUNT);
    const long end = lastLine + 1 < lineCount ? SendScintilla(SCI_POSITIONFROMLINE, lastLine + 1)
                                              : SendScintilla(SCI_GETLENGTH);
    if (end <= start) return;
    const auto* text =
        static_cast<const unsigned char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER)) + start;
    QByteArray styles(static_cast<qsizetype>(end - start), '\0');
    char* style = styles.data();
    for (long line = firstLine; line <= lastLine; ++line) {
        const long from = SendScintilla(SCI_POSITIONFROMLINE, line) - start;
        const long to = SendScintilla(SCI_GETLINEENDPOSITION, line) - start;
        if (to - from <= kLongLine) continue;
        char current = 0;
        for (long i = from; i < to; ++i) {
            if ((text[i] & 0xC0) != 0x80) current ^= 1;  // a character starts at a non-trail byte
            style[i] = current;
        }
    }
    SendScintilla(SCI_STARTSTYLING, start, 0L);
    SendScintilla(SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()), styles.constData());
}

bool EditBox::hasSelectedBytes() const { return SendScintilla(SCI_GETSELECTIONEMPTY) == 0; }

QByteArray EditBox::selectedBytes() const {
    // Read from the document itself: the editor's own selection copy turns zero bytes into
    // spaces, as its clipboard code expects C strings.
    struct Range {
        long start;
        long end;
    };
    std::vector<Range> ranges;
    const long count = SendScintilla(SCI_GETSELECTIONS);
    for (long i = 0; i < count; ++i) {
        const auto n = static_cast<unsigned long>(i);
        ranges.push_back(
            {SendScintilla(SCI_GETSELECTIONNSTART, n), SendScintilla(SCI_GETSELECTIONNEND, n)});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.start < b.start; });
    // A rectangle's rows come as lines, as the editor itself copies them.
    const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
    QByteArray text;
    for (const Range& range : ranges) {
        const long length = range.end - range.start;
        if (length > 0) {
            // The range is copied with a terminating zero byte after it.
            const qsizetype at = text.size();
            text.resize(at + length + 1);
            SendScintilla(SCI_GETTEXTRANGE, range.start, range.end, text.data() + at);
            text.chop(1);
        }
        if (rectangular) text.append('\n');
    }
    return text;
}

void EditBox::replaceSelectionBytes(const QByteArray& bytes) {
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_REPLACESEL, static_cast<std::uintptr_t>(0), "");
    // Added with its length, so zero bytes and line ends go in as they are.
    if (!bytes.isEmpty())
        SendScintilla(SCI_ADDTEXT, static_cast<std::uintptr_t>(bytes.size()), bytes.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SCROLLCARET);
}

bool EditBox::clipboardCanPaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && canInsertFromMimeData(data);
}

void EditBox::copy() {
    if (!hasSelectedBytes()) return;
    const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
    QApplication::clipboard()->setMimeData(toMimeData(selectedBytes(), rectangular));
}

void EditBox::cut() {
    if (!hasSelectedBytes() || isReadOnly()) return;
    copy();
    replaceSelectionBytes({});
}

void EditBox::paste() {
    if (isReadOnly()) return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !canInsertFromMimeData(data)) return;
    bool rectangular = false;
    replaceSelectionBytes(fromMimeData(data, rectangular));
}

QMimeData* EditBox::toMimeData(const QByteArray& text, bool rectangular) const {
    // The editor's own offer carries Qt text (and its rectangular marker) for other programs;
    // the raw bytes ride along for our boxes.
    QMimeData* data = QsciScintilla::toMimeData(text, rectangular);
    data->setData(QString::fromLatin1(kBytesMimeType), text);
    return data;
}

QByteArray EditBox::fromMimeData(const QMimeData* source, bool& rectangular) const {
    rectangular = false;
    const QString bytesType = QString::fromLatin1(kBytesMimeType);
    if (source->hasFormat(bytesType)) return source->data(bytesType);
    return source->text().toUtf8();
}

bool EditBox::canInsertFromMimeData(const QMimeData* source) const {
    const QString bytesType = QString::fromLatin1(kBytesMimeType);
    if (source->hasFormat(bytesType)) return !source->data(bytesType).isEmpty();
    return source->hasText() && !source->text().isEmpty();
}

std::unique_ptr<QMenu> EditBox::createEditMenu() {
    auto menu = std::make_unique<QMenu>();
    const bool editable = !isReadOnly();
    const bool selection = hasSelectedBytes();
    auto add = [&](const char* text, bool enabled, auto command) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, command);
    };
    add("元に戻す(&U)", editable && isUndoAvailable(), [this] { undo(); });
    menu->addSeparator();
    add("切り取り(&T)", editable && selection, [this] { cut(); });
    add("コピー(&C)", selection, [this] { copy(); });
    add("貼り付け(&P)", editable && clipboardCanPaste(), [this] { paste(); });
    add("削除(&D)", editable && selection, [this] { replaceSelectionBytes({}); });
    menu->addSeparator();
    add("すべて選択(&A)", SendScintilla(SCI_GETLENGTH) > 0, [this] { selectAll(); });
    return menu;
}

void EditBox::contextMenuEvent(QContextMenuEvent* e) {
    QPoint at = e->globalPos();
    if (e->reason() == QContextMenuEvent::Keyboard) {
        // From the menu key: open below the caret rather than wherever the mouse happens to be.
        const long caret = SendScintilla(SCI_GETCURRENTPOS);
        const long x = SendScintilla(SCI_POINTXFROMPOSITION, 0UL, caret);
        const long y = SendScintilla(SCI_POINTYFROMPOSITION, 0UL, caret);
        const long height = SendScintilla(SCI_TEXTHEIGHT, 0L);
        at = viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y + height)));
    }
    std::unique_ptr<QMenu> menu = createEditMenu();
    menu->exec(at);
    e->accept();
}

bool EditBox::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        switch (RoleOf(key)) {
            case KeyRole::Dialog:
                // Left for the dialog's shortcuts, such as Escape for cancel.
                key->ignore();
                return true;
            case KeyRole::InsertTab:
            case KeyRole::Copy:
            case KeyRole::Cut:
            case KeyRole::Paste:
                key->accept();
                return true;
            case KeyRole::Editor:
                break;
        }
    }
    return QsciScintilla::event(e);
}

bool EditBox::focusNextPrevChild(bool next) {
    // The editor keeps Tab for itself while editable; in a dialog Tab moves between controls.
    // Going through QWidget hands the move to the parent, so a dialog's own order applies.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void EditBox::keyPressEvent(QKeyEvent* e) {
    switch (RoleOf(e)) {
        case KeyRole::Dialog:
            e->ignore();
            return;
        case KeyRole::InsertTab:
            if (!isReadOnly()) replaceSelectionBytes(QByteArrayLiteral("\t"));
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
            QsciScintilla::keyPressEvent(e);
            return;
    }
}

}  // namespace platform
