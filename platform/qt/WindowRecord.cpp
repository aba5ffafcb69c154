#include "platform/qt/WindowRecord.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <algorithm>

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/qt/ClientArea.h"
#include "platform/qt/DialogFrame.h"
#include "platform/qt/DialogKeys.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/FontResolver.h"
#include "platform/qt/IconRecord.h"
#include "platform/qt/Utf8.h"

namespace {

using platform::FromUtf8;

constexpr char kRecordProperty[] = "quorvel.windowRecord";

// A static's text with "&" processing: "&&" is a literal ampersand, "&x" underlines x.
QString AccessKeyMarkup(const QString& text) {
    QString html;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            const QString c = QString(text[i]).toHtmlEscaped();
            html += text[i] == u'&' ? c : QStringLiteral("<u>%1</u>").arg(c);
        } else {
            html += QString(text[i]).toHtmlEscaped();
        }
    }
    return html;
}

// A static's text as the label shows it: as it stands, or with "&" marking the access key.
void ShowStaticText(QLabel* label, DWORD dwStyle, const QString& text) {
    const bool plain = dwStyle & SS_NOPREFIX;
    label->setTextFormat(plain ? Qt::PlainText : Qt::RichText);
    label->setText(plain ? text : AccessKeyMarkup(text));
}

// What a screen reader calls a control: the string with the control's identifier, where the
// string table has one; a picture of the application's icon is named after the application.
void SetAccessibleName(QWidget* w, const DialogItemTemplate& item) {
    CString name;
    if (item.nID != IDC_STATIC && name.LoadString(static_cast<UINT>(item.nID)))
        w->setAccessibleName(platform::FromUtf8(name.View()));
    else if (item.cls == ControlClass::Static && (item.dwStyle & SS_TYPEMASK) == SS_ICON)
        w->setAccessibleName(QGuiApplication::applicationDisplayName());
}

}  // namespace

DialogBaseUnits DialogBaseUnitsOfFont(const QFont& font) {
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters + 26) / 52, fm.height()};
}

namespace {

QFont TemplateFont(const DialogTemplate& t) {
    QFont font =
        platform::ResolveDialogFont(FromUtf8(t.pszTypeface), t.wPointSize ? t.wPointSize : 9);
    if (t.bExtended) {
        // Qt's weights are on the same 100 (thin) to 900 (black) scale; 0 keeps the font's own.
        if (t.wWeight) font.setWeight(static_cast<QFont::Weight>(qBound(1, int(t.wWeight), 1000)));
        font.setItalic(t.bItalic != 0);
    }
    return font;
}

}  // namespace

WindowRecord::WindowRecord(Kind kind, CWnd* wnd, WindowRecord* parent)
    : m_kind(kind), m_pWnd(wnd), m_parent(parent) {
    m_pWnd->m_hWnd = this;
}

WindowRecord::~WindowRecord() {
    m_bDelivering = false;
    if (m_kind == Kind::Dialog) {
        delete m_keys;
        m_controls.clear();
        delete m_frame.data();
    }
    if (m_pWnd) m_pWnd->m_hWnd = nullptr;
}

WindowRecord* WindowRecord::FromWidget(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kRecordProperty);
        if (v.isValid()) return static_cast<WindowRecord*>(v.value<void*>());
    }
    return nullptr;
}

QWidget* WindowRecord::Widget() const {
    return m_kind == Kind::Dialog ? static_cast<QWidget*>(m_frame.data()) : m_widget.data();
}

