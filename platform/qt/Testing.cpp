/*
 * Lets tests drive dialogs and controls as a user would, and read back what they show, without
 * touching Qt themselves. A window is reached through the record behind its CWnd, which leads to
 * the widget, the dialog frame or the control list. Input goes in as synthesised key and mouse
 * events, and the event loop is then run so that posted follow-up work is done before the test
 * looks. InitToolkit has to come first, since the rest relies on the QApplication. Focus, active
 * window and clipboard are shared by the whole process, so one step's leftovers are visible to the
 * next.
 */
#include "platform/Testing.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Dialog.h"
#include "platform/Wnd.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/DeviceContext.h"
#include "platform/qt/DialogFrame.h"
#include "platform/qt/DialogRecord.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/FontResolver.h"
#include "platform/qt/IconRecord.h"
#include "platform/qt/ModalHooks.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/Utf8.h"

namespace platform::testing {

namespace {
// The dialog record behind a dialog's CWnd, or null.
DialogRecord* DialogOf(CWnd& dialog) { return dialog.m_hWnd ? dialog.m_hWnd->asDialog() : nullptr; }
// The widget of a window: a dialog's frame, a control's own widget; null once it is gone.
QWidget* WidgetOf(CWnd& wnd) { return wnd.m_hWnd ? wnd.m_hWnd->widget() : nullptr; }

// The offscreen platform says so each time a grab or a raise is asked of it; expected in tests.
void QuietOffscreenNotices(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    // An installed handler replaces Qt's own output, so a message that is not filtered must be
    // printed here or it is lost.
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) std::abort();
}
}  // namespace

// QApplication keeps referring to argc and argv, so both must outlive it, as main's own do. A
// second call changes nothing, because qApp is already set.
void InitToolkit(int& argc, char** argv) {
    if (qApp) return;
    // Qt reads the variable while the QApplication is constructed, so it is set before that. A
    // platform already chosen in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(QuietOffscreenNotices);
    LocaleCodePage();  // as the program's start-up reads it, before the toolkit starts
    // Held by pointer and not deleted, so the application is still there while static objects are
    // destroyed at exit.
    static QApplication* app = new QApplication(argc, argv);
    // Tests open and close windows repeatedly; with Qt's default, closing the last one would ask
    // the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    (void)app;
}

// Only registers fn and returns. Anything fn captures by reference must still be alive when the
// hook is called.
void OnNextModalRun(std::function<void(CDialog&)> fn) {
    AddModalHook([fn = std::move(fn)](CDialog& dialog) {
        // Keys go to the focus widget of the active window, so the dialog must be active first.
        if (QWidget* w = WidgetOf(dialog)) {
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w, 2000)) QApplication::setActiveWindow(w);
            // The offscreen platform may leave an owned window inactive even so.
            if (QApplication::activeWindow() != w) QApplication::setActiveWindow(w);
        }
        fn(dialog);
    });
}

// Handles what is pending without waiting, so a timer that is not yet due does not fire;
// ScrollHorizontally uses qWait for that reason.
void ProcessEvents() {
    // Twice: a delivered message may post another one.
    for (int i = 0; i < 2; ++i) QApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
// There is no default case, so a compiler that warns about enums can point out a Key without a
// mapping. Such a key would be sent as Key_unknown.
Qt::Key QtKey(Key key) {
    switch (key) {
        case Key::Return:
            return Qt::Key_Return;
        case Key::Enter:
            return Qt::Key_Enter;
        case Key::Escape:
            return Qt::Key_Escape;
        case Key::Tab:
            return Qt::Key_Tab;
        case Key::F4:
            return Qt::Key_F4;
        case Key::Left:
            return Qt::Key_Left;
        case Key::Right:
            return Qt::Key_Right;
        case Key::Backspace:
            return Qt::Key_Backspace;
        case Key::A:
            return Qt::Key_A;
        case Key::C:
            return Qt::Key_C;
        case Key::V:
            return Qt::Key_V;
        case Key::Home:
            return Qt::Key_Home;
        case Key::End:
            return Qt::Key_End;
    }
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers QtModifiers(unsigned m) {
    Qt::KeyboardModifiers q;
    if (m & Shift) q |= Qt::ShiftModifier;
    if (m & Ctrl) q |= Qt::ControlModifier;
    if (m & Alt) q |= Qt::AltModifier;
    return q;
}

// An open pop-up takes the keyboard ahead of the focus widget, so it is asked first. The active
// window serves when nothing in it has focus; the result is null when there is none.
QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return QApplication::activeWindow();
}

// Pixels come out row by row as 0xAARRGGBB with colour not premultiplied by alpha: in an image 16
// wide, pixel (3, 2) is at index 2 * 16 + 3 = 35.
Image FromQImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Image out;
    out.cx = image.width();
    out.cy = image.height();
    out.argb.reserve(static_cast<std::size_t>(out.cx * out.cy));
    for (int y = 0; y < out.cy; ++y)
        for (int x = 0; x < out.cx; ++x) out.argb.push_back(image.pixel(x, y));
    return out;
}
}  // namespace

