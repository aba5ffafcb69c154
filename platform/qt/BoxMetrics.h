// BoxMetrics: the measures of an edit box's font that its layout needs: line height, tab stops,
// the labelled marks for bytes that are not text, and quick estimates of character advances for
// text that has not been laid out yet.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace platform {

class BoxMetrics {
public:
    explicit BoxMetrics(const QFont& font);

    // The font the box was given, and the one its text is shaped and drawn in: the same with a
    // colour emoji face (where one is installed) ahead of the system's fallbacks, which would
    // otherwise find a monochrome emoji in a text face first.
    const QFont& font() const { return m_font; }
    const QFont& textFont() const { return m_textFont; }
    const QFont& markFont() const { return m_markFont; }
    double lineHeight() const { return m_lineHeight; }
    double ascent() const { return m_ascent; }
    double tabWidth() const { return m_tabWidth; }
    // The x of the tab stop after x.
    double nextTabStop(double x) const;

    // The label of a mark: "NUL" .. "US", "DEL" for control characters, "xE3" for a byte that is
    // not text. ch is the character or, for a byte that is not text, 0x100 + the byte.
    static QString MarkLabel(char32_t ch);
    // A mark's width, for ch as in MarkLabel.
    double markWidth(char32_t ch) const;

    // An estimate of a character's advance: exact for most text, which has no kerning between
    // characters of different chunks to speak of.
    double advance(char32_t ch) const {
        if (ch < 0x80) return m_ascii[ch];
        return otherAdvance(ch);
    }

    // A printable ASCII character's advance in 1/64 pixels, for summing long runs quickly.
    qint32 asciiAdvance64(unsigned char ch) const { return m_ascii64[ch & 0x7F]; }
    // All of them, by byte value below 0x80.
    const qint32* asciiAdvances64() const { return m_ascii64.data(); }
    // UTF-8 text estimated a byte at a time, in 1/64 pixels: ASCII as above, a byte that starts
    // a character as the advance of a character typical of its range (kana and ideographs,
    // whose advances are alike, come out exact), a continuation byte as nothing and a byte that
    // never starts a character as its mark. Summing bytes keeps the chunk pass near the speed of
    // a copy; the layout measures what is shown.
    const qint32* utf8ByteAdvances64() const;
    // The estimates in 1/64 pixels: sums of them are exact, whatever their order or grouping, so
    // that a line's estimated width is the same however the text around it is cut.
    qint32 advance64(char32_t ch) const {
        if (ch < 0x80) return m_ascii64[ch];
        if (ch < 0x10000) {
            qint32& w = m_bmp64[ch];
            if (w < 0) w = static_cast<qint32>(std::lround(otherAdvance(ch) * 64));
            return w;
        }
        return static_cast<qint32>(std::lround(otherAdvance(ch) * 64));
    }
    qint32 markWidth64(char32_t ch) const {
        return static_cast<qint32>(std::lround(markWidth(ch) * 64));
    }
    qint64 nextTabStop64(qint64 x64) const {
        return std::llround(nextTabStop(static_cast<double>(x64) / 64) * 64);
    }

private:
    double otherAdvance(char32_t ch) const;

    QFont m_font;
    QFont m_textFont;
    QFont m_markFont;
    QFontMetricsF m_metrics;
    double m_lineHeight;
    double m_ascent;
    double m_tabWidth;
    std::array<double, 128> m_ascii{};
    std::array<qint32, 128> m_ascii64{};
    mutable std::array<qint32, 256> m_utf8Bytes64{};
    mutable bool m_utf8BytesMeasured = false;
    mutable std::array<double, 0x100 + 0x100> m_marks{};
    mutable std::vector<float> m_bmp;  // lazily measured, negative until then
    mutable std::vector<qint32> m_bmp64;  // the same in 1/64 pixels
    mutable std::unordered_map<char32_t, double> m_astral;
};

}  // namespace platform
