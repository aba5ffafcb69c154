// What the user's input does while a box waits for another program: which input ends the wait,
// and which reaches the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/qt/OtherProgramWait.h"

using platform::OtherProgramWait;

namespace {

// Counts the input that reaches it.
class Target : public QWidget {
public:
    int reached = 0;

protected:
    // Counts before the widget handles the event. A filter on the application sees events earlier
    // still, so whatever the wait takes is never counted.
    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
                ++reached;
                break;
            default:
                break;
        }
        return QWidget::event(e);
    }
};

// Returned as a bare pointer because postEvent() takes ownership of it.
QEvent* Key(int key, Qt::KeyboardModifiers mods = {}) {
    return new QKeyEvent(QEvent::KeyPress, key, mods);
}

QEvent* Press() {
    return new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                           Qt::LeftButton, Qt::LeftButton, {});
}

QEvent* Wheel() {
    return new QWheelEvent(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, {},
                           Qt::NoScrollPhase, false);
}

struct Case {
    const char* what;
    std::function<QEvent*()> make;
    // Independent of the next field: Alt+F4 both ends the wait and reaches the window.
    bool endsTheWait;
    bool reachesTheWindow;
};

TEST(OtherProgramWait, EscapeAClickAndAltF4EndItAndNothingElseReachesTheWindow) {
    const Case cases[] = {
        {"Escape", [] { return Key(Qt::Key_Escape); }, true, false},
        {"a click", Press, true, false},
        {"Alt+F4, which goes on to the window", [] { return Key(Qt::Key_F4, Qt::AltModifier); },
         true, true},
        {"a letter", [] { return Key(Qt::Key_A); }, false, false},
        {"Ctrl+V", [] { return Key(Qt::Key_V, Qt::ControlModifier); }, false, false},
        {"Return", [] { return Key(Qt::Key_Return); }, false, false},
        {"the wheel", Wheel, false, false},
    };
    for (const Case& c : cases) {
        // Also the context of the timer below, so a timer left over when the input ended the wait
        // goes with this widget and never calls the destroyed wait.
        Target target;
        // New for each case, since a cancelled wait stays cancelled.
        OtherProgramWait wait;
        EXPECT_TRUE(OtherProgramWait::active());
        // Posted, so it is delivered only inside run(). The loop there first holds back input from
        // the window system, but not posted events, so the case need not last until the busy
        // pointer shows.
        QCoreApplication::postEvent(&target, c.make());
        // Queued after the input: ends a wait that the input did not end.
        QTimer::singleShot(0, &target, [&wait] { wait.finish(); });
        EXPECT_EQ(wait.run(), !c.endsTheWait) << c.what;
        EXPECT_EQ(wait.cancelled(), c.endsTheWait) << c.what;
        EXPECT_EQ(target.reached, c.reachesTheWindow ? 1 : 0) << c.what;
        if (c.endsTheWait) {
            // Has to return without a loop, as nothing is set up here to end one.
            EXPECT_FALSE(wait.run()) << c.what << ": a later step waits no more";
        }
    }
    // Each wait has left its scope by now, which brings the count of running waits back to zero.
    EXPECT_FALSE(OtherProgramWait::active());
}

TEST(OtherProgramWait, InputReachesTheWindowAgainOnceTheWaitIsOver) {
    Target target;
    {
        // The block's end destroys the wait, and with it the filter on the application.
        OtherProgramWait wait;
        QTimer::singleShot(0, &target, [&wait] { wait.finish(); });
        EXPECT_TRUE(wait.run());
    }
    QCoreApplication::postEvent(&target, Key(Qt::Key_A));
    // Delivers the key without an event loop, still past the application's filters: one left
    // installed would take it and reached would stay 0.
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(target.reached, 1);
}

}  // namespace
