#include "platform/qt/ClientArea.h"

#include <QPainter>

#include "platform/qt/WindowRecord.h"

namespace platform {

ClientArea::ClientArea(WindowRecord* record, QWidget* parent) : QWidget(parent), m_record(record) {
    setAutoFillBackground(true);  // the default handling of WM_PAINT: an ordinary dialog face
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DeviceContext dc;
    dc.painter = &painter;
    m_record->SetPaintTarget(&dc);
    m_record->Deliver(WM_PAINT);
    m_record->SetPaintTarget(nullptr);
}

}  // namespace platform
