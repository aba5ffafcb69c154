// CaptionPainter: how a dialog's own caption looks: its colours and the drawing of its
// background, text and close box.
//
// The caption sits beside the window manager's title bars, so it takes the desktop's neutral
// colours, as GTK's header bars and Breeze's title bars do: a shade of the window colour with the
// window's text colour on it, the active window told apart by its text's contrast, and a hairline
// under it where the client area begins. Every colour keeps text readable (at least 4.5:1) on
// whatever palette the desktop hands over.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

namespace platform {

struct CaptionColours {
    QColor background;
    QColor text;  // the caption's text and the close box's cross
    QColor hairline;
};

CaptionColours CaptionColoursOf(const QPalette& palette, bool active);

// The background over rect, with the hairline along its bottom.
void PaintCaptionBackground(QPainter& painter, const QRect& rect, const CaptionColours& colours);
// The text at the left of rect, elided to its width, centred from top to bottom.
void PaintCaptionText(QPainter& painter, const QRect& rect, const QString& text,
                      const QFontMetrics& metrics, const CaptionColours& colours);
// The close box's cross over rect; a shade under it while the mouse is over it or presses it.
void PaintCloseGlyph(QPainter& painter, const QRect& rect, const CaptionColours& colours,
                     bool hovered, bool pressed);

}  // namespace platform
