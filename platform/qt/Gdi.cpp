// Icons and painting on Qt.
#include "platform/Gdi.h"

#include <QImage>
#include <QPainter>
#include <map>
#include <memory>
#include <utility>

#include "platform/Resources.h"
#include "platform/Wnd.h"
#include "platform/qt/IconRecord.h"
#include "platform/qt/WindowRecord.h"

namespace {
// The standard icon sizes, in device-independent pixels: Qt scales them for the screen.
constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;
}  // namespace

QImage IconRecord::Image(int cx, int cy) const {
    const QImage* best = nullptr;
    for (const QImage& image : images) {
        if (!best) best = &image;
        const int d = std::abs(image.width() - cx), dBest = std::abs(best->width() - cx);
        if (d < dBest || (d == dBest && image.width() > best->width())) best = &image;
    }
    if (!best) return {};
    if (best->width() == cx && best->height() == cy) return *best;
    return best->scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QPixmap IconRecord::Pixmap(int cx, int cy, qreal devicePixelRatio) const {
    QPixmap pixmap =
        QPixmap::fromImage(Image(qRound(cx * devicePixelRatio), qRound(cy * devicePixelRatio)));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon IconRecord::Icon() const {
    QIcon icon;
    for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

HICON LoadIconA(HINSTANCE hInstance, UINT nID) {
    // One shared record per resource, kept for the life of the process as the classic handle is.
    static std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<IconRecord>> cache;
    const IconResource* resource = FindIconResource(hInstance, nID);
    if (!resource) return nullptr;
    auto& slot = cache[{hInstance, nID}];
    if (!slot) {
        slot = std::make_unique<IconRecord>();
        for (const IconImage& image : resource->images) {
            QImage picture(image.xpm);
            if (!picture.isNull()) slot->images.push_back(std::move(picture));
        }
    }
    return slot.get();
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (!hDC || !hDC->painter || !hIcon) return FALSE;
    hDC->painter->drawImage(QRect(x, y, kIconSize, kIconSize), hIcon->Image(kIconSize, kIconSize));
    return TRUE;
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXICON:
        case SM_CYICON:
            return kIconSize;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return kSmallIconSize;
        default:
            return 0;
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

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

CPaintDC::CPaintDC(CWnd* pWnd) {
    WindowRecord* record = pWnd ? pWnd->m_hWnd : nullptr;
    if (record && record->PaintTarget()) {
        m_hDC = record->PaintTarget();
        return;
    }
    const CRect rc = record ? record->ClientRect() : CRect();
    m_pScratch = std::make_unique<PaintScratch>(QSize(rc.Width(), rc.Height()));
    m_hDC = &m_pScratch->dc;
}

CPaintDC::~CPaintDC() = default;
