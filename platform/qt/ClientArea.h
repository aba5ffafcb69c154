// ClientArea: the part of a dialog's frame that holds its controls and is painted by WM_PAINT.
#pragma once

#include <QWidget>

class WindowRecord;

namespace platform {

class ClientArea : public QWidget {
public:
    ClientArea(WindowRecord* record, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowRecord* m_record;
};

}  // namespace platform
