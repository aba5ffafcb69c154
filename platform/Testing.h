// Test support: driving dialogs through the platform's real message path without a person.
//
// Keys and clicks are real Qt input events sent to the widgets, so they pass through the dialog
// manager exactly as a person's would. Only tests link this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"
#include "platform/DialogTemplate.h"
#include "platform/Types.h"

class CDialog;
class CWnd;

namespace platform::testing {

// Sets up the toolkit for tests (offscreen unless a platform is chosen) once per process.
void InitToolkit(int& argc, char** argv);

// Runs fn from the event loop of the next dialog that starts a modal run, after OnInitDialog and
// once its window is shown. fn must end the dialog, or the run goes on.
void OnNextModalRun(std::function<void(CDialog&)> fn);

// Lets the event loop deliver what is queued, posted messages included.
void ProcessEvents();

enum class Key { Return, Enter, Escape, Tab, F4, Left, Right, Home, End, Backspace, A, C, V };
enum Modifier : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };

// A key press and release sent to whatever widget has the keyboard focus.
void PressKey(Key key, unsigned modifiers = None);
// Text typed as key events into the focused widget.
void TypeText(const char* utf8);
// A left click in the middle of a control, as a mouse would make it.
void Click(CWnd& control);
// A left click at a point of a control (pixels from its top-left corner), delivered to whichever
// of its child widgets is under that point, as the mouse would deliver it.
void ClickAt(CWnd& control, int x, int y);

// Moves a control's horizontal scroll bar to a fraction of its range (0 its start, 1 its end), as
// dragging its thumb would; false when the control shows no horizontal scroll bar.
bool ScrollHorizontally(CWnd& control, double fraction);
// Paints a window now, its children and (for a dialog) its frame included, into an offscreen
// picture that is thrown away: what the next screen update would cost.
void PaintNow(CWnd& wnd);

// The text of every control of a dialog, in template order.
std::vector<std::string> ControlTexts(CWnd& dialog);

// A left click on the close box of a dialog's caption.
void ClickCloseBox(CWnd& dialog);

// The identifier of the control that has the keyboard focus, or 0.
int FocusedControlID();
// The identifiers of the push buttons drawn as the default button, in template order.
std::vector<int> DefaultButtonIDs(CWnd& dialog);
// True while the widget of wnd is shown on screen (for a dialog, its frame).
bool IsShown(CWnd& wnd);

// The base units of a dialog's font, and a window's rectangle in its parent's client area in
// pixels (a dialog's: its client area at 0,0).
DialogBaseUnits BaseUnitsOf(CWnd& dialog);
CRect PixelRect(CWnd& wnd);

// Resizes a dialog's client area.
void SetClientSize(CWnd& dialog, int cx, int cy);
// Makes a dialog's window minimised (true) or normal (false) as far as IsIconic is concerned.
void SetMinimized(CWnd& dialog, bool minimized);

struct Image {
    int cx = 0, cy = 0;
    std::vector<std::uint32_t> argb;  // row-major, cx * cy
    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y * cx + x)]; }
};
// Sends WM_PAINT to wnd with an offscreen surface the size of its client area, first filled with
// background, and gives back what was painted.
Image PaintOffscreen(CWnd& wnd, std::uint32_t background = 0xFF00FF00);
// The pixels of an icon at cx x cy.
Image IconPixels(HICON icon, int cx, int cy);
// The number of different colours in an icon's picture of that size, transparency included.
int IconColourCount(HICON icon, int cx, int cy);

// What an edit box shows, as its accessibility interface reads it out (UTF-8): its characters in
// the box's code page, U+FFFD for each byte drawn as a mark.
std::string ShownText(CWnd& box);
// The name of an edit box's code page ("UTF-8", "Shift_JIS", "EUC-JP").
std::string CodePageName(CWnd& box);
// The caret of an edit box, as a byte offset.
long CaretPosition(CWnd& box);
// The clipboard's text/plain (UTF-8), and plain text put there as another program would.
std::string ClipboardText();
void SetClipboardText(std::string_view utf8);

// The entries of the system menu as the caption's pop-up would show them.
struct MenuEntry {
    bool separator;
    UINT nID;      // (UINT)-1 for a pop-up
    CString text;  // UTF-8, "&" kept
    bool checked = false;
    bool radio = false;  // one of an exclusive group
    std::vector<MenuEntry> popup;
};
std::vector<MenuEntry> SystemMenuEntries(CWnd& dialog);
// Chooses the system menu's entry with command nID, in a pop-up too, as a click on it would, and
// lets the command arrive. False when the menu has no such entry enabled.
bool ChooseSystemMenuEntry(CWnd& dialog, UINT nID);

}  // namespace platform::testing
