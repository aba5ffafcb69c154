#include "platform/qt/DialogFrame.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QShortcut>
#include <QStyleHints>
#include <QWindow>
#include <algorithm>
#include <string_view>

#include "platform/CString.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/qt/CaptionPainter.h"
#include "platform/qt/Contrast.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/Utf8.h"

namespace platform {

namespace {

constexpr int kBorder = 3;        // the frame around caption and client area
constexpr int kIconSize = 16;     // device-independent pixels, whatever the screen's scale
constexpr int kCaptionPad = 3;    // above and below the taller of icon and text
constexpr int kIconGap = 4;       // between icon and text, and text and close box
constexpr int kKeyboardStep = 8;  // pixels per arrow key while moving by keyboard

// A plain QWidget window is a nameless "filler" to screen readers; a dialog's frame is a dialog,
// and the application's own window a frame, named as the window manager names it.
QAccessibleInterface* FrameAccessible(const QString&, QObject* object) {
    auto* frame = dynamic_cast<DialogFrame*>(object);
    if (!frame) return nullptr;
    const bool dialog = frame->windowType() == Qt::Dialog;
    return new QAccessibleWidget(frame, dialog ? QAccessible::Dialog : QAccessible::Window);
}

}  // namespace

class DialogFrame::CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setToolTip(QStringLiteral("閉じる"));
        setAccessibleName(QStringLiteral("閉じる"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        PaintCloseGlyph(painter, rect(), CaptionColoursOf(palette(), window()->isActiveWindow()),
                        underMouse(), isDown());
    }
};

// The caption icon, a button only to screen readers: their Press opens the system menu as F10
// does. The mouse goes through it to the caption bar, which tells a press from a double click.
class DialogFrame::IconButton : public QAbstractButton {
public:
    IconButton(DialogFrame* frame, QWidget* parent) : QAbstractButton(parent), m_frame(frame) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        CString name;
        setAccessibleName(name.LoadString(AFX_IDS_SYSTEM_MENU) && !name.IsEmpty()
                              ? FromUtf8(name.View())
                              : QStringLiteral("ウィンドウ メニュー"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_frame->m_icon.isNull()) return;
        QPainter painter(this);
        // The picture made for the surface's own pixel ratio (QIcon::paint would go by the
        // application's), so the icon is drawn from the closest size, not stretched.
        const QPaintDevice* surface =
            painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        const qreal dpr = surface ? surface->devicePixelRatioF() : devicePixelRatioF();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool active = m_frame->isActiveWindow();
        painter.drawPixmap(
            rect(), m_frame->m_icon.pixmap(size(), dpr, active ? QIcon::Normal : QIcon::Disabled));
    }

private:
    DialogFrame* m_frame;
};

// The caption bar only paints and reports the mouse; the frame decides what a gesture means.
class DialogFrame::CaptionBar : public QWidget {
public:
    explicit CaptionBar(DialogFrame* frame) : QWidget(frame), m_frame(frame) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const CaptionColours colours = CaptionColoursOf(palette(), m_frame->isActiveWindow());
        PaintCaptionBackground(painter, rect(), colours);
        const int textLeft = m_frame->captionIconRect().right() + 1 + kIconGap;
        const int textRight = m_frame->m_closeButton->geometry().left() - kIconGap;
        PaintCaptionText(painter, QRect(textLeft, 0, textRight - textLeft, height()),
                         m_frame->m_text, fontMetrics(), colours);
    }

    void mousePressEvent(QMouseEvent* event) override {
        const bool onIcon = m_frame->captionIconRect().contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton && onIcon) {
            m_frame->m_iconPressTime = static_cast<qint64>(event->timestamp());
            m_frame->popupSystemMenu(MenuAnchor::Icon, {}, false);
        } else if (event->button() == Qt::LeftButton) {
            m_frame->beginCaptionDrag(event->globalPosition());
        } else if (event->button() == Qt::RightButton) {
            m_frame->popupSystemMenu(MenuAnchor::Cursor, event->globalPosition().toPoint(), false);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const bool onIcon = m_frame->captionIconRect().contains(event->position().toPoint());
        if (event->button() != Qt::LeftButton || !onIcon) {
            mousePressEvent(event);
            return;
        }
        // The open menu may already have taken the second click as the double click.
        if (m_frame->m_iconPressTime < 0) return;
        m_frame->m_iconPressTime = -1;
        if (m_frame->m_openMenu) m_frame->m_openMenu->close();
        m_frame->postSysCommand(SC_CLOSE);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_frame->isDragging() && (event->buttons() & Qt::LeftButton)) {
            m_frame->dragTo(event->globalPosition());
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_frame->endCaptionDrag();
    }

private:
    DialogFrame* m_frame;
};

