// WindowRecord: the Qt side of a CWnd, a dialog's frame and controls or one control.
//
// A dialog's record owns its frame (and through Qt's parent ownership every widget in it), one
// CWnd per control for GetDlgItem, its system menu and its icons. It turns Qt's events into
// messages for the CWnd and carries out the platform's default handling of messages.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/DialogTemplate.h"
#include "platform/Menu.h"
#include "platform/Types.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/DialogFrame.h"

class CWnd;
class CDialog;
class QFont;

// A font's base units: the average width of the Latin letters and the character height, in pixels.
DialogBaseUnits DialogBaseUnitsOfFont(const QFont& font);
class QWidget;
class QPainter;

namespace platform {
class ClientArea;
class DialogKeys;
}  // namespace platform

// What CPaintDC paints on.
class DeviceContext {
public:
    QPainter* painter = nullptr;
};

class WindowRecord : public QObject {
public:
    // Builds the window of dialog dlg from template t, owned (when owner is not null) by owner.
    static WindowRecord* CreateDialogWindow(CDialog& dlg, const DialogTemplate& t, CWnd* owner);
    ~WindowRecord() override;

    static WindowRecord* FromWidget(const QWidget* w);

    CWnd* Wnd() const { return m_pWnd; }
    bool IsDialog() const { return m_kind == Kind::Dialog; }
    QWidget* Widget() const;  // the frame of a dialog, the widget of a control
    platform::DialogFrame* Frame() const { return m_frame; }

    // Delivers a message that came from Qt: exceptions stop here.
    LRESULT Deliver(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    // After this, queued messages are dropped instead of delivered.
    void StopDelivery() { m_bDelivering = false; }

    // The default handling of a message for this window.
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

    CWnd* FindControl(int nID) const;
    // Every control, in template order.
    std::vector<CWnd*> Controls() const;
    int ControlID() const { return m_nID; }

    void SetText(const CString& text);
    CString Text() const;

    CMenu& SystemMenu() { return m_systemMenu; }
    // The code page of a dialog's edit boxes, the locale's until the user chooses another in the
    // system menu. Setting it draws every box again from the same bytes and moves the check mark.
    platform::CodePage CodePage() const { return m_codePage; }
    void SetCodePage(platform::CodePage page);
    HICON Icon(bool big) const { return big ? m_bigIcon : m_smallIcon; }
    bool IsMinimized() const;
    CRect ClientRect() const;
    void SetClientSize(int cx, int cy);
    bool Enabled() const { return m_bEnabled; }
    void SetEnabled(bool enable);

    // The surface a CPaintDC of this window paints on, set while a paint is delivered.
    DeviceContext* PaintTarget() const { return m_paintTarget; }
    void SetPaintTarget(DeviceContext* dc) { m_paintTarget = dc; }

    // Keyboard focus to the first control with a tab stop.
    void FocusFirstTabStop();

private:
    enum class Kind { Dialog, Control };
    struct Control {
        const DialogItemTemplate* item;
        std::unique_ptr<CWnd> wnd;
        std::unique_ptr<WindowRecord> record;
    };
    friend class platform::DialogKeys;

    WindowRecord(Kind kind, CWnd* wnd, WindowRecord* parent);
    QWidget* CreateControl(const DialogItemTemplate& item, const CRect& rc);
    const Control* FindControlEntry(const QWidget* w) const;

    Kind m_kind;
    CWnd* m_pWnd;
    WindowRecord* m_parent;
    int m_nID = 0;
    DWORD m_dwStyle = 0;
    ControlClass m_cls = ControlClass::Static;
    CString m_strStaticText;                  // a static's text as given, before "&" processing
    QPointer<QWidget> m_widget;               // a control's widget
    QPointer<platform::DialogFrame> m_frame;  // a dialog's frame
    platform::ClientArea* m_client = nullptr;
    std::vector<Control> m_controls;  // template order
    platform::DialogKeys* m_keys = nullptr;
    CMenu m_systemMenu;
    platform::CodePage m_codePage = platform::LocaleCodePage();
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    DeviceContext* m_paintTarget = nullptr;
    bool m_bDelivering = true;
    bool m_bEnabled = true;
};
