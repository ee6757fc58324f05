// The whole contract between the framework stand-in and its window-system
// backend: the layer calls a backend through the native functions only, and
// a backend calls the layer through the layer functions only. One backend
// is built in, chosen by CMake: Qt 6 (src/ui/qt/) or Win32 (src/ui/win32/).
// Nothing here names a type of any backend.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/accessible.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/icon.h"
#include "ui/menu.h"
#include "ui/window_image.h"
#include "ui/window_types.h"

namespace native {

// ---- The window system --------------------------------------------------------
// True when there is a window system to start on (for Qt: a display is
// named, DISPLAY or WAYLAND_DISPLAY, or a platform is chosen).
bool HaveDisplay();
// Before Initialize: windows are painted into memory and never shown,
// where the window system can do that (a screenshot run).
void UseOffscreenWindows();
// The executable's base file name, without ".exe" where it has one.
const char* ProgramName();
// Starts the window system with the process's command line; false when it
// cannot start (no display).
bool Initialize(int argc, char** argv);
// The common controls (combo box, edit) where the window system needs them
// started; nothing elsewhere.
void InitCommonControls();
// Starts it with an empty command line unless it runs already.
void EnsureInitialized();
void Shutdown();
// True on the offscreen platform, where no user can answer a box.
bool IsOffscreen();
// Delivers the events that are waiting, then returns.
void ProcessPendingEvents();

// ---- Windows ------------------------------------------------------------------
// A dialog and its controls from a template, hidden; nullptr on failure.
HWND CreateDialogWindow(const DialogTemplate& dialogTemplate, HWND owner);
// Sends WM_DESTROY and WM_NCDESTROY (to the children too) and frees the
// window.
void DestroyWindow(HWND window);
bool IsWindow(HWND window);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the dialog modally and runs its loop until EndModal; the result.
INT_PTR RunModal(HWND dialog);
void EndModal(HWND dialog, INT_PTR result);
// Shows the dialog without a loop of its own.
void ShowModeless(HWND dialog);
// Gives the focus to the first enabled tab stop of the dialog.
void FocusFirstTabStop(HWND dialog);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND GetParent(HWND window);
DWORD GetStyle(HWND window);
DWORD GetExStyle(HWND window);
bool GetClientRect(HWND window, RECT* rect);
bool GetWindowRect(HWND window, RECT* rect);
// A control's frame keeps its thickness; the client area takes the rest.
// A dialog gets a client area of that size, its frame around it.
void MoveWindow(HWND window, int x, int y, int width, int height);
// Returns whether the window was disabled before.
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);
bool ShowWindow(HWND window, int command);
// Shows or hides a window's own scroll bar (SB_HORZ or SB_VERT); the style
// bit follows.
bool ShowScrollBar(HWND window, int bar, bool show);
bool IsWindowVisible(HWND window);
bool IsIconic(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
void Invalidate(HWND window);
void UpdateWindow(HWND window);
void SetFont(HWND window, HFONT font);

// ---- Painting -------------------------------------------------------------------
// A surface over the window's client area while a paint of that window is
// under way; otherwise a surface that draws nowhere.
HDC BeginPaint(HWND window);
void EndPaint(HWND window, HDC dc);
void FillRect(HDC dc, const RECT& rect, COLORREF color);
bool TextOut(HDC dc, int x, int y, const char* text, int count);
// TextOut; with ETO_CLIPPED in options (and a rect), clipped to rect.
bool ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, int count);
HFONT SelectFont(HDC dc, HFONT font);
bool DrawIcon(HDC dc, int x, int y, HICON icon);
SIZE GetTextExtent(HDC dc, const std::string& text);
// The focus mark of a control: every other pixel of the rectangle's
// one-pixel outline (right and bottom edges excluded) inverted, so that a
// second call takes it away again.
void DrawFocusRect(HDC dc, const RECT& rect);

// The dots per inch the window is drawn at: the monitor's where the program
// draws at each monitor's own (Win32, per-monitor aware), 96 where the
// window system scales what is drawn by itself (Qt's device pixel ratio).
int WindowDpi(HWND window);
// A font whose character height (em size) is pixelHeight.
HFONT CreateFont(int pixelHeight, const char* face);
void DeleteFont(HFONT font);
// The dialog base units of a face at a point size on the screen.
DialogBaseUnits MeasureBaseUnits(const char* face, int pointSize);