DialogFrame::DialogFrame(QWidget* owner, WindowKind kind)
    : QWidget(owner, (kind == WindowKind::Application ? Qt::Window : Qt::Dialog) |
                         Qt::FramelessWindowHint),
      m_caption(new CaptionBar(this)),
      m_iconButton(new IconButton(this, m_caption)),
      m_closeButton(new CloseButton(m_caption)),
      m_client(new QWidget(this)) {
    static const bool accessibleFrames = (QAccessible::installFactory(FrameAccessible), true);
    (void)accessibleFrames;
    m_client->setAutoFillBackground(true);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { postSysCommand(SC_CLOSE); });
    connect(m_iconButton, &QAbstractButton::clicked, this,
            [this] { popupSystemMenu(MenuAnchor::Icon, {}, true); });

    // Window managers usually take these two keys themselves; without one, the frame answers.
    auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { popupSystemMenu(MenuAnchor::Icon, {}, true); });
    // F10 is no window manager's, so it reaches the menu wherever Alt+Space is taken. The boxes
    // let it through, as they do every key that types nothing and edits nothing.
    auto* menuKeyOfOurOwn = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKeyOfOurOwn, &QShortcut::activated, this,
            [this] { popupSystemMenu(MenuAnchor::Icon, {}, true); });
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, [this] { postSysCommand(SC_CLOSE); });

    m_clientSize = QSize(0, 0);
    followDesktopFont();
}

DialogFrame::~DialogFrame() { endKeyboardMove(false); }

void DialogFrame::setCaptionIcon(const QIcon& icon) {
    m_icon = icon;
    m_iconButton->update();
}

void DialogFrame::setCaptionText(const QString& text) {
    m_text = text;
    setWindowTitle(text);  // task bars and window switchers still show it
    setAccessibleName(text.isEmpty() ? QGuiApplication::applicationDisplayName() : text);
    m_caption->update();
}

void DialogFrame::addStandardSystemMenuItems(CMenu& menu) {
    menu.AppendMenu(MF_STRING, SC_MOVE, "移動(&M)");
    menu.AppendMenu(MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
}

void DialogFrame::setClientSize(QSize size) {
    m_clientSize = size.expandedTo(QSize(0, 0));
    updateFrameSize();
}

void DialogFrame::setClient(QWidget* client) {
    if (!client || client == m_client) return;
    delete m_client;
    m_client = client;
    m_client->setParent(this);
    m_client->show();
    layoutChildren();
}

QWidget* DialogFrame::captionBar() const { return m_caption; }

QAbstractButton* DialogFrame::closeButton() const { return m_closeButton; }

QAbstractButton* DialogFrame::iconButton() const { return m_iconButton; }

QRect DialogFrame::captionIconRect() const {
    return QRect(kCaptionPad + 1, (captionHeight() - kIconSize) / 2, kIconSize, kIconSize);
}

int DialogFrame::captionHeight() const {
    return std::max(kIconSize, m_caption->fontMetrics().height()) + 2 * kCaptionPad;
}

void DialogFrame::followDesktopFont() {
    // The desktop's font for window titles, as its other windows' captions have it, rather than
    // the dialog's own font; it is set on the caption itself so the dialog's does not reach it.
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setResolveMask(QFont::AllPropertiesResolved);
    m_caption->setFont(title);
    updateFrameSize();
}

void DialogFrame::updateFrameSize() {
    // A dialog's size is the program's to choose; a fixed size also keeps window managers from
    // tiling or stretching it.
    setFixedSize(m_clientSize.width() + 2 * kBorder,
                 m_clientSize.height() + captionHeight() + 2 * kBorder);
    layoutChildren();
}

void DialogFrame::layoutChildren() {
    const int inner = std::max(0, width() - 2 * kBorder);
    const int caption = captionHeight();
    m_caption->setGeometry(kBorder, kBorder, inner, caption);
    m_iconButton->setGeometry(captionIconRect());
    const int side = std::max(0, caption - 4);
    m_closeButton->setGeometry(inner - side - 2, (caption - side) / 2, side, side);
    m_client->setGeometry(kBorder, kBorder + caption, inner,
                          std::max(0, height() - caption - 2 * kBorder));
}

void DialogFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.window());
    // An outline a shade darker (or lighter) than the window, so that it stands off whatever lies
    // behind it, on whole device pixels at any scale.
    DevicePixels(painter, rect())
        .frame(painter, Mix(pal.color(QPalette::Window), pal.color(QPalette::WindowText), 0.4));
}

