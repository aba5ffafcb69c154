#include "platform/qt/BoxMetrics.h"

#include <QChar>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <cmath>

namespace platform {

namespace {
constexpr int kTabColumns = 8;
// Space around a mark's label, in pixels.
constexpr double kMarkPadding = 3.0;

const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                       "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                       "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

bool ZeroWidth(char32_t ch) {
    switch (QChar::category(static_cast<uint>(ch))) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return true;
        default:
            return false;
    }
}
// Colour emoji faces Debian packages, the one the package recommends first.
const char* const kColourEmojiFamilies[] = {"Noto Color Emoji", "Twemoji", "Twitter Color Emoji",
                                            "JoyPixels"};

// Only behind a face that is installed: behind a generic name ("Sans Serif") the emoji face would
// be the first one found and draw every character it has, digits included.
QFont WithColourEmoji(const QFont& font) {
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    if (!QFontDatabase::hasFamily(families.first())) return font;
    for (const char* name : kColourEmojiFamilies) {
        const QString family = QString::fromLatin1(name);
        if (!QFontDatabase::hasFamily(family)) continue;
        if (families.contains(family)) return font;
        families << family;
        QFont withEmoji = font;
        withEmoji.setFamilies(families);
        return withEmoji;
    }
    return font;
}
}  // namespace

BoxMetrics::BoxMetrics(const QFont& font)
    : m_font(font),
      m_textFont(WithColourEmoji(font)),
      m_markFont(font),
      m_metrics(m_textFont),
      m_bmp(0x10000, -1.0f),
      m_bmp64(0x10000, -1) {
    m_markFont.setPointSizeF(std::max(1.0, QFontInfo(font).pointSizeF() * 0.75));
    // Small print in a box of its own: bold, so that its strokes come out solid and keep their
    // contrast instead of fading into the face.
    m_markFont.setWeight(QFont::Bold);
    m_lineHeight = std::ceil(m_metrics.height());
    m_ascent = m_metrics.ascent();
    m_tabWidth = std::max(1.0, m_metrics.horizontalAdvance(QLatin1Char(' ')) * kTabColumns);
    for (char32_t c = 0; c < 128; ++c)
        m_ascii[c] = (c < 0x20 || c == 0x7F) ? markWidth(c) : m_metrics.horizontalAdvance(QChar(c));
    for (std::size_t c = 0; c < 128; ++c)
        m_ascii64[c] = static_cast<qint32>(std::lround(m_ascii[c] * 64));
}

double BoxMetrics::nextTabStop(double x) const {
    return (std::floor(x / m_tabWidth + 1e-9) + 1) * m_tabWidth;
}

QString BoxMetrics::MarkLabel(char32_t ch) {
    if (ch < 0x20) return QString::fromLatin1(kControlNames[ch]);
    if (ch == 0x7F) return QStringLiteral("DEL");
    return QLatin1Char('x') + QString::number(static_cast<uint>(ch - 0x100) & 0xFF, 16)
                                  .toUpper()
                                  .rightJustified(2, u'0');
}

double BoxMetrics::markWidth(char32_t ch) const {
    const std::size_t slot = ch < 0x80 ? ch : 0x100 + ((ch - 0x100) & 0xFF);
    double& w = m_marks[slot];
    if (w == 0) w = QFontMetricsF(m_markFont).horizontalAdvance(MarkLabel(ch)) + 2 * kMarkPadding;
    return w;
}

double BoxMetrics::otherAdvance(char32_t ch) const {
    if (ch < 0x10000) {
        float& w = m_bmp[ch];
        if (w < 0)
            w = ZeroWidth(ch) ? 0.0f
                              : static_cast<float>(m_metrics.horizontalAdvance(QString(QChar(ch))));
        return w;
    }
    auto it = m_astral.find(ch);
    if (it != m_astral.end()) return it->second;
    const char32_t one[] = {ch};
    const double w = ZeroWidth(ch) ? 0.0 : m_metrics.horizontalAdvance(QString::fromUcs4(one, 1));
    m_astral.emplace(ch, w);
    return w;
}

const qint32* BoxMetrics::utf8ByteAdvances64() const {
    if (m_utf8BytesMeasured) return m_utf8Bytes64.data();
    m_utf8BytesMeasured = true;
    // Three characters stand for all: a letter for the two-byte forms and the scripts and
    // symbols of E0 to E2, a kana for the wide scripts (kana, ideographs, Hangul, emoji), and
    // a full-width letter for the forms of EF. Measuring one of each of many scripts would load
    // their fonts, the emoji's among them, on the first paste.
    const qint32 letter = advance64(0xE9), wide = advance64(0x3042), fullWidth = advance64(0xFF21);
    for (char32_t b = 0; b < 0x80; ++b) m_utf8Bytes64[b] = m_ascii64[b];
    for (char32_t b = 0x80; b < 0xC0; ++b) m_utf8Bytes64[b] = 0;
    for (char32_t b = 0xC0; b < 0x100; ++b) {
        qint32 w = markWidth64(0x100 + b);  // C0, C1, F5 to FF start nothing
        if (b >= 0xC2 && b <= 0xE2)
            w = letter;
        else if (b == 0xEF)
            w = fullWidth;
        else if (b >= 0xE3 && b <= 0xF4)
            w = wide;
        m_utf8Bytes64[b] = w;
    }
    return m_utf8Bytes64.data();
}

}  // namespace platform