void PressKey(Key key, unsigned modifiers) {
    Qt::Key k = QtKey(key);
    // Qt reports Shift+Tab as a key of its own, with the Shift modifier still set.
    if (k == Qt::Key_Tab && (modifiers & Shift)) k = Qt::Key_Backtab;
    if (QWidget* target = KeyTarget()) QTest::keyClick(target, k, QtModifiers(modifiers));
    ProcessEvents();
}

void TypeText(const char* utf8) {
    // The target is chosen once: if a character moves the focus, the rest still goes to the first
    // widget.
    QWidget* target = KeyTarget();
    if (!target) return;
    // Going by code points keeps a character outside the BMP in one event instead of splitting its
    // surrogate pair.
    for (char32_t c : platform::FromUtf8(utf8).toUcs4()) {
        const QString text = QString::fromUcs4(&c, 1);
        // Control characters take the other branch too, so "\n" arrives as text and not as a press
        // of Return.
        if (c >= 0x20 && c < 0x7F)
            QTest::keyClick(target, static_cast<char>(c));
        else  // no key of its own, as a character from an input method arrives
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
    }
    ProcessEvents();
}

void Click(CWnd& control) {
    QWidget* w = WidgetOf(control);
    if (w) QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    ProcessEvents();
}

namespace {
// Null both for a window without a widget and for a control that is not an edit box; the readers
// below turn that into an empty string or -1.
EditBox* BoxOf(CWnd& box) { return qobject_cast<EditBox*>(WidgetOf(box)); }
}  // namespace

// Reads the text the box gives to accessibility tools, not its stored bytes. Qt owns the
// interface, so it is not deleted here.
std::string ShownText(CWnd& box) {
    EditBox* edit = BoxOf(box);
    QAccessibleInterface* a = edit ? QAccessible::queryAccessibleInterface(edit) : nullptr;
    QAccessibleTextInterface* text = a ? a->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()).toStdString() : std::string();
}

std::string CodePageName(CWnd& box) {
    EditBox* edit = BoxOf(box);
    return edit ? edit->codec().name() : "";
}

// -1 tells a missing box from a caret at the start. The position counts bytes: after "a" and one
// three-byte character it is 4.
long CaretPosition(CWnd& box) {
    EditBox* edit = BoxOf(box);
    return edit ? static_cast<long>(edit->caretPosition()) : -1;
}

std::string ClipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->text().toStdString() : std::string();
}

void SetClipboardText(std::string_view utf8) {
    auto* data = new QMimeData;
    // This form carries the bytes exactly as given; in the QString set next, ill-formed UTF-8 has
    // become U+FFFD.
    data->setData(QStringLiteral("text/plain;charset=utf-8"),
                  QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())));
    data->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // The clipboard takes ownership of data.
    QGuiApplication::clipboard()->setMimeData(data);
}

void ClickAt(CWnd& control, int x, int y) {
    QWidget* w = WidgetOf(control);
    if (!w) return;
    const QPoint at(x, y);
    // QTest delivers to the very widget it is given, so the child under the point must be found
    // first. The point is then put in that child's coordinates: with a child at (100, 0), a click
    // at (105, 8) arrives as (5, 8).
    QWidget* target = w->childAt(at);
    if (!target) target = w;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(w, at));
    ProcessEvents();
}

