#include "platform/qt/ClientArea.h"

#include <QPainter>

#include "platform/qt/DeviceContext.h"
#include "platform/qt/WindowRecord.h"

namespace platform {

ClientArea::ClientArea(WindowRecord& record) : m_record(record) {
    setAutoFillBackground(true);  // the default handling of WM_PAINT: an ordinary dialog face
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DeviceContext dc;
    dc.painter = &painter;
    m_record.setPaintTarget(&dc);
    m_record.deliver(WM_PAINT);
    m_record.setPaintTarget(nullptr);
}

}  // namespace platform
