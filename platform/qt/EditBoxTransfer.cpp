// EditBox: bytes to and from elsewhere: the clipboard, the X11 primary selection, drag and drop,
// and the context menu of those commands.

#include "platform/qt/EditBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <exception>

#include "platform/qt/BusyPointer.h"
#include "platform/qt/EditBoxAccessible.h"
#include "platform/qt/EditModel.h"
#include "platform/qt/PasteSource.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/TextDocument.h"

namespace platform {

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

}  // namespace platform
