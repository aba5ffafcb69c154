/*
 * Maps a logical rectangle to device pixels once, in the constructor, and then draws in whole
 * device pixels. Both frame and fillOutside work out their strips in those pixels and leave the
 * painting to fill, which maps back through the stored inverse. The painter given to them
 * therefore needs the same transform as at construction.
 */
#include "platform/qt/DevicePixels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Coordinates this close to a whole pixel are on it: transforms leave rounding dust.
constexpr double kDust = 1e-6;
}  // namespace

DevicePixels::DevicePixels(const QPainter& painter, const QRectF& rect) {
    const QTransform toDevice = painter.deviceTransform();
    m_toLogical = toDevice.inverted();
    m_device = toDevice.mapRect(rect);
    // Inner edges round inwards, outer edges outwards: at ratio 1.5 a span from 1 to 11 maps to
    // 1.5 to 16.5, so inner covers pixels 2 to 15 and outer 1 to 16.
    const int left = static_cast<int>(std::ceil(m_device.left() - kDust));
    const int top = static_cast<int>(std::ceil(m_device.top() - kDust));
    const int right = static_cast<int>(std::floor(m_device.right() + kDust));  // exclusive
    const int bottom = static_cast<int>(std::floor(m_device.bottom() + kDust));
    // A span within one pixel, such as 0.2 to 0.8, gives left 1 and right 0; the clamp makes that
    // an empty width, not a negative one.
    m_inner = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    const int outerLeft = static_cast<int>(std::floor(m_device.left() + kDust));
    const int outerTop = static_cast<int>(std::floor(m_device.top() + kDust));
    const int outerRight = static_cast<int>(std::ceil(m_device.right() - kDust));
    const int outerBottom = static_cast<int>(std::ceil(m_device.bottom() - kDust));
    m_outer = QRect(outerLeft, outerTop, std::max(0, outerRight - outerLeft),
                    std::max(0, outerBottom - outerTop));
    const double ratio = std::abs(toDevice.m11());
    m_line = std::max(1, static_cast<int>(std::floor(ratio + kDust)));
}

void DevicePixels::fill(QPainter& painter, const QRect& pixels, const QColor& colour) const {
    if (pixels.isEmpty()) return;
    // Whole pixels map back to logical coordinates that the raster engine rounds onto exactly
    // those pixels again.
    painter.fillRect(m_toLogical.mapRect(QRectF(pixels)), colour);
}

void DevicePixels::frame(QPainter& painter, const QColor& colour) const {
    const QRect r = m_inner;
    // At most half the width, so that opposite sides do not overlap, but at least one pixel: a
    // width of 3 turns a line of 2 into 1.
    const int w = std::min(m_line, std::max(1, r.width() / 2));
    const int h = std::min(m_line, std::max(1, r.height() / 2));
    fill(painter, QRect(r.left(), r.top(), r.width(), h), colour);
    // QRect::bottom() is the last row inside, hence the + 1 before stepping back h rows.
    fill(painter, QRect(r.left(), r.bottom() + 1 - h, r.width(), h), colour);
    fill(painter, QRect(r.left(), r.top(), w, r.height()), colour);
    fill(painter, QRect(r.right() + 1 - w, r.top(), w, r.height()), colour);
}

void DevicePixels::fillOutside(QPainter& painter, const QColor& colour) const {
    const QRect o = m_outer, r = m_inner;
    // Where inner and outer share an edge the strip has no thickness and fill skips it.
    fill(painter, QRect(o.left(), o.top(), o.width(), r.top() - o.top()), colour);
    fill(painter, QRect(o.left(), r.bottom() + 1, o.width(), o.bottom() - r.bottom()), colour);
    fill(painter, QRect(o.left(), o.top(), r.left() - o.left(), o.height()), colour);
    fill(painter, QRect(r.right() + 1, o.top(), o.right() - r.right(), o.height()), colour);
}

}  // namespace platform