namespace {
QScrollBar* ShownHorizontalBar(QWidget* w) {
    for (QScrollBar* bar : w->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal && bar->isVisible() &&
            bar->maximum() > bar->minimum())
            return bar;
    return nullptr;
}
}  // namespace

bool ScrollHorizontally(CWnd& control, double fraction) {
    QWidget* w = WidgetOf(control);
    if (!w) return false;
    // A box may fit its scroll bars to the text only once it has measured it, from a timer.
    QScrollBar* bar = ShownHorizontalBar(w);
    // Waits for at most 50 rounds of 10 ms, about half a second, before concluding that there is
    // nothing to scroll.
    for (int i = 0; !bar && i < 50; ++i) {
        QTest::qWait(10);
        bar = ShownHorizontalBar(w);
    }
    if (!bar) return false;
    const double span = bar->maximum() - bar->minimum();
    // Pressing and releasing the slider makes the bar signal a drag. A bar without tracking takes
    // over the new value only on release.
    bar->setSliderDown(true);
    // The fraction is held to 0..1 and the offset is truncated: 0.25 on a range of 0 to 202 gives
    // 50.
    bar->setSliderPosition(bar->minimum() + static_cast<int>(qBound(0.0, fraction, 1.0) * span));
    bar->setSliderDown(false);
    ProcessEvents();
    return true;
}

void PaintNow(CWnd& wnd) {
    WindowRecord* record = wnd.m_hWnd;
    if (!record) return;
    QWidget* w = record->widget();
    // Grabbing renders the widget at once, where update() would only schedule it; the picture
    // itself is dropped.
    if (w) (void)w->grab();
}

std::vector<std::string> ControlTexts(CWnd& dialog) {
    std::vector<std::string> texts;
    DialogRecord* record = DialogOf(dialog);
    if (!record) return texts;
    for (const auto& control : record->controls()) {
        CString text;
        control->wnd()->GetWindowText(text);
        texts.emplace_back(text.View());
    }
    return texts;
}

void ClickCloseBox(CWnd& dialog) {
    DialogRecord* record = DialogOf(dialog);
    DialogFrame* frame = record ? record->frame() : nullptr;
    if (QAbstractButton* box = frame ? frame->closeButton() : nullptr)
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    ProcessEvents();
}

int FocusedControlID() {
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
}

// Gives a list so that a test can tell no default button, or several, from exactly one.
std::vector<int> DefaultButtonIDs(CWnd& dialog) {
    std::vector<int> ids;
    DialogRecord* record = DialogOf(dialog);
    if (!record) return ids;
    for (const auto& control : record->controls()) {
        auto* button = qobject_cast<QPushButton*>(control->widget());
        if (button && button->isDefault()) ids.push_back(control->controlID());
    }
    return ids;
}

bool IsShown(CWnd& wnd) {
    QWidget* w = WidgetOf(wnd);
    // Qt counts a widget as visible only if its ancestors are shown too, so a control in a hidden
    // dialog gives false.
    return w && w->isVisible();
}

DialogBaseUnits BaseUnitsOf(CWnd& dialog) {
    QWidget* w = WidgetOf(dialog);
    return w ? DialogBaseUnitsOfFont(w->font()) : DialogBaseUnits{0, 0};
}

CRect PixelRect(CWnd& wnd) {
    if (!wnd.m_hWnd) return {};
    // A dialog gives its client area, a control its place within its parent.
    if (wnd.m_hWnd->asDialog()) return wnd.m_hWnd->clientRect();
    const QRect r = wnd.m_hWnd->widget()->geometry();
    // QRect::right() is the last pixel inside, while CRect's edge lies one past it: left 10 and
    // width 50 must give 60, not 59.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void SetClientSize(CWnd& dialog, int cx, int cy) {
    if (DialogRecord* record = DialogOf(dialog)) record->setClientSize(cx, cy);
}

void SetMinimized(CWnd& dialog, bool minimized) {
    QWidget* w = WidgetOf(dialog);
    if (!w) return;
    // Only the minimized bit changes, so a maximized dialog is still maximized once restored.
    w->setWindowState(minimized ? (w->windowState() | Qt::WindowMinimized)
                                : (w->windowState() & ~Qt::WindowMinimized));
}