// ---- The system menu ------------------------------------------------------------
// The layer keeps each window's system menu; a window system that has a
// real one of its own (Win32) shows the items there, and a choice comes
// back as WM_SYSCOMMAND either way. False when the item could not be added.
bool AppendSystemMenuItem(HWND window, const MenuItem& item);
// Puts the check mark beside the item with that command id, or takes it away.
void CheckSystemMenuItem(HWND window, UINT id, bool checked);
// The window's system menu goes back to the standard one.
void RevertSystemMenu(HWND window);

// ---- Icons and strings ---------------------------------------------------------
// The window system's handle for a registered icon image, made once per
// image and kept for the run.
HICON IconHandle(const IconImage* image);
// The icon and the string that the program's own module holds under an id,
// where the platform keeps resources in the executable (Windows: the .rc's
// ICON and STRINGTABLE). nullptr, or false with *out emptied, where it has
// none; the layer's registry serves then.
HICON LoadModuleIcon(int id);
bool LoadModuleString(int id, std::string* out);

// ---- Accessibility ----------------------------------------------------------------
// Item `item` of the window (-1: the window itself) has the focus now: a
// screen reader reads it. The backend asks layer::DescribeAccessible for
// what to say.
void NotifyAccessibleFocus(HWND window, int item);
// The window's items changed (another drive is shown).
void NotifyAccessibleItemsChanged(HWND window);

// ---- Item tips ---------------------------------------------------------------------
// A drop-down list's entry `index` gets a tip: the tooltip shown over the
// entry (and over the closed box while it is the selection) and the
// accessible description a screen reader reads after its name. The tip
// moves with its entry when strings are added before it, and goes with
// CB_RESETCONTENT. False for a position out of range or a window that is
// no combo box.
bool SetComboItemTip(HWND comboBox, int index, const std::string& tip);
// The tip of the entry, "" when it has none or is out of range.
std::string ComboItemTip(HWND comboBox, int index);

// ---- Work from other threads --------------------------------------------------------
// On the window thread, before any other thread posts: readies what
// PostToWindowThread needs (Win32: a message-only window to post to).
void PrepareThreadPosts();
// Callable from any thread: fn runs on the window thread from whichever
// message loop runs next (a modal dialog's, a message box's). Dropped, and
// destroyed on the calling thread, once the window system has ended.
void PostToWindowThread(std::function<void()> fn);

// ---- Files and devices ------------------------------------------------------------
// The platform's file dialog (QFileDialog, GetOpenFileNameW); false when
// the user cancels.
bool ChooseOpenFile(HWND owner, const char* caption, std::string* path);
// Drops of files on the window become WM_DROPFILES with the paths (see
// ui/shell_services.h).
void DragAcceptFiles(HWND window, bool accept);
// A readable descriptor delivers `message` to the window (Qt: a
// QSocketNotifier owned by the window's widget); false on Win32.
bool WatchDescriptor(HWND window, int descriptor, UINT message);
// WM_DEVICECHANGE for disk interfaces (RegisterDeviceNotificationW); false
// on Qt.
bool RegisterDiskNotifications(HWND window);

// ---- Message boxes, images --------------------------------------------------------
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
WindowImage GrabWindow(HWND window);
WindowImage GrabWindowWithFrame(HWND window);
// Writes the bytes as the whole file at the path (UTF-8), created or
// replaced; false when it cannot be written.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace native

// Called by the backend, implemented by the layer.
namespace layer {
// A message for the window, from the window system or the backend itself:
// through the message map of the object attached to the window, else to
// native::DefWindowProc. 0 for a handle that is not a window.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window is gone: forget what the layer kept for it.
void WindowDestroyed(HWND window);
// A modal dialog has been shown and painted: run the next function posted
// with PostWhenShown, if any.
void DialogShown(HWND dialog);
// A step of the start reached (ui/start_times.h).
void MarkStartTime(const char* label);
// The items the program added to the window's system menu and those the
// layer keeps there, in order; empty when the window has no system menu.
std::vector<MenuItem> SystemMenuItems(HWND window);
// The spoken text of the static that labels control `index` of the
// template for a screen reader (ui/dialog_labels.h), or "" when it has none.
std::string ControlLabel(const DialogTemplate& dialogTemplate, int index);
// The icon registered under a resource id (an icon control's template
// names one), or nullptr; and the image behind an icon handle, or nullptr.
HICON LoadIcon(int id);
const IconImage* IconImageOf(HICON icon);
// What the window's attached object says about itself to a screen reader;
// false when it says nothing (the backend then describes the window as the
// platform would).
bool DescribeAccessible(HWND window, AccessibleDescription* out);
// Delivers the window system's events until no work the layer runs in the
// background is under way (ui/background_work.h).
void WaitForBackgroundWork();
}  // namespace layer
