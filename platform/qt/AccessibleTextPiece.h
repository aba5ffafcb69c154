// AccessibleTextPiece: a piece of text behind Qt's accessibility text interface and nothing else,
// so that Qt's own rules of where characters, words, sentences and lines begin and end can be
// asked about a few kilobytes of a box's reading instead of all of it.
#pragma once

#include <QAccessibleTextInterface>
#include <QString>

#include <utility>

namespace platform {

class AccessibleTextPiece : public QAccessibleTextInterface {
public:
    explicit AccessibleTextPiece(QString text) : m_text(std::move(text)) {}

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return m_text.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    QString m_text;
};

}  // namespace platform
