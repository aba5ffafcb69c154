#include "platform/qt/EditBoxAccessible.h"

#include <QAccessibleWidget>
#include <QByteArray>

#include "platform/qt/EditBox.h"
#include "platform/qt/TextCodec.h"

namespace platform {

namespace {

void AppendChar(QString& out, char32_t ch) {
    if (ch == TextCodec::kNotText)
        out.append(QChar(0xFFFD));
    else if (ch < 0x10000)
        out.append(QChar(static_cast<char16_t>(ch)));
    else
        out.append(QChar(QChar::highSurrogate(ch))), out.append(QChar(QChar::lowSurrogate(ch)));
}

int Units(char32_t ch) { return ch != TextCodec::kNotText && ch >= 0x10000 ? 2 : 1; }

// Texts up to this size are shown whole; larger ones as the piece around the caret.
constexpr qint64 kWholeText = 1 << 20;
constexpr qint64 kWindowRadius = 32 << 10;

class Accessible : public QAccessibleWidget,
                   public QAccessibleTextInterface,
                   public QAccessibleEditableTextInterface {
public:
    explicit Accessible(EditBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    EditBox* box() const { return static_cast<EditBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly();
        s.readOnly = box()->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return whole();
        return QAccessibleWidget::text(t);
    }

    // Text interface.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !box()->hasSelectedBytes()) return;
        const qint64 a = box()->anchorPosition(), c = box()->caretPosition();
        *start = unitOf(std::min(a, c));
        *end = unitOf(std::max(a, c));
    }
    int selectionCount() const override { return box()->hasSelectedBytes() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        box()->setSelection(box()->caretPosition(), box()->caretPosition());
    }
    void setSelection(int, int start, int end) override {
        box()->setSelection(byteOf(start), byteOf(end));
    }
    int cursorPosition() const override { return unitOf(box()->caretPosition()); }
    void setCursorPosition(int position) override {
        const qint64 at = byteOf(position);
        box()->setSelection(at, at);
    }
    QString text(int start, int end) const override { return whole().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(whole().size()); }
    QRect characterRect(int) const override {
        return box()->caretRect().translated(box()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint&) const override { return cursorPosition(); }
    void scrollToSubstring(int start, int) override { setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // Editable text interface.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        if (box()->isReadOnly()) return;
        const std::optional<QByteArray> bytes = box()->codec().fromUtf8(text.toUtf8());
        if (!bytes) return;
        QByteArray all = box()->bytes();
        const qint64 a = byteOf(start), b = byteOf(end);
        all.replace(a, b - a, *bytes);
        box()->setBytes(all);
        box()->setSelection(a + bytes->size(), a + bytes->size());
    }

private:
    // The bytes shown: all of them, or the piece around the caret.
    std::pair<qint64, qint64> shown() const {
        const qint64 size = box()->bytes().size();
        if (size <= kWholeText) return {0, size};
        return box()->textWindow(kWindowRadius);
    }
    QString whole() const {
        const QByteArray bytes = box()->bytes();
        const auto [from, to] = shown();
        QString out;
        out.reserve(to - from);
        const char* p = bytes.constData() + from;
        const char* end = bytes.constData() + to;
        while (p < end) {
            const TextCodec::Char c = box()->codec().next(p, end);
            AppendChar(out, c.ch);
            p += c.length;
        }
        return out;
    }
    int unitOf(qint64 pos) const {
        const QByteArray bytes = box()->bytes();
        const auto [from, to] = shown();
        const char* p = bytes.constData() + from;
        const char* end = bytes.constData() + std::clamp(pos, from, to);
        qint64 units = 0;
        while (p < end) {
            const TextCodec::Char c = box()->codec().next(p, bytes.constData() + to);
            units += Units(c.ch);
            p += c.length;
        }
        return static_cast<int>(std::min<qint64>(units, INT_MAX));
    }
    qint64 byteOf(int unit) const {
        const QByteArray bytes = box()->bytes();
        const auto [from, to] = shown();
        const char* begin = bytes.constData();
        const char* end = begin + to;
        const char* p = begin + from;
        for (int units = 0; p < end && units < unit;) {
            const TextCodec::Char c = box()->codec().next(p, end);
            units += Units(c.ch);
            p += c.length;
        }
        return p - begin;
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("platform::EditBox") && object && object->isWidgetType())
        return new Accessible(static_cast<EditBox*>(object));
    return nullptr;
}

}  // namespace

void InstallEditBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
