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
    // The smallest picture at least as large as asked, else the largest: shrinking loses less
    // than enlarging, and the smallest such picture loses least.
    const QImage* best = nullptr;
    for (const QImage& image : images) {
        const bool fits = image.width() >= cx && image.height() >= cy;
        const bool bestFits = best && best->width() >= cx && best->height() >= cy;
        if (!best || (fits && (!bestFits || image.width() < best->width())) ||
            (!fits && !bestFits && image.width() > best->width()))
            best = &image;
    }
    if (!best) return {};
    if (best->width() == cx && best->height() == cy) return *best;
    return best->scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
            QImage picture = image.xpm ? QImage(image.xpm) : QImage();
            if (!image.xpm && image.png)
                picture.loadFromData(image.png, static_cast<int>(image.pngSize), "PNG");
            if (!picture.isNull()) slot->images.push_back(std::move(picture));
        }
    }
    return slot.get();
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (!hDC || !hDC->painter || !hIcon) return FALSE;
    // At the surface's pixel ratio, so a high-density screen gets the larger picture.
    const QPaintDevice* device = hDC->painter->device();
    const qreal dpr = device ? device->devicePixelRatioF() : 1.0;
    hDC->painter->drawPixmap(QRect(x, y, kIconSize, kIconSize),
                             hIcon->Pixmap(kIconSize, kIconSize, dpr));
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
