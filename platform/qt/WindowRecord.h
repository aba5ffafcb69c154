// WindowRecord: the Qt side of a CWnd, what a dialog's record and a control's have in common.
//
// It delivers messages that come from Qt to the CWnd (no exception goes further), queues posted
// ones, finds the record behind a widget, and answers the CWnd's questions that every window
// answers alike. DialogRecord and ControlRecord hold the rest.
#pragma once

#include <QObject>

#include "platform/CString.h"
#include "platform/Types.h"

class CWnd;
class QWidget;

namespace platform {

class ControlRecord;
class DeviceContext;
class DialogRecord;

class WindowRecord : public QObject {
public:
    ~WindowRecord() override;
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    // The record of w, or of the nearest of its ancestors that has one.
    static WindowRecord* fromWidget(const QWidget* w);

    CWnd* wnd() const { return m_wnd; }
    // The frame of a dialog, the widget of a control.
    virtual QWidget* widget() const = 0;
    virtual DialogRecord* asDialog() { return nullptr; }
    virtual ControlRecord* asControl() { return nullptr; }

    // Delivers a message that came from Qt: exceptions stop here.
    LRESULT deliver(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void post(UINT message, WPARAM wParam, LPARAM lParam);
    // After this, queued messages are dropped instead of delivered.
    void stopDelivery() { m_delivering = false; }

    // The default handling of a message for this window.
    virtual LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    virtual CString text() const = 0;
    // The text into `into`, reusing its storage where the window can (a box's text may be
    // hundreds of megabytes, and GetWindowText replaces a member that holds the last one).
    virtual void getText(CString& into) const { into = text(); }
    virtual void setText(const CString& text) = 0;
    virtual CRect clientRect() const = 0;
    bool isMinimized() const;
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enable);

    // The surface a CPaintDC of this window paints on, set while a paint is delivered.
    DeviceContext* paintTarget() const { return m_paintTarget; }
    void setPaintTarget(DeviceContext* dc) { m_paintTarget = dc; }

protected:
    explicit WindowRecord(CWnd& wnd);
    // Makes fromWidget find this record from w and from every widget inside it.
    void attachTo(QWidget* w);
    // Leaves the CWnd without a window, before a record that owns its CWnd destroys it.
    void detachWnd();
    virtual void enableWidget(bool enable) = 0;

private:
    CWnd* m_wnd;
    DeviceContext* m_paintTarget = nullptr;
    bool m_delivering = true;
    bool m_enabled = true;
};

}  // namespace platform
