// EditBox: the multi-line edit box of our dialogs, holding exact bytes rather than Qt text.
//
// The program's text is bytes that need not be valid UTF-8, so the box is driven through the
// editor's byte interface only: whatever is set is what is read back, byte for byte, and copying
// between two boxes keeps every byte. Bytes that are not text are shown as marked blobs.
// Tab, Shift+Tab and Escape belong to the dialog; Ctrl+Tab types a tab.
#pragma once

#include <Qsci/qsciscintilla.h>
#include <QByteArray>
#include <QFont>

#include <memory>

class QMenu;
class QMimeData;

namespace platform {

class EditBox : public QsciScintilla {
    Q_OBJECT

public:
    // Carries the raw bytes of a copy, so that a paste into another box loses nothing.
    static constexpr const char* kBytesMimeType = "application/x-quorvel-bytes";

    explicit EditBox(QWidget* parent = nullptr);

    QByteArray bytes() const;
    // Replaces the whole document and forgets the undo history, as setting a box's text does.
    void setBytes(const QByteArray& bytes);
    void setBoxFont(const QFont& font);

    // Clipboard commands of the context menu and of the keyboard; they keep every byte.
    void copy() override;
    void cut() override;
    void paste() override;

    // The Japanese context menu, with each entry enabled for the box's present state.
    std::unique_ptr<QMenu> createEditMenu();

protected:
    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

    // Drag and drop and the editor's own copy commands pass through these.
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    // Styles the lines up to endPosition: very long lines get a style that changes with every
    // character (all styles look the same), so that the editor measures them piecewise and its
    // cache of measured pieces serves, instead of shaping the whole line as one text.
    void styleLongLines(int endPosition);

    bool hasSelectedBytes() const;
    QByteArray selectedBytes() const;
    // Puts bytes in place of the selection as one undo step, with no line-end conversion.
    void replaceSelectionBytes(const QByteArray& bytes);
    bool clipboardCanPaste() const;
};

}  // namespace platform
