/*
 * Measures the contrast of two colours and moves a colour towards black or white until it can be
 * read on a background. ReadableOn drives the rest: it tries the blends Mix makes one by one and
 * tests each with ContrastRatio, which rests on the luminance of both colours.
 */
#include "platform/qt/Contrast.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
}  // namespace

double RelativeLuminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Mix(const QColor& a, const QColor& b, double share) {
    const double s = std::clamp(share, 0.0, 1.0);
    const QColor x = a.toRgb(), y = b.toRgb();
    auto channel = [s](double p, double q) { return static_cast<float>(p + (q - p) * s); };
    return QColor::fromRgbF(channel(x.redF(), y.redF()), channel(x.greenF(), y.greenF()),
                            channel(x.blueF(), y.blueF()));
}

QColor ReadableOn(const QColor& preferred, const QColor& background, double ratio) {
    if (ContrastRatio(preferred, background) >= ratio) return preferred;
    const QColor target =
        ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background)
            ? QColor(Qt::black)
            : QColor(Qt::white);
    // In small steps from the start: on the way the colour may first pass through the
    // background's own luminance, so the ratio need not grow all along.
    constexpr int kSteps = 128;
    // Step 0 would be preferred, already tested above; the last step would be target, returned
    // below whether or not it reaches the ratio.
    for (int step = 1; step < kSteps; ++step) {
        const QColor c = Mix(preferred, target, static_cast<double>(step) / kSteps);
        if (ContrastRatio(c, background) >= ratio) return c;
    }
    return target;
}

}  // namespace platform
