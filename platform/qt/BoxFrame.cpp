/*
 * Replaces both scroll bars of an area with ones that paint themselves, and lays a child over the
 * whole area to paint its frame. An event filter on the area drives that overlay: it swallows the
 * area's own paint, follows its size, goes back on top when children arrive and repaints when
 * focus, enabled state or palette change. Frame and bars take their edges from DevicePixels and
 * share one outline colour, so that their lines match.
 */
#include "platform/qt/BoxFrame.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include "platform/qt/Contrast.h"
#include "platform/qt/DevicePixels.h"

namespace platform {

namespace {

QColor Outline(const QPalette& palette) {
    return Mix(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.3);
}

// Over the whole box, above its viewport and scroll bars, seeing no mouse. A QFocusFrame, as
// Qt's own frames drawn over a widget are, so that screen readers pass it by as a child of the box.
class FrameOverlay : public QFocusFrame {
public:
    explicit FrameOverlay(QAbstractScrollArea& area) : QFocusFrame(&area), m_area(area) {
        // Drops go to the viewport under it.
        setAttribute(Qt::WA_AcceptDrops, false);
        area.installEventFilter(this);
        // The filter sees only later resizes, so the first size is set here.
        setGeometry(area.rect());
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_area) return QFocusFrame::eventFilter(watched, event);
        switch (event->type()) {
            // The text is painted through events sent to the viewport, another object, so it is
            // unaffected.
            case QEvent::Paint:
                return true;  // the style's frame, which this one replaces
            case QEvent::Resize:
                setGeometry(m_area.rect());
                break;
            // A new child is stacked above its siblings and would cover the frame.
            case QEvent::ChildAdded:
            case QEvent::Show:
                raise();
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::EnabledChange:
            case QEvent::PaletteChange:
                update();
                break;
            default:
                break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (m_area.frameShape() == QFrame::NoFrame) return;
        QPainter painter(this);
        const DevicePixels pixels(painter, rect());
        const QPalette& pal = m_area.palette();
        // What the rounding leaves of the box outside the frame shows the window around it.
        pixels.fillOutside(painter, pal.color(QPalette::Window));
        pixels.frame(painter, m_area.hasFocus() ? pal.color(QPalette::Active, QPalette::Highlight)
                                                : Outline(pal));
    }

    // QFocusFrame follows a widget it is given; this one follows only its box, by the filter.
    bool event(QEvent* event) override { return QWidget::event(event); }

private:
    QAbstractScrollArea& m_area;
};

// A scroll bar that draws itself: the style still lays it out and handles the mouse.
class BoxScrollBar : public QScrollBar {
public:
    explicit BoxScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The rectangles come from the style, which also uses them to tell what the mouse is on,
        // so that drawing and clicks agree.
        auto part = [&](QStyle::SubControl sc) {
            return style()->subControlRect(QStyle::CC_ScrollBar, &option, sc, this);
        };
        QPainter painter(this);
        const QPalette& pal = palette();
        const QColor window = pal.color(QPalette::Window);
        const QColor text = pal.color(QPalette::WindowText);
        const QColor base = pal.color(QPalette::Base);
        // An empty range leaves nothing to scroll: the arrows are then dimmed and no thumb is
        // drawn, as for a disabled bar.
        const bool live = isEnabled() && maximum() > minimum();
        painter.fillRect(rect(), Mix(window, base, 0.5));

        // The edge towards the text, and the ones between the arrow buttons and the groove.
        const bool vertical = orientation() == Qt::Vertical;
        const DevicePixels whole(painter, rect());
        const QRect in = whole.inner(), out = whole.outer();
        const int line = whole.line();
        const QColor outline = Outline(pal);
        if (vertical) {
            // The strip between the outer and inner edge on the text side takes the text's
            // background; the line starts at the inner edge.
            whole.fill(painter, QRect(out.left(), out.top(), in.left() - out.left(), out.height()),
                       base);
            whole.fill(painter, QRect(in.left(), out.top(), line, out.height()), outline);
        } else {
            whole.fill(painter, QRect(out.left(), out.top(), out.width(), in.top() - out.top()),
                       base);
            whole.fill(painter, QRect(out.left(), in.top(), out.width(), line), outline);
        }
        for (const QStyle::SubControl sc :
             {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect button = part(sc);
            if (button.isEmpty()) continue;
            const QRect b = DevicePixels(painter, button).inner();
            const bool first = sc == QStyle::SC_ScrollBarSubLine;
            // The line lies inside the button, on its groove side. QRect's bottom() and right()
            // are the last pixel, hence the + 1: rows 0 to 16 with a line of 2 give 16 + 1 - 2 =
            // 15, so rows 15 and 16 are covered.
            const QRect edge =
                vertical
                    ? QRect(in.left(), first ? b.bottom() + 1 - line : b.top(), in.width(), line)
                    : QRect(first ? b.right() + 1 - line : b.left(), in.top(), line, in.height());
            whole.fill(painter, edge, outline);
            drawArrow(painter, button, first, live ? text : Mix(window, text, 0.3));
        }
        if (!live) return;
        const QRect slider = part(QStyle::SC_ScrollBarSlider);
        if (slider.isEmpty()) return;
        const bool pressed = isSliderDown();
        const bool hovered = underMouse() && slider.contains(mapFromGlobal(QCursor::pos()));
        const double share = pressed ? 0.55 : hovered ? 0.45 : 0.35;
        QPainterPath path;
        // One unit more is left on the side of the text, where the line runs: in a vertical bar a
        // slider 16 wide and 40 high gives a thumb 11 wide and 38 high.
        const QRectF thumb = QRectF(slider).adjusted(vertical ? 3 : 1, vertical ? 1 : 3,
                                                     vertical ? -2 : -1, vertical ? -1 : -2);
        path.addRoundedRect(thumb, 2, 2);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, Mix(window, text, share));
    }

private:
    void drawArrow(QPainter& painter, const QRect& button, bool towardsStart, const QColor& c) {
        const QPointF centre = QRectF(button).center();
        const double r = std::max(2.0, std::min(button.width(), button.height()) * 0.2);
        QPainterPath path;
        if (orientation() == Qt::Vertical) {
            // The sign of tip turns the triangle: for a 16 by 16 button r is 3.2, and towards the
            // start the point lies 2.56 above the centre and the base 1.6 below.
            const double tip = towardsStart ? -r : r;
            path.moveTo(centre + QPointF(0, tip * 0.8));
            path.lineTo(centre + QPointF(-r, -tip * 0.5));
            path.lineTo(centre + QPointF(r, -tip * 0.5));
        } else {
            const double tip = towardsStart ? -r : r;
            path.moveTo(centre + QPointF(tip * 0.8, 0));
            path.lineTo(centre + QPointF(-tip * 0.5, -r));
            path.lineTo(centre + QPointF(-tip * 0.5, r));
        }
        path.closeSubpath();
        // Keeps the antialiasing to the arrow, as the next button's straight edge is drawn with
        // the same painter.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, c);
        painter.restore();
    }
};

}  // namespace

// The area takes ownership of the bars and deletes the ones they replace. The overlay is made
// last, so that it starts out above both, and belongs to the area as its child.
void InstallBoxFrame(QAbstractScrollArea& area) {
    area.setVerticalScrollBar(new BoxScrollBar(Qt::Vertical));
    area.setHorizontalScrollBar(new BoxScrollBar(Qt::Horizontal));
    new FrameOverlay(area);
}

}  // namespace platform
