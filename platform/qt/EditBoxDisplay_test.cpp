// Pixel tests of the edit box: the palette's colours, the view after a set or a paste, the far end
// of a very long line, and device pixel ratios. Offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/Contrast.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/FontResolver.h"

using platform::EditBox;

namespace {

// Pixels of img inside rect that differ clearly from the background colour.
int InkPixels(const QImage& img, const QRect& rect, QColor background) {
    int ink = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(img.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(img.width() - 1, rect.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int d = std::abs(c.red() - background.red()) +
                          std::abs(c.green() - background.green()) +
                          std::abs(c.blue() - background.blue());
            if (d > 150) ++ink;
        }
    return ink;
}

// Columns of rect that hold ink: glyphs drawn on top of one another cover few of them.
int InkColumns(const QImage& img, const QRect& rect, QColor background) {
    int columns = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        if (InkPixels(img, QRect(x, rect.top(), 1, rect.height()), background) > 0) ++columns;
    return columns;
}

QImage Shot(EditBox& box) { return box.viewport()->grab().toImage(); }

class Shown : public ::testing::Test {
protected:
    void SetUp() override {
        box.resize(400, 80);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
    }
    QColor base() const { return box.palette().color(QPalette::Active, QPalette::Base); }
    EditBox box;
};

TEST_F(Shown, DarkPaletteTextIsLightOnDark) {
    QPalette dark = box.palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(g, QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(g, QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
        dark.setColor(g, QPalette::Highlight, QColor(0x30, 0x60, 0xC0));
        dark.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    box.setPalette(dark);
    box.setBytes(QByteArray("Light text \xE3\x81\x82 and a mark: ") + QByteArray(1, '\0'));
    const QImage shot = Shot(box);
    const QColor background(0x20, 0x20, 0x20);
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), background);
    const QRect line(0, 0, shot.width(), 20);
    EXPECT_GT(InkPixels(shot, line, background), 100) << "text pixels differ from the background";
    // The ink is light: the brightest pixels of the line are near the text colour.
    int light = 0;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < 20; ++y)
            if (shot.pixelColor(x, y).lightness() > 200) ++light;
    EXPECT_GT(light, 20);
}

TEST_F(Shown, MarksAreReadableSelectedAndNot) {
    box.setBytes(QByteArray("\x1B\xFF", 2));
    const QImage plain = Shot(box);
    box.selectAll();
    const QImage selected = Shot(box);
    const QColor highlight = box.palette().color(QPalette::Active, QPalette::Highlight);
    const QRect line(0, 0, 80, 20);
    EXPECT_GT(InkPixels(plain, line, base()), 40);
    EXPECT_GT(InkPixels(selected, line, highlight), 40)
        << "a selected mark stands out of the highlight";
}

// Palettes as the desktop's GTK themes hand them over, light and dark.
QPalette BoxPalette(bool dark) {
    QPalette p;
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, dark ? QColor(0x2D, 0x2D, 0x2D) : QColor(Qt::white));
        p.setColor(g, QPalette::Text, dark ? QColor(Qt::white) : QColor(0x2E, 0x34, 0x36));
        p.setColor(g, QPalette::Highlight,
                   dark ? QColor(0x15, 0x53, 0x9E) : QColor(0x35, 0x84, 0xE4));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::Window, dark ? QColor(0x35, 0x35, 0x35) : QColor(0xF6, 0xF5, 0xF4));
        p.setColor(g, QPalette::WindowText,
                   dark ? QColor(0xEE, 0xEE, 0xEC) : QColor(0x2E, 0x34, 0x36));
    }
    return p;
}

// The contrast of a mark's label against the mark's own face: the face is the commonest colour
// in rect other than `around`, the label's ink the pixel inside the face's bounds that differs
// most from it.
double MarkContrast(const QImage& img, const QRect& rect, QColor around) {
    std::map<QRgb, int> count;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) ++count[img.pixel(x, y)];
    count.erase(around.rgb());
    if (count.empty()) return 1;
    const QRgb face = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first;
    QRect bounds;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (img.pixel(x, y) == face) bounds |= QRect(x, y, 1, 1);
    double most = 1;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x)
            most = std::max(most, platform::ContrastRatio(img.pixelColor(x, y), QColor(face)));
    return most;
}

