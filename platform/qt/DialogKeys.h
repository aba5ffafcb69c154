// DialogKeys: the dialog manager's keyboard handling for one dialog window.
//
// Watches key presses aimed at the dialog's widgets before they get them: Return runs the focused
// push button, or the default button when focus is elsewhere, except in a multi-line box that takes
// Return; Escape sends IDCANCEL; Tab and Shift+Tab move between tab stops in template order, out of
// an edit box too. (Alt+F4 and Alt+Space belong to the frame, which owns the system menu.)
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

    WindowRecord* m_record;
};

}  // namespace platform
