/*
 * Picks the adapter class for a template item and gives the placement that adapters share unless
 * they override it.
 */
#include "platform/qt/ControlAdapter.h"

#include <QWidget>

#include "platform/qt/ButtonAdapter.h"
#include "platform/qt/EditAdapter.h"
#include "platform/qt/StaticAdapter.h"

namespace platform {

std::unique_ptr<ControlAdapter> ControlAdapter::create(const DialogItemTemplate& item,
                                                       const Context& context) {
    switch (item.cls) {
        case ControlClass::Button:
            return std::make_unique<ButtonAdapter>(item, context);
        case ControlClass::Edit:
            return std::make_unique<EditAdapter>(item, context);
        case ControlClass::Static:
            return std::make_unique<StaticAdapter>(item, context);
    }
    // Reached only if cls holds a value outside the cases above; the item then still gets an
    // adapter, so create never returns null.
    return std::make_unique<StaticAdapter>(item, context);
}

void ControlAdapter::place(const CRect& rc) {
    widget()->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
}

}  // namespace platform
