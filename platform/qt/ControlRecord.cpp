#include "platform/qt/ControlRecord.h"

#include <QGuiApplication>
#include <QWidget>

#include <string_view>

#include "platform/Wnd.h"
#include "platform/qt/DialogRecord.h"
#include "platform/qt/Utf8.h"

namespace platform {

namespace {

// What a screen reader calls a control and says of it: the string with the control's identifier,
// where the string table has one, as "description\nname" (a string without a line feed is the
// name alone), so that the two are never the same words read twice; a picture of the
// application's icon is named after the application.
void SetAccessibleName(QWidget* w, const DialogItemTemplate& item) {
    CString text;
    if (item.nID != IDC_STATIC && text.LoadString(static_cast<UINT>(item.nID))) {
        const std::string_view all = text.View();
        const std::size_t cut = all.find('\n');
        w->setAccessibleName(FromUtf8(cut == all.npos ? all : all.substr(cut + 1)));
        if (cut != all.npos) w->setAccessibleDescription(FromUtf8(all.substr(0, cut)));
    } else if (item.cls == ControlClass::Static && (item.dwStyle & SS_TYPEMASK) == SS_ICON)
        w->setAccessibleName(QGuiApplication::applicationDisplayName());
}

}  // namespace

ControlRecord::ControlRecord(DialogRecord& dialog, const DialogItemTemplate& item, const CRect& rc)
    : ControlRecord(std::make_unique<CWnd>(), dialog, item, rc) {}

// The CWnd is made first, so that the base can point it at this record.
ControlRecord::ControlRecord(std::unique_ptr<CWnd> wnd, DialogRecord& dialog,
                             const DialogItemTemplate& item, const CRect& rc)
    : WindowRecord(*wnd), m_ownWnd(std::move(wnd)), m_item(item) {
    const UINT nID = static_cast<UINT>(item.nID);
    m_adapter = ControlAdapter::create(
        item,
        {.parent = dialog.client(),
         .font = dialog.font(),
         .notify =
             [&dialog, nID, this](UINT code) {
                 dialog.deliver(WM_COMMAND, MAKEWPARAM(nID, code), reinterpret_cast<LPARAM>(this));
             },
         .bytesArrived =
             [&dialog](const std::vector<SamplePiece>& sample) { dialog.bytesArrived(sample); }});
    QWidget* w = m_adapter->widget();
    attachTo(w);
    SetAccessibleName(w, item);
    m_adapter->place(rc);
    if (item.cls != ControlClass::Static)
        w->setFocusPolicy((item.dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    w->setVisible(item.dwStyle & WS_VISIBLE);
}

ControlRecord::~ControlRecord() { detachWnd(); }

LRESULT ControlRecord::defaultHandling(UINT, WPARAM, LPARAM) { return 0; }

CRect ControlRecord::clientRect() const {
    const QWidget* w = widget();
    return w ? CRect(0, 0, w->width(), w->height()) : CRect();
}

void ControlRecord::enableWidget(bool enable) {
    if (QWidget* w = widget()) w->setEnabled(enable);
}

}  // namespace platform
