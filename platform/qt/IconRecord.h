// IconRecord: the pictures of one icon resource, behind an HICON.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

struct IconRecord {
    std::vector<QImage> images;  // every size the resource has

    // The smallest picture of at least cx x cy (else the largest), smoothly scaled if it must be.
    QImage Image(int cx, int cy) const;
    QPixmap Pixmap(int cx, int cy, qreal devicePixelRatio) const;
    QIcon Icon() const;
};
