// StaticAdapter: a static control as a QLabel: text with "&" marking an access key (unless
// SS_NOPREFIX), or with SS_ICON the picture of an icon resource at the standard icon size.
#pragma once

#include <QLabel>
#include <QPointer>

#include "platform/qt/ControlAdapter.h"

namespace platform {

class StaticAdapter : public ControlAdapter {
public:
    StaticAdapter(const DialogItemTemplate& item, const Context& context);

    QWidget* widget() const override { return m_label; }
    // The text as it was given, "&" included, as the classic static keeps it.
    CString text() const override { return m_text; }
    void setText(const CString& text) override;
    // An icon static takes the icon's size, as the classic one does; only its place is the
    // template's.
    void place(const CRect& rc) override;

private:
    void showText();

    QPointer<QLabel> m_label;
    DWORD m_dwStyle;
    CString m_text;
};

}  // namespace platform
