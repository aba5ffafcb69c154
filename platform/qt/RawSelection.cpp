/*
 * Fetches the selection over the X connection Qt already holds and blocks in a nested event loop
 * until the bytes are in. ReadRawUtf8Selection makes a window, installs a Transfer as native event
 * filter and then asks for the conversion; from there the arriving X events drive Transfer's
 * state. A notify event leads to one read, or to one read per new property value, until finish()
 * stops the loop. The state left at the end decides between text, nothing and an empty array.
 */
#include "platform/qt/RawSelection.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// How long the owner may stay silent before the transfer counts as failed.
constexpr int kSilenceMs = 10000;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    // The 0 passed above makes the server create an unknown name, so XCB_NONE here means that the
    // request itself failed.
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// One transfer into a window of its own: the selection's owner answers with SelectionNotify,
// then either the whole text in a property or, for a large one, INCR and piece after piece.
class Transfer : public QAbstractNativeEventFilter {
public:
    Transfer(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
        : m_c(c), m_window(window), m_property(property), m_incr(Atom(c, "INCR")) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // SelectionNotify is sent by another client, which sets the top bit of response_type;
        // without the mask it would match no case.
        switch (event->response_type & 0x7F) {
            case XCB_SELECTION_NOTIFY: {
                auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                // Qt's own selection requests pass through this filter too. Events for other
                // windows must go on to Qt, while those for this window stop here.
                if (notify->requestor != m_window) return false;
                m_progress.restart();
                if (notify->property == XCB_NONE)
                    finish(State::NotOffered);
                else
                    readWhole();
                return true;
            }
            case XCB_PROPERTY_NOTIFY: {
                auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->window != m_window) return false;
                // The owner's first write also raises a property event, but the state is still
                // Waiting then, so it is left for SelectionNotify. The deletions done by read()
                // raise events as well, with another change->state, and would otherwise be read as
                // empty pieces and end the text early.
                if (m_state == State::Incremental && change->atom == m_property &&
                    change->state == XCB_PROPERTY_NEW_VALUE) {
                    m_progress.restart();
                    readPiece();
                }
                return true;
            }
            default:
                return false;
        }
    }

    enum class State { Waiting, Incremental, Done, NotOffered, Failed };
    State state() const { return m_state; }
    QByteArray take() { return std::move(m_data); }
    // Each answer restarts the clock, so the limit applies to a pause and not to the whole
    // transfer: a large text may take minutes if its pieces keep coming. Before start() it is
    // never too long.
    bool silentTooLong() const { return m_progress.isValid() && m_progress.elapsed() > kSilenceMs; }
    void start() { m_progress.start(); }

    QEventLoop loop;

private:
    void finish(State state) {
        m_state = state;
        loop.quit();
    }

    // Reads and deletes the property: the whole text, or the INCR notice that starts a transfer
    // in pieces.
    bool read(QByteArray& into, xcb_atom_t* type) {
        // The server deletes the property only with the reply that leaves no bytes after it, so a
        // value that needs several replies stays in place until its end is read.
        for (uint32_t offset = 0;;) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                m_c,
                xcb_get_property(m_c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, offset,
                                 0x1FFFFFFF),
                nullptr);
            if (!reply) return false;
            *type = reply->type;
            const int length = xcb_get_property_value_length(reply);
            into.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
            const uint32_t after = reply->bytes_after;
            std::free(reply);
            if (after == 0) return true;
            // X counts the offset in units of four bytes: after a partial reply of 4000 bytes the
            // next one starts at 1000.
            offset += static_cast<uint32_t>(length) / 4;
        }
    }

    void readWhole() {
        QByteArray bytes;
        xcb_atom_t type = XCB_NONE;
        if (!read(bytes, &type)) return finish(State::Failed);
        // With INCR the property holds no text, so the bytes read are dropped. Its deletion in
        // read() tells the owner to write the first piece.
        if (type == m_incr) {
            m_state = State::Incremental;
            xcb_flush(m_c);
            return;
        }
        m_data = std::move(bytes);
        finish(State::Done);
    }

    void readPiece() {
        QByteArray piece;
        xcb_atom_t type = XCB_NONE;
        // A failed read ends the transfer with Failed, and the caller then never gets the pieces
        // collected so far as if they were the whole text.
        if (!read(piece, &type)) return finish(State::Failed);
        xcb_flush(m_c);
        if (piece.isEmpty()) return finish(State::Done);  // the last, empty piece
        m_data.append(piece);
    }

    xcb_connection_t* m_c;
    xcb_window_t m_window;
    xcb_atom_t m_property;
    xcb_atom_t m_incr;
    State m_state = State::Waiting;
    QByteArray m_data;
    QElapsedTimer m_progress;
};

}  // namespace

std::optional<QByteArray> ReadRawUtf8Selection(QClipboard::Mode mode) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return std::nullopt;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if ((mode == QClipboard::Clipboard && clipboard->ownsClipboard()) ||
        (mode == QClipboard::Selection && clipboard->ownsSelection()))
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return std::nullopt;

    const xcb_atom_t selection =
        mode == QClipboard::Selection ? xcb_atom_t{XCB_ATOM_PRIMARY} : Atom(c, "CLIPBOARD");
    const xcb_atom_t target = Atom(c, "UTF8_STRING");
    const xcb_atom_t property = Atom(c, "QUORVEL_PASTE");
    const xcb_window_t window = xcb_generate_id(c);
    // SelectionNotify reaches the requestor without a mask, but property changes must be selected,
    // or an incremental transfer would stop after its INCR notice.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    Transfer transfer(c, window, property);
    // The filter is in place before the request goes out, so no answer can pass it by.
    qGuiApp->installNativeEventFilter(&transfer);
    xcb_convert_selection(c, window, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    transfer.start();
    QTimer watch;
    // Stopping here leaves the state at Waiting or Incremental, which the switch below treats as
    // failed. With a check every 100 ms, a silent owner is given up shortly after ten seconds.
    QObject::connect(&watch, &QTimer::timeout, [&transfer] {
        if (transfer.silentTooLong()) transfer.loop.quit();
    });
    watch.start(100);
    // A quit() before exec() has no effect, so the loop is entered only while an answer is still
    // due. User input stays queued meanwhile, so no key or click is handled in the middle of the
    // paste.
    if (transfer.state() == Transfer::State::Waiting ||
        transfer.state() == Transfer::State::Incremental)
        transfer.loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The filter is a local object and must be out of Qt's list before it is destroyed.
    qGuiApp->removeNativeEventFilter(&transfer);
    xcb_destroy_window(c, window);
    xcb_flush(c);
    switch (transfer.state()) {
        case Transfer::State::Done:
            return transfer.take();
        case Transfer::State::NotOffered:
            return std::nullopt;
        default:
            return QByteArray();  // failed or stopped mid-transfer
    }
}

}  // namespace platform