WindowRecord* WindowRecord::CreateDialogWindow(CDialog& dlg, const DialogTemplate& t, CWnd* owner) {
    auto* record = new WindowRecord(Kind::Dialog, &dlg, nullptr);
    QWidget* ownerWidget = owner && owner->m_hWnd ? owner->m_hWnd->Widget() : nullptr;
    // As the classic window manager decides which windows get a task-bar button of their own.
    const bool application =
        !ownerWidget && ((t.dwExStyle & WS_EX_APPWINDOW) || !(t.dwStyle & WS_POPUP));
    auto* frame = new platform::DialogFrame(
        ownerWidget, application ? platform::DialogFrame::WindowKind::Application
                                 : platform::DialogFrame::WindowKind::Dialog);
    record->m_frame = frame;
    frame->setProperty(kRecordProperty, QVariant::fromValue<void*>(record));
    frame->setFont(TemplateFont(t));
    frame->setCaptionText(FromUtf8(t.pszCaption));

    const DialogBaseUnits units = DialogBaseUnitsOfFont(frame->font());
    const CRect rcClient = MapDialogRect(units, CRect(0, 0, t.cx, t.cy));
    frame->setClientSize(QSize(rcClient.Width(), rcClient.Height()));
    record->m_client = new platform::ClientArea(record, frame->client());
    record->m_client->setGeometry(0, 0, rcClient.Width(), rcClient.Height());

    platform::DialogFrame::AddStandardSystemMenuItems(record->m_systemMenu);
    const bool hasEditBox = std::any_of(t.items.begin(), t.items.end(), [](const auto& item) {
        return item.cls == ControlClass::Edit;
    });
    if (hasEditBox) platform::AppendCodePageMenu(record->m_systemMenu, record->m_codePage);
    frame->setSystemMenu(&record->m_systemMenu);
    frame->onSysCommand = [record](UINT nID) { record->Deliver(WM_SYSCOMMAND, nID, 0); };
    frame->onCloseRequest = [record] { record->Deliver(WM_CLOSE); };

    for (const DialogItemTemplate& item : t.items) {
        auto wnd = std::make_unique<CWnd>();
        auto control =
            std::unique_ptr<WindowRecord>(new WindowRecord(Kind::Control, wnd.get(), record));
        control->m_nID = item.nID;
        control->m_cls = item.cls;
        control->m_dwStyle = item.dwStyle;
        control->m_strStaticText = item.pszText;
        control->m_widget = record->CreateControl(item, MapDialogRect(units, ItemRect(item)));
        control->m_widget->setProperty(kRecordProperty, QVariant::fromValue<void*>(control.get()));
        SetAccessibleName(control->m_widget, item);
        record->m_controls.push_back({&item, std::move(wnd), std::move(control)});
    }
    // Qt's own focus chain follows template order too, for focus changes Qt makes by itself.
    QWidget* previous = nullptr;
    for (const Control& c : record->m_controls) {
        if (!(c.item->dwStyle & WS_TABSTOP)) continue;
        if (previous) QWidget::setTabOrder(previous, c.record->m_widget);
        previous = c.record->m_widget;
    }
    record->m_keys = new platform::DialogKeys(record);
    return record;
}

QWidget* WindowRecord::CreateControl(const DialogItemTemplate& item, const CRect& rc) {
    QWidget* w = nullptr;
    const QString text = FromUtf8(item.pszText);
    switch (item.cls) {
        case ControlClass::Button: {
            auto* button = new QPushButton(text, m_client);
            // Return, and which button is drawn as the default, are the dialog manager's.
            button->setAutoDefault(false);
            const int nID = item.nID;
            QObject::connect(button, &QPushButton::clicked, this, [this, nID, button] {
                if (WindowRecord* control = FromWidget(button))
                    Deliver(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(nID), BN_CLICKED),
                            reinterpret_cast<LPARAM>(control));
            });
            w = button;
            break;
        }
        case ControlClass::Edit: {
            auto* edit = new platform::EditBox(m_client);
            edit->setBoxFont(m_frame->font());
            edit->setCodec(platform::CodecOf(m_codePage));
            edit->setFrameStyle((item.dwStyle & WS_BORDER) ? QFrame::StyledPanel | QFrame::Sunken
                                                           : QFrame::NoFrame);
            w = edit;
            break;
        }
        case ControlClass::Static: {
            auto* label = new QLabel(m_client);
            if ((item.dwStyle & SS_TYPEMASK) == SS_ICON) {
                if (HICON icon = LoadIconA(AfxFindResourceHandle(item.nResourceID, RT_GROUP_ICON),
                                           item.nResourceID)) {
                    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
                    label->setPixmap(icon->Pixmap(cx, cy, label->devicePixelRatioF()));
                    label->resize(cx, cy);
                }
            } else {
                ShowStaticText(label, item.dwStyle, text);
            }
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = label;
            break;
        }
    }
    if ((item.dwStyle & SS_TYPEMASK) == SS_ICON && item.cls == ControlClass::Static)
        w->move(rc.left, rc.top);  // an icon static takes the icon's size, as the classic one does
    else
        w->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
    if (item.cls != ControlClass::Static)
        w->setFocusPolicy((item.dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    w->setVisible(item.dwStyle & WS_VISIBLE);
    return w;
}

LRESULT WindowRecord::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_bDelivering || !m_pWnd) return 0;
    try {
        return m_pWnd->SendMessage(message, wParam, lParam);
    } catch (...) {
        // A refused action, such as a text too long to encode: the window stays as it was and
        // says so the way a classic control does, with the alert sound.
        QApplication::beep();
    }
    return 0;
}

void WindowRecord::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    // Bound to this record: Qt drops the call if the record is gone by then, and Deliver drops it
    // if the dialog has ended in the meantime.
    QTimer::singleShot(0, this,
                       [this, message, wParam, lParam] { Deliver(message, wParam, lParam); });
}

