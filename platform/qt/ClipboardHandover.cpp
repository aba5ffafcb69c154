#include "platform/qt/ClipboardHandover.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/qt/XcbQueries.h"

namespace platform {

namespace {

// How long the end waits for the manager to say it has the copy. A manager converts a text of
// some megabytes in far less; one that is busy or hung must not hold the window's end up.
constexpr int kManagerWaitMs = 1000;
// How long the toolkit may take to learn that the manager has taken the clipboard over.
constexpr int kTakeOverWaitMs = 100;
// The largest copy in a type other than text that the manager is asked to keep. Text is what
// other programs paste; the program's own exact bytes are worth keeping while they are no burden
// on a manager that holds every copy in memory.
constexpr qsizetype kMostOtherBytes = qsizetype{16} << 20;

// What the manager is to convert the clipboard to: every text type the copy offers (the toolkit
// serves text/plain as UTF8_STRING too, the type most programs paste), and the others while they
// are small enough.
std::vector<xcb_atom_t> TargetsToSave(xcb_connection_t* c, const QMimeData& data) {
    std::vector<xcb_atom_t> targets;
    const QStringList formats = data.formats();
    if (formats.contains(QStringLiteral("text/plain")))
        targets.push_back(InternAtom(c, "UTF8_STRING"));
    for (const QString& format : formats) {
        if (!format.startsWith(QLatin1String("text/")) &&
            data.data(format).size() > kMostOtherBytes)
            continue;
        const xcb_atom_t atom = InternAtom(c, format.toLatin1().constData());
        if (atom != XCB_NONE) targets.push_back(atom);
    }
    return targets;
}

// The manager's answer to the request made from one window of ours.
class ManagerAnswer : public QAbstractNativeEventFilter {
public:
    explicit ManagerAnswer(xcb_window_t requestor) : m_requestor(requestor) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
        if (reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor != m_requestor)
            return false;
        loop.quit();
        return true;
    }

    QEventLoop loop;

private:
    xcb_window_t m_requestor;
};

// Asks the manager to save the copy and runs the event loop until it answers, or for
// kManagerWaitMs: the manager converts the clipboard while it works, and the toolkit, still the
// clipboard's owner, serves those conversions from the loop.
void AskManagerToSave(xcb_connection_t* c, xcb_atom_t manager, const QMimeData& data) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::vector<xcb_atom_t> targets = TargetsToSave(c, data);
    if (!screen || targets.empty()) return;
    // The list goes in a property of a window of our own, which the answer is sent to.
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = InternAtom(c, "QUORVEL_SAVE_TARGETS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(targets.size()), targets.data());
    ManagerAnswer answer(window);
    qGuiApp->installNativeEventFilter(&answer);
    xcb_convert_selection(c, window, manager, InternAtom(c, "SAVE_TARGETS"), property,
                          XCB_CURRENT_TIME);
    xcb_flush(c);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &answer.loop, &QEventLoop::quit);
    deadline.start(kManagerWaitMs);
    answer.loop.exec(QEventLoop::ExcludeUserInputEvents);
    qGuiApp->removeNativeEventFilter(&answer);
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

bool Owns(QClipboard* clipboard, QClipboard::Mode mode) {
    return mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
}

// Gives up what the toolkit still owns, so that it has nothing left to hand over itself when it
// shuts down (it would wait five seconds for a manager that does not answer). A selection another
// program has taken since, the manager above all, is left to that program: the toolkit learns of
// the change from an event on its way, which is let in first.
void GiveUp(xcb_connection_t* c, QClipboard* clipboard, xcb_window_t ours) {
    const std::pair<QClipboard::Mode, xcb_atom_t> selections[] = {
        {QClipboard::Clipboard, InternAtom(c, "CLIPBOARD")},
        {QClipboard::Selection, XCB_ATOM_PRIMARY},
    };
    for (const auto& [mode, selection] : selections) {
        QElapsedTimer waited;
        waited.start();
        while (Owns(clipboard, mode) && SelectionOwner(c, selection) != ours &&
               waited.elapsed() < kTakeOverWaitMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (Owns(clipboard, mode)) QThread::msleep(5);
        }
        if (Owns(clipboard, mode)) clipboard->clear(mode);
    }
}

}  // namespace

void HandOverClipboard() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool copied = clipboard->ownsClipboard();
    if (!copied && !clipboard->ownsSelection()) return;
    xcb_connection_t* c = x11->connection();
    const xcb_atom_t manager = InternAtom(c, "CLIPBOARD_MANAGER");
    // Without a manager the toolkit waits for nobody, and the copy ends with the program.
    if (manager == XCB_NONE || SelectionOwner(c, manager) == XCB_NONE) return;
    const xcb_window_t ours =
        SelectionOwner(c, copied ? InternAtom(c, "CLIPBOARD") : xcb_atom_t{XCB_ATOM_PRIMARY});
    if (copied) {
        if (const QMimeData* data = clipboard->mimeData()) AskManagerToSave(c, manager, *data);
    }
    GiveUp(c, clipboard, ours);
}

}  // namespace platform
