/*
 * Turns one chunk's bytes into items laid left to right and a list of cluster boundaries (stops),
 * then answers position queries and paints from them. The constructor does all the shaping: it
 * decodes character by character, gathers text into runs and closes a run at a tab, a mark or the
 * inlined preedit, while a running x places each item after the one before. Stops are added in
 * rising byte order, which the binary searches over them rely on. Drawing maps selected bytes to
 * UTF-16 units through the table kept with each text run.
 */
#include "platform/qt/ChunkLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

#include "platform/qt/BoxMetrics.h"
#include "platform/qt/Contrast.h"
#include "platform/qt/TextCodec.h"

namespace platform {

namespace {

// The contrast of a mark's label against its face: 7:1, as for small text.
constexpr double kMarkLabelContrast = 7.0;

// The order of the tests matters: QChar counts kana and ideographs as letters too, so their ranges
// must be tried before the general Word test or they would all come out as Word.
WordClass ClassOf(char32_t ch) {
    if (ch == ' ' || ch == '\t' || ch == 0x3000) return WordClass::Space;
    if (ch >= 0x3040 && ch <= 0x309F) return WordClass::Hiragana;
    if ((ch >= 0x30A0 && ch <= 0x30FF) || (ch >= 0xFF66 && ch <= 0xFF9F))
        return WordClass::Katakana;
    if ((ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0x3400 && ch <= 0x4DBF) ||
        (ch >= 0x20000 && ch <= 0x3FFFF) || ch == 0x3005)
        return WordClass::Ideograph;
    // The underscore is punctuation to QChar; naming it here keeps foo_bar one word.
    if (ch == '_' || QChar::isLetterOrNumber(static_cast<uint>(ch))) return WordClass::Word;
    if (QChar::isSpace(static_cast<uint>(ch))) return WordClass::Space;
    return WordClass::Punctuation;
}

// Shapes text as a single unwrapped line at the origin, so the caller places it by the point it
// draws at. Callers read lineAt(0) unchecked, so text must not be empty; flush and the preedit
// branch both test for that first.
std::unique_ptr<QTextLayout> Shape(const QString& text, const QFont& font,
                                   const QList<QTextLayout::FormatRange>& formats = {}) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    if (!formats.isEmpty()) layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

}  // namespace

// The bytes and the codec are read only during construction, but metrics is kept by reference and
// used again by draw, so it must outlive this object.
ChunkLayout::ChunkLayout(const char* bytes, qint32 length, const TextCodec& codec,
                         const BoxMetrics& metrics, const Preedit* inlined)
    : m_metrics(metrics), m_length(length) {
    const Preedit preedit = inlined ? *inlined : Preedit{};
    double x = 0;
    QString run;
    std::vector<std::pair<qint32, int>> units;
    qint32 runStart = 0;

    // Ends the pending run at byte `at`: shapes it as a whole, adds a stop for each cluster and
    // moves x past it. It must run before any other item is added, or that item would get the x
    // where the run began.
    auto flush = [&](qint32 at) {
        if (run.isEmpty()) return;
        auto layout = Shape(run, metrics.textFont());
        const QTextLine line = layout->lineAt(0);
        Item item{Kind::Text, runStart, at - runStart, x, line.horizontalAdvance(), 0, 0, {}};
        item.layout = static_cast<int>(m_layouts.size());
        // A closing entry for the run's end, so that a selection reaching it finds a unit. For
        // "a", a two-byte character and "b" the table is (0,0), (1,1), (3,2), (4,3).
        units.emplace_back(at, static_cast<int>(run.size()));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, run);
        for (qsizetype pos = 0; pos >= 0 && pos < run.size(); pos = finder.toNextBoundary()) {
            // Turns the boundary's UTF-16 index back into a byte offset. For "e" plus a two-byte
            // combining accent the only boundary here is index 0, so byte 1 gets no stop; the
            // run's end gets its stop from whatever follows.
            const auto unit = std::lower_bound(
                units.begin(), units.end(), static_cast<int>(pos),
                [](const std::pair<qint32, int>& u, int p) { return u.second < p; });
            const char32_t ch = run.at(pos).isHighSurrogate() && pos + 1 < run.size()
                                    ? QChar::surrogateToUcs4(run.at(pos), run.at(pos + 1))
                                    : run.at(pos).unicode();
            m_stops.push_back(
                {unit->first, x + line.cursorToX(static_cast<int>(pos)), ClassOf(ch)});
            if (finder.position() < 0) break;
        }
        item.units = std::move(units);
        units.clear();
        m_layouts.push_back(std::move(layout));
        x += item.width;
        m_items.push_back(std::move(item));
        run.clear();
    };

