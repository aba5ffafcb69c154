#include "platform/qt/X11Selection.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <cstring>

#include "platform/qt/OtherProgramWait.h"
#include "platform/qt/TransferLimits.h"
#include "platform/qt/XcbQueries.h"

namespace platform {

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

QByteArray AtomName(xcb_connection_t* c, xcb_atom_t atom) {
    if (atom == XCB_NONE) return {};
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    if (!reply) return {};
    QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

// Whether the owner window is one of this program's own: then Qt holds the data in the process.
bool OwnWindow(xcb_window_t window) {
    const QWindowList windows = QGuiApplication::allWindows();
    for (const QWindow* w : windows)
        if (w->handle() && static_cast<xcb_window_t>(w->winId()) == window) return true;
    return false;
}

// The events this program asked for on a window of another client; nothing when the window is
// already gone.
std::optional<uint32_t> OwnMaskOn(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!reply) return std::nullopt;
    const uint32_t mask = reply->your_event_mask;
    std::free(reply);
    return mask;
}

// Sets the events this program asks for on the window; false when the window is already gone.
bool SetOwnMask(xcb_connection_t* c, xcb_window_t window, uint32_t mask) {
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

// The conversions of one paste into a window of its own: the owner answers each with
// SelectionNotify, then either the whole reply in a property or, for a large one, INCR and piece
// after piece.
class Transfer : public QAbstractNativeEventFilter {
public:
    enum class Result { Done, Refused, Failed, Cancelled };

    Transfer(xcb_connection_t* c, xcb_window_t window, xcb_atom_t selection, xcb_window_t owner,
             std::uint32_t time, OtherProgramWait& wait)
        : m_c(c),
          m_window(window),
          m_property(InternAtom(c, "QUORVEL_PASTE")),
          m_selection(selection),
          m_owner(owner),
          m_time(time),
          m_incr(InternAtom(c, "INCR")),
          m_wait(wait) {
        m_started.start();
        m_progress.start();
        m_limits.setInterval(100);
        QObject::connect(&m_limits, &QTimer::timeout, [this] {
            if (!TransferGivenUp({m_started.elapsed(), m_progress.elapsed(), m_data.size()}))
                return;
            m_failed = true;
            m_wait.finish();
        });
        m_limits.start();
    }

    // Asks for one target and waits for all of its reply.
    Result convert(xcb_atom_t target, QByteArray* data, xcb_atom_t* type) {
        if (m_failed) return Result::Failed;
        m_state = State::Waiting;
        m_data.clear();
        m_type = XCB_NONE;
        xcb_convert_selection(m_c, m_window, m_selection, target, m_property, m_time);
        xcb_flush(m_c);
        m_progress.restart();
        while (m_state == State::Waiting || m_state == State::Incremental) {
            if (!m_wait.run()) return Result::Cancelled;
            if (m_failed) return Result::Failed;
        }
        switch (m_state) {
            case State::Done:
                *data = std::move(m_data);
                *type = m_type;
                return Result::Done;
            case State::Refused:
                return Result::Refused;
            default:
                return Result::Failed;
        }
    }

    // The owner gave the selection up or left: nothing more will come.
    void ownerGone() {
        m_failed = true;
        m_wait.finish();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
            case XCB_SELECTION_NOTIFY: {
                auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (notify->requestor != m_window) return false;
                if (m_state != State::Waiting || notify->selection != m_selection) return true;
                m_progress.restart();
                if (notify->property == XCB_NONE)
                    finish(State::Refused);
                else
                    readWhole();
                return true;
            }
            case XCB_PROPERTY_NOTIFY: {
                auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->window != m_window) return false;
                if (m_state == State::Incremental && change->atom == m_property &&
                    change->state == XCB_PROPERTY_NEW_VALUE) {
                    m_progress.restart();
                    readPiece();
                }
                return true;
            }
            case XCB_DESTROY_NOTIFY: {
                auto* gone = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
                if (gone->window == m_owner) ownerGone();
                return false;  // Qt may follow the window too
            }
            default:
                return false;
        }
    }

private:
    enum class State { Waiting, Incremental, Done, Refused, Failed };

    void finish(State state) {
        m_state = state;
        m_wait.finish();
    }

    // Reads and deletes the property: the whole reply, or the INCR notice that starts one in
    // pieces. Every byte is kept as the owner set it, a final zero byte included.
    bool read(QByteArray& into, xcb_atom_t* type) {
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
            offset += static_cast<uint32_t>(length) / 4;
        }
    }

    void readWhole() {
        QByteArray bytes;
        xcb_atom_t type = XCB_NONE;
        if (!read(bytes, &type)) return finish(State::Failed);
        if (type == m_incr) {
            m_state = State::Incremental;
            xcb_flush(m_c);
            return;
        }
        m_data = std::move(bytes);
        m_type = type;
        finish(State::Done);
    }

    void readPiece() {
        QByteArray piece;
        xcb_atom_t type = XCB_NONE;
        if (!read(piece, &type)) return finish(State::Failed);
        xcb_flush(m_c);
        if (piece.isEmpty()) {  // the last, empty piece
            m_type = type;
            return finish(State::Done);
        }
        m_type = type;
        m_data.append(piece);
    }

    xcb_connection_t* m_c;
    xcb_window_t m_window;
    xcb_atom_t m_property;
    xcb_atom_t m_selection;
    xcb_window_t m_owner;
    std::uint32_t m_time;
    xcb_atom_t m_incr;
    OtherProgramWait& m_wait;
    State m_state = State::Waiting;
    bool m_failed = false;
    QByteArray m_data;
    xcb_atom_t m_type = XCB_NONE;
    QElapsedTimer m_started;
    QElapsedTimer m_progress;
    QTimer m_limits;
};

