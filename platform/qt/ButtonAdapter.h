// ButtonAdapter: a push button control as a QPushButton.
#pragma once

#include <QPointer>
#include <QPushButton>

#include "platform/qt/ControlAdapter.h"

namespace platform {

class ButtonAdapter : public ControlAdapter {
public:
    // A click tells the dialog BN_CLICKED.
    ButtonAdapter(const DialogItemTemplate& item, const Context& context);

    QWidget* widget() const override { return m_button; }
    CString text() const override;
    void setText(const CString& text) override;

private:
    QPointer<QPushButton> m_button;
};

}  // namespace platform
