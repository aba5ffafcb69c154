/*
 * Keeps the newest X11 time of the user's input in g_latest, which LatestInputTime() hands out.
 * Two filters write it: one on the application object takes the times of key and mouse button
 * events, the other reads drop messages before Qt handles them. TrackInputTime() installs both and
 * needs the application to exist; the drop filter is added only on X11. Both filters return false,
 * so they watch events without holding any back.
 */
#include "platform/qt/InputTime.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::uint32_t g_latest = 0;

class InputTimeFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: {
                // X11 times are 32-bit milliseconds; Qt carries them unchanged.
                const auto time = static_cast<QInputEvent*>(event)->timestamp();
                // Events the program makes itself are not spontaneous and are passed over; a time
                // of 0 must not replace a real one.
                if (time != 0 && event->spontaneous())
                    g_latest = static_cast<std::uint32_t>(time);
                break;
            }
            default:
                break;
        }
        return false;
    }
};

// The XdndDrop message carries the source's time of the drop; Qt keeps it to itself.
class DropTimeFilter : public QAbstractNativeEventFilter {
public:
    explicit DropTimeFilter(xcb_atom_t drop) : m_drop(drop) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as a drop is: A1 & 7F gives 21, the
        // client message type.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        // The third 32-bit item of an XdndDrop message is its time.
        if (client->type == m_drop && client->format == 32 && client->data.data32[2] != 0)
            g_latest = client->data.data32[2];
        return false;
    }

private:
    xcb_atom_t m_drop;
};

xcb_atom_t DropAtom(xcb_connection_t* c) {
    static const char name[] = "XdndDrop";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

}  // namespace

void TrackInputTime() {
    static InputTimeFilter* filter = nullptr;
    // Without an application nothing is recorded as installed, so a later call can still do it.
    if (filter || !QCoreApplication::instance()) return;
    filter = new InputTimeFilter;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        // Lives as long as the program: the event dispatcher holds on to it to the end.
        static auto* drops = new DropTimeFilter(DropAtom(x11->connection()));
        qGuiApp->installNativeEventFilter(drops);
    }
}

std::uint32_t LatestInputTime() { return g_latest; }

}  // namespace platform