    const char* p = bytes;
    const char* end = bytes + length;
    bool preeditPlaced = false;
    while (true) {
        const auto at = static_cast<qint32>(p - bytes);
        // At the first character start from its place on (a caret set inside a character by
        // byte position still shows the preedit).
        if (!preeditPlaced && at >= preedit.at && preedit.at >= 0 && !preedit.text.isEmpty()) {
            preeditPlaced = true;
            flush(at);
            QTextLayout::FormatRange underline;
            underline.start = 0;
            underline.length = static_cast<int>(preedit.text.size());
            underline.format.setFontUnderline(true);
            auto layout = Shape(preedit.text, metrics.textFont(), {underline});
            const QTextLine line = layout->lineAt(0);
            m_preeditCaretX =
                x + line.cursorToX(std::clamp(preedit.cursor, 0, int(preedit.text.size())));
            // Length 0, and no stop is added: the preedit takes up width but no bytes. The stop at
            // this byte comes from what follows, so its x lies after the preedit.
            Item item{Kind::Preedit, at, 0, x, line.horizontalAdvance(), 0, 0, {}};
            item.layout = static_cast<int>(m_layouts.size());
            m_layouts.push_back(std::move(layout));
            x += item.width;
            m_items.push_back(std::move(item));
        }
        // Tested only after the preedit, so that one placed at the very end of the chunk, or in an
        // empty chunk, is still laid out.
        if (p >= end) break;
        const auto b = static_cast<unsigned char>(*p);
        // Bytes below 0x80 bypass the codec, so this relies on code pages in which such a byte at
        // a character's start is plain ASCII.
        const TextCodec::Char c = b < 0x80 ? TextCodec::Char{1, b} : codec.next(p, end);
        // CR and LF count as marks as well, so a line end included in length would be drawn as
        // one.
        const bool mark =
            c.ch == TextCodec::kNotText || c.ch == 0x7F || (c.ch < 0x20 && c.ch != '\t');
        if (mark || c.ch == '\t') {
            flush(at);
            Item item{mark ? Kind::Mark : Kind::Tab, at, c.length, x, 0, -1, 0, {}};
            // Adding 0x100 keeps undecodable bytes apart from control characters: byte 0xFF
            // becomes 0x1FF, while DEL stays 0x7F.
            item.mark = c.ch == TextCodec::kNotText ? 0x100 + b : c.ch;
            item.width = mark ? metrics.markWidth(item.mark) : metrics.nextTabStop(x) - x;
            m_stops.push_back({at, x, mark ? WordClass::Mark : WordClass::Space});
            x += item.width;
            m_items.push_back(std::move(item));
        } else {
            if (run.isEmpty()) runStart = at;
            units.emplace_back(at, static_cast<int>(run.size()));
            if (c.ch < 0x10000) {
                run.append(QChar(static_cast<char16_t>(c.ch)));
            } else {
                // A surrogate pair adds two UTF-16 units but has one table entry, so later indexes
                // run ahead of the character count.
                run.append(QChar(QChar::highSurrogate(c.ch)));
                run.append(QChar(QChar::lowSurrogate(c.ch)));
            }
        }
        p += c.length;
    }
    flush(length);
    // The closing stop, present even in an empty chunk, so the list is never empty.
    m_stops.push_back({length, x, WordClass::Space});
    m_width = x;
    // Reached when the preedit has a place but no text, or lies past the end: the caret then takes
    // the x of the stop at or before it.
    if (m_preeditCaretX < 0 && preedit.at >= 0) m_preeditCaretX = xOf(preedit.at);
}

// A byte inside a cluster gives the cluster's start: with stops at 0, 1 and 3, byte 2 gives the x
// of stop 1.
double ChunkLayout::xOf(qint32 byte) const {
    auto it = std::upper_bound(m_stops.begin(), m_stops.end(), byte,
                               [](qint32 b, const Stop& s) { return b < s.byte; });
    if (it == m_stops.begin()) return 0;
    return std::prev(it)->x;
}