void DialogFrame::resizeEvent(QResizeEvent*) { layoutChildren(); }

void DialogFrame::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::ActivationChange:
            if (!isActiveWindow()) endKeyboardMove(false);
            m_caption->update();
            m_iconButton->update();
            m_closeButton->update();
            break;
        case QEvent::FontChange:
            updateFrameSize();
            break;
        case QEvent::ApplicationFontChange:
            followDesktopFont();
            break;
        case QEvent::PaletteChange:
            m_caption->update();
            m_closeButton->update();
            break;
        default:
            break;
    }
    QWidget::changeEvent(event);
}

void DialogFrame::closeEvent(QCloseEvent* event) {
    // Only the window system's requests are spontaneous. The window layer's own close() and an
    // application quit are not, and those the frame lets through.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    event->ignore();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (onCloseRequest) onCloseRequest();
        },
        Qt::QueuedConnection);
}

void DialogFrame::hideEvent(QHideEvent* event) {
    endKeyboardMove(false);
    endCaptionDrag();
    if (m_openMenu) m_openMenu->close();
    QWidget::hideEvent(event);
}

void DialogFrame::postSysCommand(UINT nID) {
    // Queued, so that the handler runs after the menu or button that asked has finished with
    // itself, and may delete the frame.
    QMetaObject::invokeMethod(
        this,
        [this, nID] {
            if (onSysCommand) onSysCommand(nID);
        },
        Qt::QueuedConnection);
}

QMenu* DialogFrame::buildSystemMenu() {
    auto* menu = new QMenu(this);
    menu->setFont(font());  // a pop-up is a window of its own and inherits nothing by itself
    if (!m_systemMenu) return menu;
    auto addItems = [this](auto& self, QMenu* into, const CMenu& model) -> void {
        QActionGroup* radios = nullptr;  // the group of the radio entries next to each other
        for (const MenuItem& item : model.Items()) {
            if (!(item.nFlags & MFT_RADIOCHECK)) radios = nullptr;
            if (item.nFlags & MF_SEPARATOR) {
                into->addSeparator();
                continue;
            }
            // CMenu's "&" and "\t" mean what QAction's do, so the text passes through unchanged.
            const QString text = FromUtf8(item.strText.View());
            if (item.pPopup) {
                QMenu* sub = into->addMenu(text);
                sub->setFont(into->font());
                sub->setEnabled(!(item.nFlags & MF_GRAYED));
                self(self, sub, *item.pPopup);
                continue;
            }
            QAction* action = into->addAction(text);
            const bool moveThatCannotWork =
                item.nID == SC_MOVE && !canMoveByKeyboard(QGuiApplication::platformName());
            action->setEnabled(!(item.nFlags & MF_GRAYED) && !moveThatCannotWork);
            if (item.nFlags & (MF_CHECKED | MFT_RADIOCHECK)) {
                action->setCheckable(true);
                action->setChecked(item.nFlags & MF_CHECKED);
            }
            if (item.nFlags & MFT_RADIOCHECK) {
                if (!radios) radios = new QActionGroup(into);
                radios->addAction(action);
            }
            const UINT nID = static_cast<UINT>(item.nID);
            connect(action, &QAction::triggered, this, [this, nID] { postSysCommand(nID); });
        }
    };
    addItems(addItems, menu, *m_systemMenu);
    return menu;
}

