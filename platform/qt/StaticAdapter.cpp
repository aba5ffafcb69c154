/*
 * Shows a dialog template's static control as a QLabel, either an icon or a text. The style bits
 * choose between them in the constructor and again in place(). Text goes through showText(), both
 * at construction and on later changes, which turns access keys into rich text unless the style
 * forbids it.
 */
#include "platform/qt/StaticAdapter.h"

#include "platform/qt/IconRecord.h"
#include "platform/qt/Utf8.h"

namespace platform {

namespace {

// A static's text with "&" processing: "&&" is a literal ampersand, "&x" underlines x.
QString AccessKeyMarkup(const QString& text) {
    // Each character is escaped on its own, since the result is read as HTML: "R&&D <&x>" becomes
    // "R&amp;D &lt;<u>x</u>&gt;". A single "&" at the very end has nothing to underline and is
    // shown as it is.
    QString html;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            const QString c = QString(text[i]).toHtmlEscaped();
            html += text[i] == u'&' ? c : QStringLiteral("<u>%1</u>").arg(c);
        } else {
            html += QString(text[i]).toHtmlEscaped();
        }
    }
    return html;
}

// The type is a number in the masked bits, not a flag, so it is compared as a whole.
bool IsIcon(DWORD dwStyle) { return (dwStyle & SS_TYPEMASK) == SS_ICON; }

}  // namespace

StaticAdapter::StaticAdapter(const DialogItemTemplate& item, const Context& context)
    : m_label(new QLabel(context.parent)), m_dwStyle(item.dwStyle), m_text(item.pszText) {
    if (IsIcon(m_dwStyle)) {
        if (const IconRecord* icon = IconRecord::load(item.nResourceID)) {
            constexpr int size = IconRecord::kStandardSize;
            m_label->setPixmap(icon->pixmap(size, size, m_label->devicePixelRatioF()));
            m_label->resize(size, size);
        }
    } else {
        showText();
    }
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void StaticAdapter::setText(const CString& text) {
    m_text = text;
    showText();
}

void StaticAdapter::showText() {
    if (!m_label) return;
    const QString text = FromUtf8(m_text.View());
    // With SS_NOPREFIX every "&" is shown, and the explicit plain format keeps Qt from taking text
    // that looks like tags for markup.
    const bool plain = m_dwStyle & SS_NOPREFIX;
    m_label->setTextFormat(plain ? Qt::PlainText : Qt::RichText);
    m_label->setText(plain ? text : AccessKeyMarkup(text));
}

void StaticAdapter::place(const CRect& rc) {
    // An icon keeps the size set in the constructor; only the corner of rc counts for it.
    if (IsIcon(m_dwStyle))
        m_label->move(rc.left, rc.top);
    else
        ControlAdapter::place(rc);
}

}  // namespace platform