qint32 ChunkLayout::byteAt(double x) const {
    qint32 best = 0;
    double distance = 1e300;
    // Every stop is tried because x need not rise with the byte offset in right-to-left text. On a
    // tie the earlier byte wins: halfway between the first two stops gives the first.
    for (const Stop& s : m_stops) {
        const double d = std::abs(s.x - x);
        if (d < distance) distance = d, best = s.byte;
    }
    return best;
}

// Strictly before: with stops at 0, 1 and 3, both 2 and 3 give 1, and 0 gives -1.
qint32 ChunkLayout::previousStop(qint32 byte) const {
    auto it = std::lower_bound(m_stops.begin(), m_stops.end(), byte,
                               [](const Stop& s, qint32 b) { return s.byte < b; });
    return it == m_stops.begin() ? -1 : std::prev(it)->byte;
}

qint32 ChunkLayout::nextStop(qint32 byte) const {
    auto it = std::upper_bound(m_stops.begin(), m_stops.end(), byte,
                               [](qint32 b, const Stop& s) { return b < s.byte; });
    return it == m_stops.end() ? -1 : it->byte;
}

WordClass ChunkLayout::classAt(qint32 byte) const {
    auto it = std::upper_bound(m_stops.begin(), m_stops.end(), byte,
                               [](qint32 b, const Stop& s) { return b < s.byte; });
    return it == m_stops.begin() ? WordClass::Space : std::prev(it)->cls;
}

void ChunkLayout::draw(QPainter& painter, double x, double y, qint32 selFrom, qint32 selTo,
                       const QPalette& palette, QPalette::ColorGroup group) const {
    const QColor text = palette.color(group, QPalette::Text);
    const QColor highlight = palette.color(group, QPalette::Highlight);
    const QColor highlightedText = palette.color(group, QPalette::HighlightedText);
    const QColor base = palette.color(group, QPalette::Base);
    const double height = m_metrics.lineHeight();
    for (const Item& item : m_items) {
        const qint32 from = std::max(selFrom, item.byte);
        const qint32 to = std::min(selTo, item.byte + item.length);
        // The overlap of two half-open ranges: item [4, 9) with selection [2, 6) gives [4, 6). A
        // preedit has no bytes and so is never selected.
        const bool selected = item.length > 0 && from < to;
        switch (item.kind) {
            case Kind::Text:
            case Kind::Preedit: {
                QList<QTextLayout::FormatRange> selections;
                if (item.kind == Kind::Text && selected) {
                    auto unit = [&](qint32 b) {
                        // Finds the first character starting at or after b, so a selection edge
                        // inside a character moves to the next one.
                        auto it = std::lower_bound(
                            item.units.begin(), item.units.end(), b,
                            [](const std::pair<qint32, int>& u, qint32 v) { return u.first < v; });
                        return it == item.units.end() ? item.units.back().second : it->second;
                    };
                    QTextLayout::FormatRange range;
                    range.start = unit(from);
                    range.length = unit(to) - range.start;
                    range.format.setBackground(highlight);
                    range.format.setForeground(highlightedText);
                    selections.append(range);
                }
                painter.setPen(text);
                m_layouts[static_cast<std::size_t>(item.layout)]->draw(
                    &painter, QPointF(x + item.x, y), selections);
                break;
            }
            case Kind::Tab:
                if (selected)
                    painter.fillRect(QRectF(x + item.x, y, item.width, height), highlight);
                break;
            case Kind::Mark: {
                if (selected)
                    painter.fillRect(QRectF(x + item.x, y, item.width, height), highlight);
                const QFontMetricsF marks(m_metrics.markFont());
                // The face stays at least a pixel clear of the line's top and bottom: a line of 20
                // and a mark font of 10 give a height of 12, starting 4 below y.
                const double h = std::min(height - 2, marks.height() + 2);
                const QRectF box(x + item.x + 1, y + (height - h) / 2, item.width - 2, h);
                QPainterPath path;
                path.addRoundedRect(box, 3, 3);
                // The pen, font and antialiasing set for the mark must not carry over to whatever
                // is painted next.
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                // The label is small print: it keeps more contrast against the face than body
                // text needs, whatever the palette's selection colours are.
                const QColor face = selected ? highlightedText : text;
                painter.fillPath(path, face);
                painter.setPen(ReadableOn(selected ? highlight : base, face, kMarkLabelContrast));
                painter.setFont(m_metrics.markFont());
                painter.drawText(box, Qt::AlignCenter, BoxMetrics::MarkLabel(item.mark));
                painter.restore();
                break;
            }
        }
    }
}

}  // namespace platform