QRect DialogFrame::globalIconRect() const {
    const QRect local = captionIconRect();
    return QRect(m_caption->mapToGlobal(local.topLeft()), local.size());
}

void DialogFrame::popupSystemMenu(MenuAnchor anchor, QPoint globalPos, bool selectFirst) {
    if (m_openMenu) m_openMenu->close();
    QMenu* menu = buildSystemMenu();
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->installEventFilter(this);
    m_openMenu = menu;
    if (anchor == MenuAnchor::Icon)
        globalPos = m_caption->mapToGlobal(QPoint(0, m_caption->height()));
    menu->popup(globalPos);
    if (selectFirst) {
        const QList<QAction*> actions = menu->actions();
        const auto first = std::find_if(actions.begin(), actions.end(), [](QAction* a) {
            return !a->isSeparator() && a->isEnabled();
        });
        if (first != actions.end()) menu->setActiveAction(*first);
    }
}

bool DialogFrame::handleMenuClick(QMenu* menu, const QMouseEvent* mouse) {
    if (mouse->button() != Qt::LeftButton ||
        !globalIconRect().contains(mouse->globalPosition().toPoint()))
        return false;
    // A click on the icon while its menu is open: the second half of a double click closes the
    // window, a later one only shuts the menu. Either way it must not reopen the menu.
    const qint64 now = static_cast<qint64>(mouse->timestamp());
    const bool doubleClick =
        m_iconPressTime >= 0 &&
        now - m_iconPressTime <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_iconPressTime = -1;
    menu->close();
    if (doubleClick) postSysCommand(SC_CLOSE);
    return true;
}

void DialogFrame::beginCaptionDrag(QPointF globalPos) {
    if (QWindow* window = windowHandle(); window && window->startSystemMove()) return;
    // No window manager to ask (or one that refused): follow the mouse ourselves.
    m_dragging = true;
    m_dragOffset = globalPos.toPoint() - pos();
}

void DialogFrame::dragTo(QPointF globalPos) {
    if (m_dragging) move(globalPos.toPoint() - m_dragOffset);
}

bool DialogFrame::canMoveByKeyboard(const QString& platformName) {
    return !platformName.startsWith(QLatin1String("wayland"));
}

void DialogFrame::beginKeyboardMove() {
    if (m_keyboardMove.active || !isVisible()) return;
    if (!canMoveByKeyboard(QGuiApplication::platformName())) {
        if (QWindow* window = windowHandle()) window->startSystemMove();
        return;
    }
    m_keyboardMove.active = true;
    m_keyboardMove.origin = pos();
    endCaptionDrag();
    // Every key and click belongs to the move until it ends, whichever widget has the focus.
    qApp->installEventFilter(this);
    grabKeyboard();
    grabMouse(Qt::SizeAllCursor);
}

void DialogFrame::endKeyboardMove(bool restore) {
    if (!m_keyboardMove.active) return;
    m_keyboardMove.active = false;
    qApp->removeEventFilter(this);
    releaseMouse();
    releaseKeyboard();
    if (restore) move(m_keyboardMove.origin);
}

bool DialogFrame::handleKeyboardMoveEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept();  // so Alt+Space and the like stay keys of the move
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            endKeyboardMove(false);
            return true;
        case QEvent::KeyPress:
            break;
        default:
            return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier) ? 1 : kKeyboardStep;
    QPoint delta;
    switch (key->key()) {
        case Qt::Key_Left:
            delta = QPoint(-step, 0);
            break;
        case Qt::Key_Right:
            delta = QPoint(step, 0);
            break;
        case Qt::Key_Up:
            delta = QPoint(0, -step);
            break;
        case Qt::Key_Down:
            delta = QPoint(0, step);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endKeyboardMove(false);
            return true;
        case Qt::Key_Escape:
            endKeyboardMove(true);
            return true;
        default:
            return true;
    }
    move(pos() + delta);
    return true;
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (m_keyboardMove.active && handleKeyboardMoveEvent(event)) return true;
    // Compared only on a click: the filter also sees the pop-up's last events while it is being
    // destroyed, when it is no longer a QMenu.
    const bool click =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (click && m_openMenu && watched == m_openMenu.data())
        return handleMenuClick(m_openMenu, static_cast<QMouseEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

}  // namespace platform
