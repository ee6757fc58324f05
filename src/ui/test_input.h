// Driving windows as a user would, for tests and scripted runs: input goes
// through the window system's own event delivery, so the controls see what
// a real pointer or keyboard would make them see.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/window_types.h"

namespace uitest {

// Starts the window system when nothing has yet (tests have no AfxWinMain).
void EnsureWindowSystem();
// Delivers everything pending, and the results of work in the background
// under way once it is done (ui/background_work.h), then returns.
void PumpEvents();
// The pointer moves to (x, y) in the window's client coordinates, no
// button held. As with a real pointer, a move to where the pointer already
// is delivers nothing.
bool MouseMove(HWND window, int x, int y);
// Left button pressed and released at (x, y), client coordinates.
bool Click(HWND window, int x, int y);
// Right click, which opens a dialog's system menu (and the details box's
// menu).
bool RightClick(HWND window, int x, int y);
// A key (VK_*) pressed and released with the window focused; alt holds Alt.
bool Key(HWND window, UINT virtualKey, bool alt = false);
// The same with Shift held (Shift+F10).
bool ShiftKey(HWND window, UINT virtualKey);
// A popup menu runs a loop of its own: whatever opens it returns only once
// it has closed. So the test says first what to do while it is open: `then`
// runs once a popup menu shows, or after two seconds without one.
void WhenMenuOpens(std::function<void()> then);
// The items of the open popup menu ("" for a separator); empty when none
// is open.
std::vector<std::string> OpenMenuItems();
// What the accessibility tree tells a screen reader of each item of the
// open popup menu (separators left out): whether it is checkable, a switch
// that may be on or off, and whether it is checked. Windows' menus carry
// only the check mark, so there an item is checkable while it is checked.
struct MenuItemCheck {
    std::string text;
    bool checkable = false;
    bool checked = false;
};
std::vector<MenuItemCheck> OpenMenuChecks();
// A key (VK_*) pressed and released in the open popup menu.
bool MenuKey(UINT virtualKey);
// The file dialog runs a loop of its own too: `then` runs once it shows,
// or after two seconds without one.
void WhenFileDialogOpens(std::function<void()> then);
// Chooses this file in the open file dialog and accepts it, or cancels
// the dialog when path is empty. False when no file dialog is open.
bool AnswerFileDialog(const std::string& path);
// Files dragged from a file manager and dropped at (x, y) of the window's
// client area: the drag enters and the files drop on the window under the
// point or the nearest of its parents that accepts drops. False when
// nothing took the drop.
bool DropFiles(HWND window, int x, int y, const std::vector<std::string>& paths);
// The open list of a drop-down list box: its outer height in pixels, the
// height of one entry, and whether a scroll bar shows. False while it is
// closed.
struct DroppedListShape {
    int height = 0;
    int entryHeight = 0;
    bool scrollBar = false;
};
bool DroppedList(HWND comboBox, DroppedListShape* shape);
// Chooses an item of a window's system menu as the user would.
bool ChooseSystemMenuItem(HWND window, UINT id);
// The text a control shows (for an edit, with LF line breaks).
std::string ShownText(HWND window);
// The text on the clipboard, "" when it holds none.
std::string ClipboardText();
// The window that has the keyboard focus, or nullptr.
HWND FocusedWindow();

// What the window system's accessibility layer tells a screen reader of a
// window (Qt: its QAccessibleInterface; Win32: the IAccessible it answers
// WM_GETOBJECT with), and of each of its children.
struct AccessibleNode {
    std::string role;  // "list", "list item", "static text", or "other"
    std::string name;
    std::string description;
    bool focused = false;
    RECT bounds{0, 0, 0, 0};  // in the window's client coordinates
    std::vector<AccessibleNode> children;
    int focusedChild = -1;  // the child it names as having the focus
};
bool PlatformAccessible(HWND window, AccessibleNode* out);

// The message box the layer shows for MessageBox(nullptr, text, caption,
// type) (Qt's, or the system's on Windows), measured while it is open,
// copied as Ctrl+C copies it (WM_COPY on Windows), and closed.
struct MessageBoxProbe {
    std::string copied;  // what Ctrl+C put on the clipboard
    int width = 0;       // the box's width as shown
    // The caption's width in a bold title font (Windows: the system's caption
    // font, made bold).
    int captionWidth = 0;
    // The first column with ink of each line of the text as painted, from
    // the top: a line the box wrapped counts as two.
    std::vector<int> lineStarts;
};
bool ProbeMessageBox(const char* text, const char* caption, UINT type, MessageBoxProbe* out);

}  // namespace uitest
