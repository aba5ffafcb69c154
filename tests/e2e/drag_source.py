"""A drag's source of the test's own: drops text on a window the way another program would (XDND).

It offers one text type (UTF8_STRING by default), sends XdndEnter, XdndPosition and XdndDrop to the
target window itself, and answers the target's request for XdndSelection with the bytes exactly
as given, until the target says XdndFinished. Xlib through ctypes, as selection_owner.py.
"""

import ctypes
import select
import time

from selection_owner import (NONE, PROPERTY_CHANGE_MASK, PROPERTY_NOTIFY, SELECTION_NOTIFY,
                             SELECTION_REQUEST, XEvent, _xlib)

CLIENT_MESSAGE = 33
XDND_VERSION = 5


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


def drop(target, x_pos, y_pos, data, failure, offered="UTF8_STRING", timeout=20):
    """Drops data on window `target` at (x_pos, y_pos) on the screen; returns the targets the
    drop's receiver asked for. failure(message) when it does not finish."""
    x = _xlib()
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                  ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_void_p,
                                  ctypes.c_int]
    x.XGetAtomName.restype = ctypes.c_char_p
    x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    dpy = x.XOpenDisplay(None)
    if not dpy:
        raise failure("drag_source: cannot open the display")
    try:
        atom = lambda name: x.XInternAtom(dpy, name.encode(), 0)  # noqa: E731
        source = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
        x.XSelectInput(dpy, source, PROPERTY_CHANGE_MASK)
        kind = atom(offered)
        fd = x.XConnectionNumber(dpy)
        deadline = time.monotonic() + timeout

        def next_event():
            event = XEvent()
            while not x.XPending(dpy):
                left = deadline - time.monotonic()
                if left <= 0:
                    raise failure(f"the drop did not finish in {timeout} s")
                select.select([fd], [], [], left)
            x.XNextEvent(dpy, ctypes.byref(event))
            return event

        # A server time for the selection and the drop: that of a property change of our own.
        stamp = ctypes.create_string_buffer(b"x", 1)
        x.XChangeProperty(dpy, source, atom("QUORVEL_TEST_TIME"), atom("STRING"), 8, 0, stamp, 1)
        while True:
            event = next_event()
            if event.type == PROPERTY_NOTIFY and event.property.window == source:
                now = event.property.time
                break
        x.XSetSelectionOwner(dpy, atom("XdndSelection"), source, now)

        def send(message, *longs):
            event = XEvent()
            client = ctypes.cast(ctypes.pointer(event), ctypes.POINTER(ClientMessage)).contents
            client.type = CLIENT_MESSAGE
            client.window = target
            client.message_type = atom(message)
            client.format = 32
            for i, value in enumerate(longs):
                client.data[i] = value
            x.XSendEvent(dpy, target, 0, 0, ctypes.byref(event))
            x.XFlush(dpy)

        def client_message(event, name):
            if event.type != CLIENT_MESSAGE:
                return None
            client = ctypes.cast(ctypes.pointer(event), ctypes.POINTER(ClientMessage)).contents
            return client if client.message_type == atom(name) else None

        send("XdndEnter", source, XDND_VERSION << 24, kind, 0, 0)
        send("XdndPosition", source, 0, (round(x_pos) << 16) | round(y_pos), now,
             atom("XdndActionCopy"))
        while True:
            status = client_message(next_event(), "XdndStatus")
            if status:
                break
        if not status.data[1] & 1:
            raise failure("the target did not accept the drop")
        send("XdndDrop", source, 0, now)
        asked = []
        while True:
            event = next_event()
            if client_message(event, "XdndFinished"):
                return asked
            if event.type != SELECTION_REQUEST:
                continue
            request = event.request
            asked.append(x.XGetAtomName(dpy, request.target).decode())
            reply = XEvent()
            reply.selection.type = SELECTION_NOTIFY
            reply.selection.requestor = request.requestor
            reply.selection.selection = request.selection
            reply.selection.target = request.target
            reply.selection.time = request.time
            reply.selection.property = NONE
            if request.target == kind and request.property != NONE:
                buffer = ctypes.create_string_buffer(data, len(data))
                x.XChangeProperty(dpy, request.requestor, request.property, kind, 8, 0, buffer,
                                  len(data))
                reply.selection.property = request.property
            x.XSendEvent(dpy, request.requestor, 0, 0, ctypes.byref(reply))
            x.XFlush(dpy)
    finally:
        x.XCloseDisplay(dpy)
