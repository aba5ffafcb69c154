// IconRecord: the pictures of one icon resource, behind an HICON, and where the platform's icons
// come from.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "platform/Types.h"

namespace platform {

struct IconRecord {
    // The standard icon sizes, in device-independent pixels: Qt scales them for the screen.
    static constexpr int kStandardSize = 32;
    static constexpr int kSmallSize = 16;

    std::vector<QImage> images;  // every size the resource has

    // The icon resource nID of module, or null. One shared record per resource, kept for the
    // life of the process as the classic handle is.
    static const IconRecord* load(HINSTANCE module, UINT nID);
    // The icon resource nID of whichever registered module carries it, or null.
    static const IconRecord* load(UINT nID);

    // The smallest picture of at least cx x cy (else the largest), smoothly scaled if it must be.
    QImage image(int cx, int cy) const;
    QPixmap pixmap(int cx, int cy, qreal devicePixelRatio) const;
    QIcon icon() const;
};

}  // namespace platform
