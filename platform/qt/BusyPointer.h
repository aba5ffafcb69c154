// BusyPointer: the busy pointer over the program's windows while a whole-box operation (a
// conversion, a large paste, setting a text) runs past half a second.
//
// The window's thread is busy all that while, so nothing can wait for the half second: a Scope
// starts the clock where such an operation begins, and the long loops inside it (copying,
// cutting and comparing large texts) call Poll, which puts the busy pointer up once half a
// second has gone. The outermost Scope takes it down again however it ends, by return or by
// exception. Without a Scope, Poll does nothing.
#pragma once

namespace platform {

class BusyPointer {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Cheap enough for a loop to call every megabyte or so.
    static void Poll();
    // Whether the busy pointer is up.
    static bool Shown();
};

}  // namespace platform
