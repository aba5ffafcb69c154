// ChunkLayout: one chunk of an edit box's text shaped for drawing, with the x of every grapheme
// cluster boundary in it, so that the caret, a click and the drawing agree.
//
// Text runs are shaped with QTextLayout; tabs, control characters and bytes that are not text are
// items of their own (a control character or such a byte is drawn as a small labelled mark).
// Positions are relative to the chunk's start, which keeps them small and exact however far
// along a long line the chunk is. Tab stops count from the chunk's start too, so that a chunk's
// width never depends on the chunks before it; in lines of one chunk (all but those of more than
// some 512 bytes) they line up from line to line as usual. An input method's preedit text can be laid out inline at a
// cluster boundary; it adds width but no bytes.
#pragma once

#include <QPalette>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace platform {

class BoxMetrics;
class TextCodec;

// What a cluster counts as when moving or selecting by word.
enum class WordClass : quint8 { Space, Word, Punctuation, Hiragana, Katakana, Ideograph, Mark };

class ChunkLayout {
public:
    struct Stop {
        qint32 byte;    // a cluster boundary, from the chunk's start
        double x;       // its x, from the chunk's start
        WordClass cls;  // of the cluster that starts here (Space at the end)
    };
    struct Preedit {
        qint32 at = -1;  // a cluster boundary, or -1 for none
        QString text;
        int cursor = 0;  // in text's UTF-16 units
    };

    ChunkLayout(const char* bytes, qint32 length, const TextCodec& codec, const BoxMetrics& metrics,
                const Preedit* preedit = nullptr);

    double width() const { return m_width; }
    qint32 length() const { return m_length; }
    const std::vector<Stop>& stops() const { return m_stops; }

    // The x of the boundary at or before byte.
    double xOf(qint32 byte) const;
    // The boundary nearest to x.
    qint32 byteAt(double x) const;
    // The boundary before / after byte within the chunk, or -1 when there is none.
    qint32 previousStop(qint32 byte) const;
    qint32 nextStop(qint32 byte) const;
    WordClass classAt(qint32 byte) const;
    // The x of the caret inside the preedit text.
    double preeditCaretX() const { return m_preeditCaretX; }

    // Draws the chunk with its left edge at x and its line's top at y; bytes [selFrom, selTo)
    // are drawn selected.
    void draw(QPainter& painter, double x, double y, qint32 selFrom, qint32 selTo,
              const QPalette& palette, QPalette::ColorGroup group) const;

private:
    enum class Kind { Text, Mark, Tab, Preedit };
    struct Item {
        Kind kind;
        qint32 byte;
        qint32 length;
        double x;
        double width;
        int layout = -1;  // Text and Preedit: index into m_layouts
        char32_t mark = 0;
        std::vector<std::pair<qint32, int>> units;  // Text: byte offsets and their UTF-16 index
    };

    const BoxMetrics& m_metrics;
    qint32 m_length;
    double m_width = 0;
    double m_preeditCaretX = -1;
    std::vector<Item> m_items;
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    std::vector<Stop> m_stops;
};

}  // namespace platform
