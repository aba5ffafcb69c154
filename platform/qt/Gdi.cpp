// Icons and painting on Qt.
#include "platform/Gdi.h"

#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/Wnd.h"
#include "platform/qt/DeviceContext.h"
#include "platform/qt/IconRecord.h"
#include "platform/qt/WindowRecord.h"

using platform::DeviceContext;
using platform::IconRecord;

HICON LoadIconA(HINSTANCE hInstance, UINT nID) { return IconRecord::load(hInstance, nID); }

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (!hDC || !hDC->painter || !hIcon) return FALSE;
    // At the surface's pixel ratio, so a high-density screen gets the larger picture.
    const QPaintDevice* device = hDC->painter->device();
    const qreal dpr = device ? device->devicePixelRatioF() : 1.0;
    constexpr int size = IconRecord::kStandardSize;
    hDC->painter->drawPixmap(QRect(x, y, size, size), hIcon->pixmap(size, size, dpr));
    return TRUE;
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXICON:
        case SM_CYICON:
            return IconRecord::kStandardSize;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return IconRecord::kSmallSize;
        default:
            return 0;
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

namespace platform {

// Where a CPaintDC paints when its window is not being painted by Qt just now: a throwaway image,
// so that painting code never draws through a null surface.
struct PaintScratch {
    QImage image;
    QPainter painter;
    DeviceContext dc;
    explicit PaintScratch(QSize size)
        : image(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_ARGB32_Premultiplied) {
        painter.begin(&image);
        dc.painter = &painter;
    }
};

}  // namespace platform

CPaintDC::CPaintDC(CWnd* pWnd) {
    platform::WindowRecord* record = pWnd ? pWnd->m_hWnd : nullptr;
    if (record && record->paintTarget()) {
        m_hDC = record->paintTarget();
        return;
    }
    const CRect rc = record ? record->clientRect() : CRect();
    m_pScratch = std::make_unique<platform::PaintScratch>(QSize(rc.Width(), rc.Height()));
    m_hDC = &m_pScratch->dc;
}

CPaintDC::~CPaintDC() = default;
