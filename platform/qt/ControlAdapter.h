// ControlAdapter: one control class (button, edit box, static) in Qt widgets: how it is made from
// its template, and how its window text is read and written.
//
// The control's record holds one and knows nothing of the widget classes; only the edit adapter
// talks to EditBox, only the button adapter to QPushButton, only the static adapter to QLabel.
#pragma once

#include <QFont>
#include <functional>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/DialogTemplate.h"
#include "platform/qt/ByteSample.h"

class QWidget;

namespace platform {

class TextCodec;

class ControlAdapter {
public:
    // What a control needs to know of its dialog when it is made.
    struct Context {
        QWidget* parent;  // the dialog's client area
        QFont font;       // the template's font
        // Tells the dialog of something the control's user did: a WM_COMMAND notification code.
        std::function<void(UINT code)> notify;
        // Tells the dialog of bytes that came into an edit box whole, not typed (the program's
        // new window text, or a paste of our own raw bytes), as a sample of the box's text
        // (ByteSample): its code page may be chosen from them. Valid during the call only.
        std::function<void(const std::vector<SamplePiece>& sample)> bytesArrived;
    };

    // The adapter of item's control class, its widget made and styled but not yet placed.
    static std::unique_ptr<ControlAdapter> create(const DialogItemTemplate& item,
                                                  const Context& context);

    virtual ~ControlAdapter() = default;

    // Owned by the dialog's client area, as Qt's parents own their children.
    virtual QWidget* widget() const = 0;
    virtual CString text() const = 0;
    virtual void getText(CString& into) const { into = text(); }
    virtual void setText(const CString& text) = 0;
    // The code page the control draws its bytes in; only edit boxes have one.
    virtual void setCodec(const TextCodec&) {}
    // Where the template's rectangle puts the widget; rc is in pixels.
    virtual void place(const CRect& rc);
};

}  // namespace platform
