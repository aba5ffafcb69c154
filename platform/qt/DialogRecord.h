// DialogRecord: the Qt side of a dialog: its frame and client area, a ControlRecord per control
// (in template order), its system menu, its icons and its keyboard handling.
//
// It owns its frame, and through Qt's parent ownership every widget in it. Its default handling
// of messages is the dialog's default window procedure.
#pragma once

#include <QFont>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/Menu.h"
#include "platform/qt/ByteSample.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlRecord.h"
#include "platform/qt/DialogFrame.h"
#include "platform/qt/WindowRecord.h"

namespace platform {

class ClientArea;
class DialogKeys;

class DialogRecord : public WindowRecord {
public:
    // The record of dlg's window: frame, empty client area and the standard system menu. The
    // frame is the record's from now on.
    DialogRecord(CWnd& dlg, DialogFrame* frame);
    ~DialogRecord() override;

    // Adds the control of item at rc, pixels in the client area; controls go in template order.
    void addControl(const DialogItemTemplate& item, const CRect& rc);
    // Once every control is there: the tab order and the dialog manager's keys.
    void finishControls();

    DialogFrame* frame() const { return m_frame; }
    QWidget* client() const;
    // The template's font, which the controls take too.
    QFont font() const;

    const std::vector<std::unique_ptr<ControlRecord>>& controls() const { return m_controls; }
    CWnd* findControl(int nID) const;
    // The control w belongs to (w itself or a widget inside it), or null.
    ControlRecord* controlOf(const QWidget* w) const;
    // Keyboard focus to the first control with a tab stop.
    void focusFirstTabStop();

    CMenu& systemMenu() { return m_systemMenu; }
    // The code page of the dialog's edit boxes, the locale's until the user chooses another in
    // the system menu or 自動判定 chooses one. Setting it draws every box again from the same bytes
    // and moves the check.
    CodePage codePage() const { return m_codePage; }
    void setCodePage(CodePage page);
    // 自動判定: while on, bytes that arrive whole in a box (bytesArrived) choose the code page.
    bool detectsCodePage() const { return m_detecting; }
    void setDetectsCodePage(bool detecting);
    // Bytes that came into one of the edit boxes whole, not typed (see ControlAdapter::Context).
    void bytesArrived(const std::vector<SamplePiece>& sample);
    HICON icon(bool big) const { return big ? m_bigIcon : m_smallIcon; }
    void setClientSize(int cx, int cy);

    QWidget* widget() const override;
    DialogRecord* asDialog() override { return this; }
    LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The caption.
    CString text() const override;
    void setText(const CString& text) override;
    CRect clientRect() const override;

protected:
    // A dialog's owner is kept from input by the modal dialog's window modality; greying its
    // controls would only make it look broken.
    void enableWidget(bool) override {}

private:
    LRESULT setIcon(bool big, HICON icon);

    QPointer<DialogFrame> m_frame;
    QPointer<ClientArea> m_client;
    std::vector<std::unique_ptr<ControlRecord>> m_controls;
    std::unique_ptr<DialogKeys> m_keys;
    CMenu m_systemMenu;
    CodePage m_codePage = LocaleCodePage();
    bool m_detecting = LocaleDetectsCodePage();
    bool m_hasCodePageMenu = false;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
};

}  // namespace platform
