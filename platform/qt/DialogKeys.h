// DialogKeys: the dialog manager's keyboard handling for one dialog window.
//
// Watches key presses aimed at the dialog's widgets before they get them: Return runs the focused
// push button, or the default button when focus is elsewhere, except in a multi-line box that takes
// Return; Escape sends IDCANCEL; Tab and Shift+Tab move between tab stops in template order, out of
// an edit box too. (Alt+F4 and Alt+Space belong to the frame, which owns the system menu.)
// It also shows which button Return will press: the focused push button is drawn as the default
// one; with the focus anywhere else, the template's first default-style button is.
#pragma once

#include <QObject>

class QWidget;

namespace platform {

class DialogRecord;

class DialogKeys : public QObject {
public:
    explicit DialogKeys(DialogRecord& record);
    ~DialogKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers);
    void moveFocus(QWidget* from, bool forward);
    void sendCommand(int nID);
    // The first push button with the default-button style, else IDOK.
    int defaultButtonID() const;
    // Draws the button Return presses with the focus on `focus` as the default, and only that one.
    void showDefaultButton(QWidget* focus);

    DialogRecord& m_record;
};

}  // namespace platform
