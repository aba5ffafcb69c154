#include "platform/qt/OtherProgramWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QWidget>

namespace platform {

namespace {

// How long a wait may last before the pointer says so.
constexpr int kBusyAfterMs = 500;

int g_running = 0;

bool IsCloseKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_F4 &&
           (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier |
                                Qt::MetaModifier)) == Qt::AltModifier;
}

}  // namespace

OtherProgramWait::OtherProgramWait() {
    ++g_running;
    m_busy.setSingleShot(true);
    connect(&m_busy, &QTimer::timeout, this, [this] {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyShown = true;
        if (m_loop) m_loop->quit();  // runs again, now taking the user's input
    });
    m_busy.start(kBusyAfterMs);
    QCoreApplication::instance()->installEventFilter(this);
}

OtherProgramWait::~OtherProgramWait() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_busyShown) QGuiApplication::restoreOverrideCursor();
    --g_running;
}

bool OtherProgramWait::active() { return g_running > 0; }

bool OtherProgramWait::run() {
    if (m_cancelled) return false;
    m_finished = false;
    while (!m_finished) {
        // Until the pointer says that the window waits, input waits too, and goes where it was
        // meant once a quick answer has come; from then on it may end the wait.
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(m_busyShown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        m_loop = nullptr;
    }
    return !m_cancelled;
}

void OtherProgramWait::finish() {
    m_finished = true;
    if (m_loop) m_loop->quit();
}

void OtherProgramWait::cancel() {
    m_cancelled = true;
    finish();
}

bool OtherProgramWait::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsCloseKey(key)) {
                // Let through: the window's own answer to Alt+F4 closes it from the event loop,
                // after the wait has ended.
                cancel();
                return false;
            }
            if (key->key() == Qt::Key_Escape) cancel();
            // Taken, so that no shortcut acts on it either.
            key->accept();
            return true;
        }
        case QEvent::Shortcut:
            return static_cast<QShortcutEvent*>(event)->key() !=
                   QKeySequence(Qt::ALT | Qt::Key_F4);
        case QEvent::Close:
            // A window manager's close request: the window's own handling goes on as usual.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                event->spontaneous())
                cancel();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            cancel();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        default:
            return false;
    }
}

}  // namespace platform
