#include "platform/qt/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

#include <chrono>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDelay = std::chrono::milliseconds(500);

// Only the window's thread opens Scopes; a thread that helps cut a large text polls its own
// state, which never has one, and so leaves the pointer alone.
thread_local int g_depth = 0;
thread_local Clock::time_point g_start;
thread_local bool g_shown = false;

}  // namespace

BusyPointer::Scope::Scope() {
    if (g_depth++ == 0) g_start = Clock::now();
}

BusyPointer::Scope::~Scope() {
    if (--g_depth > 0 || !g_shown) return;
    g_shown = false;
    if (qGuiApp) QGuiApplication::restoreOverrideCursor();
}

void BusyPointer::Poll() {
    if (g_depth == 0 || g_shown || Clock::now() - g_start < kDelay || !qGuiApp) return;
    g_shown = true;
    // The platform sends the pointer to the window system at once: no event loop runs until
    // the operation ends.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

bool BusyPointer::Shown() { return g_shown; }

}  // namespace platform