std::vector<PasteFormat> OfferedAmong(xcb_connection_t* c, const QByteArray& targets) {
    std::vector<PasteFormat> out;
    const auto count = static_cast<std::size_t>(targets.size()) / sizeof(xcb_atom_t);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets.constData());
    for (const PasteFormat& format : PasteFormats()) {
        const xcb_atom_t atom = InternAtom(c, format.name);
        for (std::size_t i = 0; i < count; ++i) {
            xcb_atom_t offered;
            std::memcpy(&offered, atoms + i, sizeof offered);  // the array need not be aligned
            if (offered == atom) {
                out.push_back(format);
                break;
            }
        }
    }
    return out;
}

}  // namespace

bool IsX11() { return Connection() != nullptr; }

bool OtherProgramOwns(const char* selection) {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    const xcb_window_t owner = SelectionOwner(c, InternAtom(c, selection));
    return owner != XCB_NONE && !OwnWindow(owner);
}

SelectionData ReadSelection(const char* selectionName, std::uint32_t time,
                            const std::optional<QList<QByteArray>>& offered) {
    SelectionData out;
    xcb_connection_t* c = Connection();
    if (!c) return out;
    // One wait at a time: input that would start a second one does not reach the boxes, and
    // anything else that asks is refused rather than nested inside the first.
    if (OtherProgramWait::active()) {
        out.status = SelectionData::Status::Failed;
        return out;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t selection = InternAtom(c, selectionName);
    const xcb_window_t owner = SelectionOwner(c, selection);
    if (!screen || owner == XCB_NONE) {
        out.status = SelectionData::Status::NoText;
        return out;
    }
    if (OwnWindow(owner)) return out;  // Qt has the data in this process
    // An owner that leaves ends the wait at once: its window's DestroyNotify, and for the
    // clipboard and the primary selection Qt's report of an owner change.
    // What this program asked of the window before stays asked for afterwards.
    const std::optional<uint32_t> ownMask = OwnMaskOn(c, owner);
    if (!ownMask || !SetOwnMask(c, owner, *ownMask | XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        out.status = SelectionData::Status::Failed;
        return out;
    }

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    {
        OtherProgramWait wait;
        Transfer transfer(c, window, selection, owner, time, wait);
        qGuiApp->installNativeEventFilter(&transfer);
        QMetaObject::Connection changed;
        const bool clipboard = std::strcmp(selectionName, "CLIPBOARD") == 0;
        if (clipboard || std::strcmp(selectionName, "PRIMARY") == 0) {
            const QClipboard::Mode mode = clipboard ? QClipboard::Clipboard : QClipboard::Selection;
            changed = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                       [&transfer, mode](QClipboard::Mode m) {
                                           if (m == mode) transfer.ownerGone();
                                       });
        }

        auto settle = [&out](Transfer::Result result) {
            out.status = result == Transfer::Result::Cancelled ? SelectionData::Status::Cancelled
                                                                 : SelectionData::Status::Failed;
        };
        std::vector<PasteFormat> candidates;
        bool settled = false;
        if (offered) {
            candidates = PasteFormatsAmong(*offered);
        } else {
            QByteArray targets;
            xcb_atom_t type = XCB_NONE;
            const Transfer::Result listed =
                transfer.convert(InternAtom(c, "TARGETS"), &targets, &type);
            // The list's type is ATOM; a few owners name it TARGETS instead.
            if (listed == Transfer::Result::Done &&
                (type == XCB_ATOM_ATOM || type == InternAtom(c, "TARGETS"))) {
                candidates = OfferedAmong(c, targets);
            } else if (listed == Transfer::Result::Refused || listed == Transfer::Result::Done) {
                // An owner that lists no targets: its text types in turn, never our bytes,
                // which only an owner that lists them has.
                for (const PasteFormat& format : PasteFormats())
                    if (format.kind != PasteKind::Bytes) candidates.push_back(format);
            } else {
                settle(listed);
                settled = true;
            }
        }
        if (!settled) {
            out.status = SelectionData::Status::NoText;
            for (const PasteFormat& format : candidates) {
                QByteArray data;
                xcb_atom_t type = XCB_NONE;
                const Transfer::Result got =
                    transfer.convert(InternAtom(c, format.name), &data, &type);
                if (got == Transfer::Result::Refused) continue;
                if (got != Transfer::Result::Done) {
                    settle(got);
                    break;
                }
                out.status = SelectionData::Status::Done;
                out.format = format;
                out.replyType = AtomName(c, type);
                out.data = std::move(data);
                break;
            }
        }
        QObject::disconnect(changed);
        qGuiApp->removeNativeEventFilter(&transfer);
    }
    xcb_destroy_window(c, window);
    SetOwnMask(c, owner, *ownMask);  // an owner already gone answers with an error, which is fine
    xcb_flush(c);
    return out;
}

}  // namespace platform
