/*
 * Decodes the pictures of an icon resource once, caches them for the process and hands them out at
 * the size asked for. image() picks and scales one picture, pixmap() builds on it for a screen's
 * pixel ratio, and icon() passes on all of them unscaled.
 */
#include "platform/qt/IconRecord.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/Resources.h"

namespace platform {

const IconRecord* IconRecord::load(HINSTANCE module, UINT nID) {
    static std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<IconRecord>> cache;
    const IconResource* resource = FindIconResource(module, nID);
    // Leaving before the cache is touched means a failed lookup is not remembered and is tried
    // again next time.
    if (!resource) return nullptr;
    auto& slot = cache[{module, nID}];
    if (!slot) {
        slot = std::make_unique<IconRecord>();
        for (const IconImage& picture : resource->images) {
            QImage decoded = picture.xpm ? QImage(picture.xpm) : QImage();
            if (!picture.xpm && picture.png)
                decoded.loadFromData(picture.png, static_cast<int>(picture.pngSize), "PNG");
            // Pictures that fail to decode are dropped; if none is left, image() returns a null
            // QImage.
            if (!decoded.isNull()) slot->images.push_back(std::move(decoded));
        }
    }
    return slot.get();
}

const IconRecord* IconRecord::load(UINT nID) {
    return load(AfxFindResourceHandle(nID, RT_GROUP_ICON), nID);
}

QImage IconRecord::image(int cx, int cy) const {
    // The smallest picture at least as large as asked, else the largest: shrinking loses less
    // than enlarging, and the smallest such picture loses least.
    const QImage* best = nullptr;
    // With square pictures of 16, 32 and 48, asking for 24 picks 32, and asking for 64 picks 48.
    for (const QImage& candidate : images) {
        const bool fits = candidate.width() >= cx && candidate.height() >= cy;
        const bool bestFits = best && best->width() >= cx && best->height() >= cy;
        if (!best || (fits && (!bestFits || candidate.width() < best->width())) ||
            (!fits && !bestFits && candidate.width() > best->width()))
            best = &candidate;
    }
    if (!best) return {};
    if (best->width() == cx && best->height() == cy) return *best;
    return best->scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap IconRecord::pixmap(int cx, int cy, qreal devicePixelRatio) const {
    // At ratio 1.5, 32 x 32 becomes 48 x 48 pixels, which the ratio set below shows as 32 x 32
    // again.
    QPixmap result =
        QPixmap::fromImage(image(qRound(cx * devicePixelRatio), qRound(cy * devicePixelRatio)));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon IconRecord::icon() const {
    QIcon result;
    for (const QImage& picture : images) result.addPixmap(QPixmap::fromImage(picture));
    return result;
}

}  // namespace platform