LRESULT WindowRecord::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            switch (static_cast<UINT>(wParam) & 0xFFF0) {
                case SC_CLOSE:
                    return m_pWnd->SendMessage(WM_CLOSE);
                case SC_MOVE:
                    if (m_frame) m_frame->beginKeyboardMove();
                    return 0;
            }
            if (const auto page = platform::CodePageOfCommand(static_cast<UINT>(wParam));
                page && m_kind == Kind::Dialog)
                SetCodePage(*page);
            return 0;
        case WM_CLOSE:
            if (m_kind == Kind::Dialog) {
                // A dialog's close request is a click of its cancel button, queued.
                CWnd* cancel = FindControl(IDCANCEL);
                Post(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
            }
            return 0;
        case WM_SETICON: {
            const bool big = wParam == ICON_BIG;
            HICON& slot = big ? m_bigIcon : m_smallIcon;
            HICON previous = slot;
            slot = reinterpret_cast<HICON>(lParam);
            if (m_frame) {
                if (big || !m_smallIcon) m_frame->setWindowIcon(slot ? slot->Icon() : QIcon());
                HICON caption = m_smallIcon ? m_smallIcon : m_bigIcon;
                m_frame->setCaptionIcon(caption ? caption->Icon() : QIcon());
            }
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_ICONERASEBKGND: {
            auto* dc = reinterpret_cast<DeviceContext*>(wParam);
            if (dc && dc->painter && m_client) {
                const CRect rc = ClientRect();
                dc->painter->fillRect(QRect(0, 0, rc.Width(), rc.Height()),
                                      m_client->palette().window());
            }
            return 1;
        }
        default:
            return 0;
    }
}

void WindowRecord::SetCodePage(platform::CodePage page) {
    if (m_kind != Kind::Dialog) return;
    m_codePage = page;
    platform::CheckCodePage(m_systemMenu, page);
    for (const Control& c : m_controls)
        if (auto* edit = qobject_cast<platform::EditBox*>(c.record->m_widget.data()))
            edit->setCodec(platform::CodecOf(page));
}

std::vector<CWnd*> WindowRecord::Controls() const {
    std::vector<CWnd*> controls;
    for (const Control& c : m_controls) controls.push_back(c.wnd.get());
    return controls;
}

CWnd* WindowRecord::FindControl(int nID) const {
    for (const Control& c : m_controls)
        if (c.item->nID == nID) return c.wnd.get();
    return nullptr;
}

void WindowRecord::SetText(const CString& text) {
    if (m_kind == Kind::Dialog) {
        if (m_frame) m_frame->setCaptionText(FromUtf8(text.View()));
        return;
    }
    if (auto* edit = qobject_cast<platform::EditBox*>(m_widget.data()))
        edit->setBytes(QByteArray(text.GetString(), text.GetLength()));
    else if (auto* button = qobject_cast<QPushButton*>(m_widget.data()))
        button->setText(FromUtf8(text.View()));
    else if (auto* label = qobject_cast<QLabel*>(m_widget.data())) {
        m_strStaticText = text;  // what GetWindowText gives back, before "&" processing
        ShowStaticText(label, m_dwStyle, FromUtf8(text.View()));
    }
}

CString WindowRecord::Text() const {
    QByteArray bytes;
    if (m_kind == Kind::Dialog) {
        if (m_frame) bytes = m_frame->captionText().toUtf8();
    } else if (auto* edit = qobject_cast<platform::EditBox*>(m_widget.data())) {
        bytes = edit->bytes();
    } else if (auto* button = qobject_cast<QPushButton*>(m_widget.data())) {
        bytes = button->text().toUtf8();
    } else if (m_cls == ControlClass::Static) {
        return m_strStaticText;
    }
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

bool WindowRecord::IsMinimized() const {
    const QWidget* w = Widget();
    return w && w->isMinimized();
}

CRect WindowRecord::ClientRect() const {
    const QWidget* w = m_kind == Kind::Dialog ? static_cast<QWidget*>(m_client) : m_widget.data();
    return w ? CRect(0, 0, w->width(), w->height()) : CRect();
}

void WindowRecord::SetClientSize(int cx, int cy) {
    if (m_kind != Kind::Dialog || !m_frame) return;
    m_frame->setClientSize(QSize(cx, cy));
    m_client->resize(cx, cy);
}

void WindowRecord::SetEnabled(bool enable) {
    m_bEnabled = enable;
    // A dialog's owner is kept from input by the modal dialog's window modality; greying its
    // controls would only make it look broken. Controls are enabled and disabled for real.
    if (m_kind == Kind::Control && m_widget) m_widget->setEnabled(enable);
}

void WindowRecord::FocusFirstTabStop() {
    for (const Control& c : m_controls) {
        QWidget* w = c.record->m_widget;
        if ((c.item->dwStyle & WS_TABSTOP) && w && w->isVisibleTo(m_frame) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

const WindowRecord::Control* WindowRecord::FindControlEntry(const QWidget* w) const {
    for (; w && w != m_client; w = w->parentWidget())
        for (const Control& c : m_controls)
            if (c.record->m_widget == w) return &c;
    return nullptr;
}
