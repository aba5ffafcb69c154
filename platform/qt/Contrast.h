// Contrast: how readable one colour is on another, as the accessibility guidelines for the web
// measure it (relative luminance, ratios from 1:1 to 21:1), and colours adjusted to a ratio.
//
// The caption and the boxes' marks take their colours from whatever palette the desktop has; these
// keep their text readable on any of them, light, dark or odd.
#pragma once

#include <QColor>

namespace platform {

// 0 for black to 1 for white, by the eye's sensitivity to each channel.
double RelativeLuminance(const QColor& c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);
// a, with share (0 to 1) of b mixed in; opaque.
QColor Mix(const QColor& a, const QColor& b, double share);
// preferred itself where it has at least `ratio` against background; otherwise preferred moved
// towards black or white, whichever reads better on background, just far enough (or all the way,
// where even that does not reach the ratio).
QColor ReadableOn(const QColor& preferred, const QColor& background, double ratio);

}  // namespace platform
