// EditBox: the keyboard and the input method: which keys are the dialog's and what the others
// do, a composition shown at the caret and the text the input method sees around it; and the
// guard that keeps what an edit throws from crossing Qt's event loop.

#include "platform/qt/EditBox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/ChunkLayout.h"
#include "platform/qt/EditModel.h"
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

// Bytes on either side of the caret that an input method sees.
constexpr qint64 kSurrounding = 512;

}  // namespace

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

}  // namespace platform
