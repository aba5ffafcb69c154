/*
 * Keeps one dialog window's state: its frame and client widgets, its controls in template order,
 * its system menu and the code page of its text. Setup runs from the constructor through
 * addControl for each template item to finishControls, which needs the full list. Frame callbacks
 * become window messages, and defaultHandling turns messages into closing, moving, a code page
 * choice, icons or background. A new code page reaches the controls through setCodePage, whether
 * it was picked from the menu or found by bytesArrived.
 */
#include "platform/qt/DialogRecord.h"

#include <QIcon>
#include <QPainter>
#include <algorithm>

#include "platform/Wnd.h"
#include "platform/qt/ClientArea.h"
#include "platform/qt/CodePageDetector.h"
#include "platform/qt/DeviceContext.h"
#include "platform/qt/DialogKeys.h"
#include "platform/qt/IconRecord.h"
#include "platform/qt/Utf8.h"

namespace platform {

DialogRecord::DialogRecord(CWnd& dlg, DialogFrame* frame)
    : WindowRecord(dlg), m_frame(frame), m_client(new ClientArea(*this)) {
    attachTo(frame);
    frame->setClient(m_client);
    DialogFrame::addStandardSystemMenuItems(m_systemMenu);
    frame->setSystemMenu(&m_systemMenu);
    frame->onSysCommand = [this](UINT nID) { deliver(WM_SYSCOMMAND, nID, 0); };
    frame->onCloseRequest = [this] { deliver(WM_CLOSE); };
}

DialogRecord::~DialogRecord() {
    // The order matters. The key filter goes before the controls, because it walks them on focus
    // changes, which deleting widgets can cause. The frame goes while m_systemMenu, whose address
    // it was given, still exists.
    stopDelivery();
    m_keys.reset();
    m_controls.clear();
    delete m_frame.data();
}

void DialogRecord::addControl(const DialogItemTemplate& item, const CRect& rc) {
    // Each record is held by pointer, so addresses from controlOf stay good while the list grows.
    // The codec is set here because setCodePage reaches only controls already added.
    m_controls.push_back(std::make_unique<ControlRecord>(*this, item, rc));
    m_controls.back()->setCodec(CodecOf(m_codePage));
}

void DialogRecord::finishControls() {
    // Qt's own focus chain follows template order too, for focus changes Qt makes by itself.
    QWidget* previous = nullptr;
    for (const auto& control : m_controls) {
        if (!(control->item().dwStyle & WS_TABSTOP)) continue;
        if (previous) QWidget::setTabOrder(previous, control->widget());
        previous = control->widget();
    }
    // Built only now, since its constructor already looks through the controls for the default
    // button.
    m_keys = std::make_unique<DialogKeys>(*this);
    // Only a dialog with edit boxes has bytes to draw in a code page.
    const bool hasEditBox = std::any_of(m_controls.begin(), m_controls.end(), [](const auto& c) {
        return c->item().cls == ControlClass::Edit;
    });
    if (hasEditBox) AppendCodePageMenu(m_systemMenu, m_codePage, m_detecting);
    m_hasCodePageMenu = hasEditBox;
}

void DialogRecord::setCodePage(CodePage page) {
    m_codePage = page;
    if (m_hasCodePageMenu) CheckCodePage(m_systemMenu, page, m_detecting);
    for (const auto& control : m_controls) control->setCodec(CodecOf(page));
}

void DialogRecord::setDetectsCodePage(bool detecting) {
    m_detecting = detecting;
    if (m_hasCodePageMenu) CheckCodePage(m_systemMenu, m_codePage, detecting);
}

void DialogRecord::bytesArrived(const std::vector<SamplePiece>& sample) {
    if (!m_detecting) return;
    const CodePage page = DetectCodePage(sample, m_codePage);
    // Setting a page leaves m_detecting on, so later bytes can change it again. An unchanged page
    // skips giving every control its codec anew.
    if (page != m_codePage) setCodePage(page);
}

QWidget* DialogRecord::client() const { return m_client.data(); }

QFont DialogRecord::font() const { return m_frame ? m_frame->font() : QFont(); }

QWidget* DialogRecord::widget() const { return m_frame; }

CWnd* DialogRecord::findControl(int nID) const {
    for (const auto& control : m_controls)
        if (control->controlID() == nID) return control->wnd();
    return nullptr;
}

ControlRecord* DialogRecord::controlOf(const QWidget* w) const {
    // Climbs from w, since the focus may sit on a child widget inside a control. The search stops
    // at the client area, or at the top of the parent chain for widgets outside it, and a null w
    // gives null.
    for (; w && w != m_client; w = w->parentWidget())
        for (const auto& control : m_controls)
            if (control->widget() == w) return control.get();
    return nullptr;
}

void DialogRecord::focusFirstTabStop() {
    for (const auto& control : m_controls) {
        QWidget* w = control->widget();
        // isVisibleTo asks whether the control would show once the frame does, so this also works
        // before the frame is on screen, when isVisible would be false.
        if ((control->item().dwStyle & WS_TABSTOP) && w && w->isVisibleTo(m_frame) &&
            w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void DialogRecord::setClientSize(int cx, int cy) {
    if (m_frame) m_frame->setClientSize(QSize(cx, cy));
}

LRESULT DialogRecord::defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // Windows keeps the low four bits of a system command for its own use, so 0xF061 still
            // counts as SC_CLOSE, 0xF060.
            switch (static_cast<UINT>(wParam) & 0xFFF0) {
                case SC_CLOSE:
                    return wnd()->SendMessage(WM_CLOSE);
                case SC_MOVE:
                    if (m_frame) m_frame->beginKeyboardMove();
                    return 0;
            }
            if ((static_cast<UINT>(wParam) & 0xFFF0) == SC_CODEPAGE_AUTO) {
                setDetectsCodePage(true);
            } else if (const auto page = CodePageOfCommand(static_cast<UINT>(wParam))) {
                // A code page chosen by hand is the person's, until 自動判定 is chosen again.
                m_detecting = false;
                // m_detecting is already off here, so the menu check that setCodePage updates
                // shows both changes.
                setCodePage(*page);
            }
            return 0;
        case WM_CLOSE: {
            // A dialog's close request is a click of its cancel button, queued.
            CWnd* cancel = findControl(IDCANCEL);
            post(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
            return 0;
        }
        case WM_SETICON:
            return setIcon(wParam == ICON_BIG, reinterpret_cast<HICON>(lParam));
        case WM_ICONERASEBKGND: {
            auto* dc = reinterpret_cast<DeviceContext*>(wParam);
            if (dc && dc->painter && m_client) {
                const CRect rc = clientRect();
                dc->painter->fillRect(QRect(0, 0, rc.Width(), rc.Height()),
                                      m_client->palette().window());
            }
            return 1;
        }
        default:
            return 0;
    }
}

LRESULT DialogRecord::setIcon(bool big, HICON icon) {
    HICON& slot = big ? m_bigIcon : m_smallIcon;
    HICON previous = slot;
    slot = icon;
    if (m_frame) {
        if (big || !m_smallIcon) m_frame->setWindowIcon(slot ? slot->icon() : QIcon());
        // The caption prefers the small icon and falls back to the big one.
        HICON caption = m_smallIcon ? m_smallIcon : m_bigIcon;
        m_frame->setCaptionIcon(caption ? caption->icon() : QIcon());
    }
    return reinterpret_cast<LRESULT>(previous);
}

CString DialogRecord::text() const {
    const QByteArray bytes = m_frame ? m_frame->captionText().toUtf8() : QByteArray();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

void DialogRecord::setText(const CString& text) {
    if (m_frame) m_frame->setCaptionText(FromUtf8(text.View()));
}

CRect DialogRecord::clientRect() const {
    return m_client ? CRect(0, 0, m_client->width(), m_client->height()) : CRect();
}

}  // namespace platform