Image PaintOffscreen(CWnd& wnd, std::uint32_t background) {
    WindowRecord* record = wnd.m_hWnd;
    if (!record) return {};
    const CRect rc = record->clientRect();
    // An image without width or height is null and cannot be painted on, hence at least one pixel
    // each way.
    QImage image(qMax(rc.Width(), 1), qMax(rc.Height(), 1), QImage::Format_ARGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        DeviceContext dc;
        dc.painter = &painter;
        // The target points at a local, so it is set just around the synchronous WM_PAINT and
        // cleared before dc goes. The inner scope also ends the painter before the image is read.
        record->setPaintTarget(&dc);
        wnd.SendMessage(WM_PAINT);
        record->setPaintTarget(nullptr);
    }
    return FromQImage(image);
}

Image IconPixels(HICON icon, int cx, int cy) {
    return icon ? FromQImage(icon->image(cx, cy)) : Image{};
}

int IconColourCount(HICON icon, int cx, int cy) {
    const Image image = IconPixels(icon, cx, cy);
    QSet<std::uint32_t> colours;
    // Fully transparent pixels count as one colour whatever their RGB: 0x00FFFFFF, 0x00000000 and
    // 0xFFFF0000 make two.
    for (std::uint32_t pixel : image.argb) colours.insert(qAlpha(pixel) == 0 ? 0u : pixel);
    return static_cast<int>(colours.size());
}

namespace {
// The pop-up's actions stand in the order of the menu's entries, which hold the commands.
std::vector<MenuEntry> EntriesOf(const QMenu& menu, const CMenu& model) {
    std::vector<MenuEntry> entries;
    const QList<QAction*> actions = menu.actions();
    // Separators take a position as well; skipping one would pair the later actions with the wrong
    // commands.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QAction* action = actions[i];
        const QByteArray text = action->text().toUtf8();
        const int pos = static_cast<int>(i);
        MenuEntry entry{action->isSeparator(),
                        model.GetMenuItemID(pos),
                        CString(text.constData(), static_cast<int>(text.size())),
                        action->isChecked(),
                        action->actionGroup() != nullptr && action->actionGroup()->isExclusive(),
                        {}};
        if (action->menu() && model.GetSubMenu(pos))
            entry.popup = EntriesOf(*action->menu(), *model.GetSubMenu(pos));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Searches depth first and gives the first match. An entry that opens a pop-up is searched, not
// matched itself.
QAction* FindAction(const QMenu& menu, const CMenu& model, UINT nID) {
    const QList<QAction*> actions = menu.actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const int pos = static_cast<int>(i);
        if (actions[i]->menu() && model.GetSubMenu(pos)) {
            if (QAction* a = FindAction(*actions[i]->menu(), *model.GetSubMenu(pos), nID)) return a;
        } else if (!actions[i]->isSeparator() && model.GetMenuItemID(pos) == nID) {
            return actions[i];
        }
    }
    return nullptr;
}
}  // namespace

std::vector<MenuEntry> SystemMenuEntries(CWnd& dialog) {
    DialogFrame* frame = DialogOf(dialog) ? DialogOf(dialog)->frame() : nullptr;
    if (!frame || !frame->systemMenu()) return {};
    std::unique_ptr<QMenu> menu(frame->buildSystemMenu());
    return EntriesOf(*menu, *frame->systemMenu());
}

bool ChooseSystemMenuEntry(CWnd& dialog, UINT nID) {
    DialogFrame* frame = DialogOf(dialog) ? DialogOf(dialog)->frame() : nullptr;
    if (!frame || !frame->systemMenu()) return false;
    std::unique_ptr<QMenu> menu(frame->buildSystemMenu());
    QAction* action = FindAction(*menu, *frame->systemMenu(), nID);
    // trigger() does nothing on a disabled action, so this is checked to report false instead of a
    // choice that had no effect.
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    // The menu owns action, which must not be used from here on. It is destroyed before events
    // run, since handling them may close the dialog.
    menu.reset();
    ProcessEvents();
    return true;
}

}  // namespace platform::testing
