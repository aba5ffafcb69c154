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

class WindowRecord;
class QWidget;

namespace platform {

class DialogKeys : public QObject {
public:
    explicit DialogKeys(WindowRecord* record);
    ~DialogKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers);
    void MoveFocus(QWidget* from, bool forward);
    void SendCommand(int nID);
    // The first push button with the default-button style, else IDOK.
    int DefaultButtonID() const;
    // Draws the button Return presses with the focus on `focus` as the default, and only that one.
    void ShowDefaultButton(QWidget* focus);

    WindowRecord* m_record;
};

}  // namespace platform
