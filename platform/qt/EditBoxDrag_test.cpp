// Drags of a selection inside one box, under a real X server: the pointer is moved through the
// XTEST extension, so that Qt's own drag runs its loop as it does for a person. Skipped where
// there is no X server.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <string>

#include "platform/qt/EditBox.h"

using platform::EditBox;

namespace {

template <qsizetype N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// The pointer of the X server in $DISPLAY, on a connection of its own. The libraries are looked
// up when the test runs, so that nothing is linked for them.
class FakePointer {
public:
    FakePointer()
        : m_x11(dlopen("libX11.so.6", RTLD_NOW)), m_xtst(dlopen("libXtst.so.6", RTLD_NOW)) {
        if (!m_x11 || !m_xtst) return;
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(m_x11, "XOpenDisplay"));
        m_flush = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XFlush"));
        m_close = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XCloseDisplay"));
        m_motion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            dlsym(m_xtst, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(m_xtst, "XTestFakeButtonEvent"));
        if (open && m_flush && m_close && m_motion && m_button) m_display = open(nullptr);
    }
    ~FakePointer() {
        if (m_display) m_close(m_display);
        if (m_xtst) dlclose(m_xtst);
        if (m_x11) dlclose(m_x11);
    }
    FakePointer(const FakePointer&) = delete;
    FakePointer& operator=(const FakePointer&) = delete;

    bool ok() const { return m_display != nullptr; }
    void move(QPoint global) {
        m_motion(m_display, -1, global.x(), global.y(), 0);
        m_flush(m_display);
    }
    void button(bool pressed) {
        m_button(m_display, 1, pressed ? 1 : 0, 0);
        m_flush(m_display);
    }

private:
    void* m_x11;
    void* m_xtst;
    void* m_display = nullptr;
    int (*m_flush)(void*) = nullptr;
    int (*m_close)(void*) = nullptr;
    int (*m_motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*m_button)(void*, unsigned, int, unsigned long) = nullptr;
};

struct DragCase {
    const char* name;
    qsizetype from, to;  // the selection dragged
    qsizetype dropAt;    // where the pointer is let go
    QByteArray want;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class BoxDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(BoxDrag, MovesTheSelectionAsOneStepOrLeavesIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "a drag needs a real X server";
    FakePointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTEST";
    const DragCase& c = GetParam();
    const QByteArray text = Bytes("hello world");
    EditBox box;
    box.resize(300, 120);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.activateWindow();
    box.setFocus();
    box.setBytes(text);
    auto globalOf = [&](qsizetype pos) {
        box.setSelection(pos, pos);
        const QRect caret = box.caretRect();
        return box.mapToGlobal(QPoint(caret.x(), caret.center().y()));
    };
    const QPoint grab = globalOf((c.from + c.to) / 2) + QPoint(2, 0);
    const QPoint drop = globalOf(c.dropAt) + QPoint(c.dropAt == text.size() ? 4 : 1, 0);
    box.setSelection(c.from, c.to);

    pointer.move(grab);
    QTest::qWait(50);
    pointer.button(true);
    QTest::qWait(50);
    // The drag starts with the first move past the drag distance and runs a loop of its own;
    // the rest of the gesture comes from within it.
    bool released = false;
    QTimer::singleShot(200, [&] {
        pointer.move(drop + QPoint(0, 1));
        QTimer::singleShot(150, [&] {
            pointer.move(drop);
            QTimer::singleShot(150, [&] {
                pointer.button(false);
                released = true;
            });
        });
    });
    pointer.move(grab + QPoint(QApplication::startDragDistance() + 4, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return released; }, 5000));
    QTest::qWait(300);

    EXPECT_EQ(box.bytes(), c.want);
    // One Ctrl+Z takes back the move whole; after it comes the step that set the text.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.bytes(), c.want == text ? QByteArray() : text);
}

INSTANTIATE_TEST_SUITE_P(
    , BoxDrag,
    ::testing::Values(DragCase{"DroppedOntoItself", 0, 5, 3, Bytes("hello world")},
                      DragCase{"MovedToTheEnd", 0, 5, 11, Bytes(" worldhello")},
                      DragCase{"MovedToTheStart", 6, 11, 0, Bytes("worldhello ")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
