// DevicePixels: lines and edges laid on the device's own pixels, whatever the device pixel ratio.
//
// At a fractional ratio (1.25, 1.5, 1.75) a widget's edge falls inside a device pixel, a line one
// unit wide covers one pixel and a half, and the neighbouring widgets' rounding may paint over the
// half that is left: the right and bottom edges of a frame vanish. Frames drawn through this class
// keep to the pixels that surely belong to the widget and are whole lines of whole pixels.
#pragma once

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace platform {

class DevicePixels {
public:
    // rect in the painter's coordinates, as it maps onto the painter's device.
    DevicePixels(const QPainter& painter, const QRectF& rect);

    // The device pixels whose every part lies inside the rectangle.
    QRect inner() const { return m_inner; }
    // The device pixels the rectangle touches at all.
    QRect outer() const { return m_outer; }
    // A line's width in device pixels: one at ratios below 2, then the ratio's whole part.
    int line() const { return m_line; }
    // Fills exactly the device pixels of `pixels`.
    void fill(QPainter& painter, const QRect& pixels, const QColor& colour) const;
    // A frame of line() pixels along the inside of inner().
    void frame(QPainter& painter, const QColor& colour) const;
    // The pixels between inner() and the rectangle's own edges, where a neighbour's rounding
    // leaves a sliver, filled with colour: the frame then sits on the colour around it.
    void fillOutside(QPainter& painter, const QColor& colour) const;

private:
    QTransform m_toLogical;
    QRectF m_device;
    QRect m_inner;
    QRect m_outer;
    int m_line;
};

}  // namespace platform
