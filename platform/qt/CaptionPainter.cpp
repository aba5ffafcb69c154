#include "platform/qt/CaptionPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "platform/qt/Contrast.h"
#include "platform/qt/DevicePixels.h"

namespace platform {

namespace {
// How far the caption's background is shaded towards the text colour: enough to stand off the
// client area, little enough to stay the desktop's neutral tone.
constexpr double kActiveShade = 0.07;
constexpr double kInactiveShade = 0.035;
constexpr double kHairlineShade = 0.25;
// The least contrast of the caption's text, and where the inactive window's dimmed text stops.
constexpr double kReadable = 4.5;
constexpr double kDimmedFloor = 5.0;
constexpr double kMostDimming = 0.5;
}  // namespace

CaptionColours CaptionColoursOf(const QPalette& palette, bool active) {
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    const QColor window = palette.color(group, QPalette::Window);
    const QColor windowText = palette.color(group, QPalette::WindowText);
    CaptionColours c;
    c.background = Mix(window, windowText, active ? kActiveShade : kInactiveShade);
    c.hairline = Mix(window, windowText, kHairlineShade);
    QColor text = windowText;
    if (!active) {
        // Dimmed as far as it stays comfortably readable, and never further than halfway.
        for (double share = kMostDimming; share > 0; share -= 0.05) {
            const QColor dimmed = Mix(windowText, c.background, share);
            if (ContrastRatio(dimmed, c.background) >= kDimmedFloor) {
                text = dimmed;
                break;
            }
        }
    }
    // A palette whose text barely differs from its window still gets a readable caption.
    c.text = ReadableOn(text, c.background, kReadable);
    return c;
}

void PaintCaptionBackground(QPainter& painter, const QRect& rect, const CaptionColours& colours) {
    painter.fillRect(rect, colours.background);
    const DevicePixels pixels(painter, rect);
    const QRect inner = pixels.inner();
    pixels.fill(
        painter,
        QRect(inner.left(), inner.bottom() + 1 - pixels.line(), inner.width(), pixels.line()),
        colours.hairline);
}

void PaintCaptionText(QPainter& painter, const QRect& rect, const QString& text,
                      const QFontMetrics& metrics, const CaptionColours& colours) {
    if (rect.width() <= 0 || text.isEmpty()) return;
    painter.setPen(colours.text);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

void PaintCloseGlyph(QPainter& painter, const QRect& rect, const CaptionColours& colours,
                     bool hovered, bool pressed) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered || pressed) {
        QColor shade = colours.text;
        shade.setAlpha(pressed ? 64 : 32);
        painter.fillRect(rect, shade);
    }
    // A path in device-independent units: Qt draws it at the screen's own resolution, so the
    // cross stays sharp at any scale instead of being a stretched bitmap.
    const qreal inset = rect.height() * 0.3;
    const QRectF cross = QRectF(rect).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.moveTo(cross.topLeft());
    path.lineTo(cross.bottomRight());
    path.moveTo(cross.topRight());
    path.lineTo(cross.bottomLeft());
    painter.strokePath(
        path, QPen(colours.text, std::max(1.5, rect.height() / 10.0), Qt::SolidLine, Qt::RoundCap));
}

}  // namespace platform
