// EditBox: the mouse and the wheel: clicks that place the caret or select a word or a line, a
// drag started from the selection, and scrolling while a selection goes on past the view.

#include "platform/qt/EditBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDrag>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/EditModel.h"
#include "platform/qt/TextDocument.h"

namespace platform {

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

}  // namespace platform
