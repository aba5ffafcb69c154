// OtherProgramWait: the event loop that runs while a box waits for another program's data, as
// the user sees that wait.
//
// The window keeps painting, but input does not reach it: a second paste, a drag or a menu would
// otherwise start inside the first. Most answers come at once, and input during the first half
// second is kept for after them, as if there had been no wait. Then the busy pointer says that the
// window waits, and from then on Escape or a mouse click ends the wait, and Alt+F4 or a window
// manager's close request ends it and goes on to close the window once the wait is over; other
// input is dropped.
#pragma once

#include <QObject>
#include <QTimer>

class QEventLoop;

namespace platform {

class OtherProgramWait : public QObject {
public:
    OtherProgramWait();
    ~OtherProgramWait() override;

    // Runs the event loop until finish() is called or the user ends the wait; false when the
    // user ended it (then every later run returns false at once). May be called once per step.
    bool run();
    // Ends the present run (from an event handler or a timer inside it).
    void finish();
    bool cancelled() const { return m_cancelled; }
    // Whether some wait is running now: a paste asked for inside one is refused.
    static bool active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancel();

    QEventLoop* m_loop = nullptr;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_busyShown = false;
    QTimer m_busy;
};

}  // namespace platform
