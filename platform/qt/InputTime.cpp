#include "platform/qt/InputTime.h"

#include <QCoreApplication>
#include <QInputEvent>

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

}  // namespace

void TrackInputTime() {
    static InputTimeFilter* filter = nullptr;
    if (filter || !QCoreApplication::instance()) return;
    filter = new InputTimeFilter;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

std::uint32_t LatestInputTime() { return g_latest; }

}  // namespace platform
