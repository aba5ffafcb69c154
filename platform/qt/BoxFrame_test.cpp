// Pixel tests of the boxes' frames and scroll-bar grooves at the device pixel ratios desktops
// use, fractional ones among them. Offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/EditBox.h"

namespace {

using platform::EditBox;

int Distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Whether a line crosses the row (or column) `across` within two device pixels of `along`: a
// pixel that stands off both the window around the box and the box's own face.
bool LineAt(const QImage& image, bool vertical, int across, double along, const QPalette& p) {
    const int first = static_cast<int>(std::floor(along)) - 2;
    for (int at = first; at <= first + 4; ++at) {
        const QPoint pt = vertical ? QPoint(at, across) : QPoint(across, at);
        if (!image.rect().contains(pt)) continue;
        const QColor c = image.pixelColor(pt);
        // Both distances must reach 24, so that a bare step from window to base, with no line
        // between, is not taken for one; in the dark palette these two are only 8 apart.
        if (Distance(c, p.color(QPalette::Window)) >= 24 &&
            Distance(c, p.color(QPalette::Base)) >= 24)
            return true;
    }
    return false;
}

// A window with the converter's two boxes at odd places, as dialog units put them.
class Boxes : public ::testing::Test {
protected:
    // The bars are always on, so that there are grooves to look at though the boxes hold no text.
    // The odd coordinates fall between device pixels at fractional ratios: 11 * 1.5 = 16.5 and 171
    // * 1.25 = 213.75.
    void SetUp() override {
        window.resize(403, 309);
        for (EditBox* box : {&upper, &lower}) {
            box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        upper.setGeometry(11, 11, 381, 131);
        lower.setGeometry(11, 171, 381, 127);
        window.show();
    }

    // Declared before the boxes: members are destroyed in reverse order, so the boxes leave their
    // parent before it goes, and it does not try to delete children that are not on the heap.
    QWidget window;
    EditBox upper{&window};
    EditBox lower{&window};
};

// All three colour groups are set, so that the colours hold whether or not the window is active.
QPalette DarkPalette() {
    QPalette p;
    for (const QPalette::ColorGroup g :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, QColor(0x35, 0x35, 0x35));
        p.setColor(g, QPalette::WindowText, QColor(0xEE, 0xEE, 0xEC));
        p.setColor(g, QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
        p.setColor(g, QPalette::Text, Qt::white);
    }
    return p;
}

// Renders the window into an image for each palette and ratio, so that no screen of that ratio is
// needed, and looks for lines where the edges of boxes and grooves must lie.
TEST_F(Boxes, FramesAndGroovesAreWholeAtEveryRatio) {
    const double ratios[] = {1.0, 1.25, 1.5, 1.75, 2.0};
    const std::pair<const char*, QPalette> palettes[] = {{"light", QPalette()},
                                                         {"dark", DarkPalette()}};
    for (const auto& [name, palette] : palettes)
        for (const double dpr : ratios) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(dpr));
            window.setPalette(palette);
            QImage image(QSize(std::ceil(window.width() * dpr), std::ceil(window.height() * dpr)),
                         QImage::Format_RGB32);
            // Must come before render, whose painter takes its scale from the image.
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::magenta);
            window.render(&image);
            // Read back from the window, since the default palette of the light case is filled in
            // from the application's.
            const QPalette& colours = window.palette();
            for (EditBox* box : {&upper, &lower}) {
                SCOPED_TRACE(box == &upper ? "upper box" : "lower box");
                // QRectF's right() and bottom() lie one past the last pixel, hence the - 1 below:
                // at 1.5 the upper box spans x = 16.5 to 588, so its right edge is sought around
                // 587.
                const QRectF r(QPointF(box->geometry().topLeft()) * dpr,
                               QSizeF(box->geometry().size()) * dpr);
                // Each edge at a quarter, half and three quarters of its length.
                for (const double t : {0.25, 0.5, 0.75}) {
                    const int x = static_cast<int>(r.left() + r.width() * t);
                    const int y = static_cast<int>(r.top() + r.height() * t);
                    EXPECT_TRUE(LineAt(image, false, x, r.top(), colours)) << "top edge at " << t;
                    EXPECT_TRUE(LineAt(image, false, x, r.bottom() - 1, colours)) << "bottom edge";
                    EXPECT_TRUE(LineAt(image, true, y, r.left(), colours)) << "left edge at " << t;
                    EXPECT_TRUE(LineAt(image, true, y, r.right() - 1, colours)) << "right edge";
                }
                // The grooves' edges towards the text.
                const QScrollBar* vertical = box->verticalScrollBar();
                const QScrollBar* horizontal = box->horizontalScrollBar();
                // A bar's own position is relative to its parent inside the box, so it is mapped
                // to the window, which is what the image shows.
                const QPointF v = QPointF(vertical->mapTo(&window, QPoint(0, 0))) * dpr;
                const QPointF h = QPointF(horizontal->mapTo(&window, QPoint(0, 0))) * dpr;
                const int midV = static_cast<int>(v.y() + vertical->height() * dpr / 2);
                const int midH = static_cast<int>(h.x() + horizontal->width() * dpr / 2);
                EXPECT_TRUE(LineAt(image, true, midV, v.x(), colours)) << "vertical groove's edge";
                EXPECT_TRUE(LineAt(image, false, midH, h.y(), colours))
                    << "horizontal groove's edge";
            }
            // HasFailure covers the whole test so far: after a first failure the images of later
            // ratios are saved as well.
            if (::testing::Test::HasFailure())
                image.save(QString("box-frames-%1-%2.png").arg(QLatin1String(name)).arg(dpr));
        }
}

}  // namespace
