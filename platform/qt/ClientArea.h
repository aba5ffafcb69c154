// ClientArea: the client area of a dialog's frame: it holds the controls, has the dialog face as
// its background and is painted by the dialog's WM_PAINT.
#pragma once

#include <QWidget>

namespace platform {

class WindowRecord;

class ClientArea : public QWidget {
public:
    // Made without a parent: the frame takes it in (DialogFrame::setClient).
    explicit ClientArea(WindowRecord& record);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowRecord& m_record;
};

}  // namespace platform
