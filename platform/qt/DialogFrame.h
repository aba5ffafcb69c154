// DialogFrame: the top-level window of a dialog, with its frame, caption and system menu drawn by
// the platform itself.
//
// Window managers give a program no way to add entries to their window menu, yet the program
// appends an About entry to its system menu. So the dialog's window asks for no decoration and
// draws its own: a thin border, a caption bar (small icon, text, close box) and a system menu built
// from the window's CMenu, opened by the icon, a right click on the caption, Alt+Space or F10. It behaves the same under any window manager and under none at all, and
// looks like the desktop's own decorations: the caption takes the palette's colours (active and
// inactive, light or dark) and the desktop's title font.
//
// The frame never acts on a command itself. Everything the user asks for (a menu entry, the close
// box, Alt+F4, a window manager's close request) reaches the window layer through the callbacks,
// always from the event loop, so a handler may hide or delete the frame.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/Types.h"

class CMenu;
class QAbstractButton;
class QMenu;
class QMouseEvent;

namespace platform {

class DialogFrame : public QWidget {
public:
    // An application window is the program's own top-level window: a normal window with a task-bar
    // entry of its own. A dialog window is transient for its owner (or Qt's client leader).
    enum class WindowKind { Application, Dialog };
    explicit DialogFrame(QWidget* owner = nullptr, WindowKind kind = WindowKind::Dialog);
    ~DialogFrame() override;

    // The small icon at the caption's left, drawn at 16x16 device-independent pixels. The window
    // icon that task bars show is separate (setWindowIcon), as it may be the big one.
    void setCaptionIcon(const QIcon& icon);
    QIcon captionIcon() const { return m_icon; }
    // Also the window title, for task bars and window switchers; an empty caption leaves them the
    // application's display name.
    void setCaptionText(const QString& text);
    QString captionText() const { return m_text; }

    // The entries of the system menu, read each time the menu opens. The CMenu stays the caller's;
    // it must outlive the frame or be replaced by nullptr first. Without one the menu stays shut.
    void setSystemMenu(const CMenu* menu) { m_systemMenu = menu; }
    const CMenu* systemMenu() const { return m_systemMenu; }
    // Appends the entries every modal dialog without minimize and maximize boxes starts with.
    static void addStandardSystemMenuItems(CMenu& menu);

    // Where the dialog's controls go, placed at pixel rectangles; no layout. A plain widget with
    // the window's face until setClient gives the frame the window layer's own.
    QWidget* client() const { return m_client; }
    // The frame takes client in as its one client area, in place (and instead) of the one it had.
    void setClient(QWidget* client);
    // Sizes the whole frame so that the client area is exactly `size`.
    void setClientSize(QSize size);
    QSize clientSize() const { return m_clientSize; }
    // The client area in its own coordinates: (0,0) to (width, height).
    QRect clientRect() const { return QRect(QPoint(0, 0), m_clientSize); }

    // A fresh pop-up of the system menu's entries; choosing one calls onSysCommand with its id.
    // The caller owns it (it is parented to the frame, so it goes with the frame at the latest).
    QMenu* buildSystemMenu();

    // The default handling of SC_MOVE: the arrow keys move the window (Shift or Ctrl for single
    // pixels), Return or a mouse click keeps the place, Escape puts the window back.
    void beginKeyboardMove();
    bool isKeyboardMoving() const { return m_keyboardMove.active; }
    // Whether a window can move itself by the keys on this window-system platform. Wayland lets
    // no client place its own window or grab the keyboard; there the system menu shows Move
    // disabled, and SC_MOVE asks the compositor for its interactive move instead.
    static bool canMoveByKeyboard(const QString& platformName);

    QWidget* captionBar() const;
    QAbstractButton* closeButton() const;
    // The caption icon as screen readers see it: a push button whose Press opens the system menu.
    QAbstractButton* iconButton() const;
    // The caption icon's place, in captionBar() coordinates.
    QRect captionIconRect() const;

    std::function<void(UINT nID)> onSysCommand;
    // A close request from the window manager; the frame stays open until the window layer acts.
    // The window layer's own close() and an application quit are not requests: they close it.
    std::function<void()> onCloseRequest;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CaptionBar;
    class CloseButton;
    class IconButton;

    int captionHeight() const;
    void followDesktopFont();
    void layoutChildren();
    void updateFrameSize();
    void postSysCommand(UINT nID);

    enum class MenuAnchor { Icon, Cursor };
    void popupSystemMenu(MenuAnchor anchor, QPoint globalPos, bool selectFirst);
    QRect globalIconRect() const;
    bool handleMenuClick(QMenu* menu, const QMouseEvent* mouse);

    // Dragging the caption when no window manager moves the window for us.
    void beginCaptionDrag(QPointF globalPos);
    void dragTo(QPointF globalPos);
    void endCaptionDrag() { m_dragging = false; }
    bool isDragging() const { return m_dragging; }

    bool handleKeyboardMoveEvent(QEvent* event);
    void endKeyboardMove(bool restore);

    QIcon m_icon;
    QString m_text;
    const CMenu* m_systemMenu = nullptr;
    CaptionBar* m_caption = nullptr;
    IconButton* m_iconButton = nullptr;
    CloseButton* m_closeButton = nullptr;
    QWidget* m_client = nullptr;
    QSize m_clientSize;

    QPointer<QMenu> m_openMenu;
    qint64 m_iconPressTime = -1;  // when a press on the icon last opened the menu, ms

    bool m_dragging = false;
    QPoint m_dragOffset;  // cursor position minus window position

    struct {
        bool active = false;
        QPoint origin;
    } m_keyboardMove;
};

}  // namespace platform