// Also in the desktop's own palette: run under Xvfb with GTK's dark theme, this is the one the
// desktop really hands over (see EditBoxX11.MarksUnderTheGtkDarkTheme).
TEST_F(Shown, MarksReadOnTheSelectionInLightAndDarkPalettes) {
    box.setBoxFont(QFont("IPAGothic", 9));
    const std::pair<const char*, QPalette> palettes[] = {{"light", BoxPalette(false)},
                                                         {"dark", BoxPalette(true)},
                                                         {"desktop's", QApplication::palette()}};
    for (const auto& [name, palette] : palettes) {
        box.setPalette(palette);
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(name) + (selected ? " selected" : ""));
            // NUL, then a byte that is no UTF-8: the two kinds of mark, a space apart.
            box.setBytes(QByteArray("\0 \xE3", 3));
            if (selected)
                box.selectAll();
            else
                box.setSelection(0, 0);
            const QImage shot = Shot(box);
            const QColor around = box.palette().color(
                QPalette::Active, selected ? QPalette::Highlight : QPalette::Base);
            const int height = box.fontMetrics().height();
            // The marks' faces: the first two runs of columns with something other than the
            // surrounding colour (below the focus frame's row, after the caret's column).
            auto inked = [&](int x) {
                for (int y = 2; y < height; ++y)
                    if (shot.pixel(x, y) != around.rgb()) return true;
                return false;
            };
            std::vector<QRect> faces;
            for (int x = 3; x < shot.width() && faces.size() < 2; ++x) {
                if (!inked(x)) continue;
                const int start = x;
                while (x < shot.width() && inked(x)) ++x;
                faces.push_back(QRect(start, 2, x - start, height - 2));
            }
            ASSERT_EQ(faces.size(), 2u);
            const double nul = MarkContrast(shot, faces[0], around);
            const double xe3 = MarkContrast(shot, faces[1], around);
            std::printf("%s%s (base %s, selection %s on %s): NUL %.1f:1, xE3 %.1f:1\n", name,
                        selected ? " selected" : "",
                        qPrintable(palette.color(QPalette::Base).name()),
                        qPrintable(palette.color(QPalette::HighlightedText).name()),
                        qPrintable(palette.color(QPalette::Highlight).name()), nul, xe3);
            EXPECT_GE(nul, 4.5);
            EXPECT_GE(xe3, 4.5);
        }
    }
}

TEST_F(Shown, AfterAPasteTheCaretAndTheTextBeforeItAreInView) {
    QByteArray line;
    while (line.size() < 2'000'000) line += "%E3%81%82";
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), line);
    QApplication::clipboard()->setMimeData(data);
    box.paste();
    EXPECT_EQ(box.caretPosition(), line.size());
    EXPECT_GT(box.horizontalScrollBar()->value(), 0);
    const QImage shot = Shot(box);
    const QRect caret = box.caretRect().translated(-box.viewport()->pos());
    ASSERT_TRUE(shot.rect().contains(caret.topLeft()));
    // The text just before the caret is drawn.
    const QRect before(std::max(0, caret.left() - 150), caret.top(), 140, caret.height());
    EXPECT_GT(InkPixels(shot, before, base()), 200);
}

TEST_F(Shown, AfterASetTheTextIsInView) {
    box.setBytes(QByteArray(3'000'000, 'W'));
    const QImage shot = Shot(box);
    EXPECT_GT(InkPixels(shot, QRect(0, 0, shot.width(), 20), base()), 500);
}

TEST_F(Shown, TheFarEndOfAVeryLongLineDrawsAsTheStart) {
    const QByteArray unit = "%E3%81%82%41";
    QByteArray line;
    line.reserve(30'000'000 + unit.size());
    while (line.size() < 30'000'000) line += unit;
    box.setBytes(line);
    const QImage start = Shot(box);
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(box.caretPosition(), line.size());
    const QImage end = Shot(box);
    const QRect caret = box.caretRect().translated(-box.viewport()->pos());
    const int span = 200;
    ASSERT_GT(caret.left(), span);
    const QRect atStart(2, 0, span, 20);
    const QRect atEnd(caret.left() - span, 0, span, 20);
    const int startInk = InkPixels(start, atStart, base());
    const int endInk = InkPixels(end, atEnd, base());
    const int startColumns = InkColumns(start, atStart, base());
    const int endColumns = InkColumns(end, atEnd, base());
    EXPECT_GT(startInk, 300);
    EXPECT_NEAR(endInk, startInk, startInk / 10);
    EXPECT_NEAR(endColumns, startColumns, startColumns / 10);
}

// The clearly coloured pixels of rect, and how many hues (in steps of 10 degrees) at least two of
// them have: a glyph in one ink colour has none of either.
struct Colouring {
    int pixels = 0;
    int hues = 0;
};
Colouring ColouringOf(const QImage& img, const QRect& rect) {
    int perHue[36] = {};
    Colouring result;
    for (int y = std::max(0, rect.top()); y <= std::min(img.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(img.width() - 1, rect.right()); ++x) {
            const QColor c = img.pixelColor(x, y).toHsv();
            if (c.hsvSaturation() <= 90 || c.value() <= 60) continue;
            ++result.pixels;
            ++perHue[c.hsvHue() / 10 % 36];
        }
    for (const int n : perHue)
        if (n >= 2) ++result.hues;
    return result;
}

// In the converter window's face (what its template asks for), whose fallbacks for emoji include
// a text face with a monochrome 😀, and at its 9 points. Run only where the recommended colour face
// is installed.
TEST_F(Shown, ColourEmojiDrawInColour) {
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "fonts-noto-color-emoji is not installed";
    box.setBoxFont(platform::ResolveDialogFont(QString::fromUtf8("ＭＳ Ｐゴシック"), 9));
    struct Case {
        const char* name;
        QByteArray utf8;
        int pixels, hues;  // at least
    };
    const Case cases[] = {
        // Yellow, orange and brown at this size; monochrome, it would have none.
        {"grinning face", "\xF0\x9F\x98\x80", 20, 3},
        // One skin tone; as two glyphs (a yellow hand and a swatch) or as empty boxes, other hues
        // or none.
        {"thumbs up, medium skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 20, 1},
        {"flag of Japan", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 8, 1},  // a red disc on white
        // The emoji face has digits and # too, but text keeps its own face.
        {"digits and #", "#1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.setBytes(c.utf8);
        QTest::keyClick(&box, Qt::Key_End);
        const QRect caret = box.caretRect().translated(-box.viewport()->pos());
        const QImage shot = Shot(box);
        // The text's cell: from the box's margin to the caret after it, both left out.
        const QRect cell(2, caret.top(), caret.left() - 3, caret.height());
        const Colouring colouring = ColouringOf(shot, cell);
        EXPECT_GE(colouring.pixels, c.pixels);
        EXPECT_GE(colouring.hues, c.hues);
        if (c.pixels == 0) {
            EXPECT_EQ(colouring.pixels, 0) << "text drawn in colour";
        }
    }
}

TEST(EditBoxPixelRatio, TextIsDrawnAtTheDevicesResolution) {
    EditBox box;
    box.resize(200, 40);
    box.setBytes("Crisp %E3");
    const QColor base = box.palette().color(QPalette::Active, QPalette::Base);
    int previous = 0;
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage image(QSize(200, 40) * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        box.render(&image);
        // More device pixels of ink at each step: drawn at the device's resolution, not scaled up
        // from a smaller picture.
        const int ink = InkPixels(image, image.rect(), base);
        EXPECT_GT(ink, previous + previous / 10);
        previous = ink;
        // Crisp: strokes reach full contrast, as a blurred picture's never do.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 60) ++dark;
        EXPECT_GT(dark, 20 * ratio);
    }
}

}  // namespace
