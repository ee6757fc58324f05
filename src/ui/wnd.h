// CWnd: a C++ object attached to a window handle. Messages sent to the
// handle run through the attached object's message map; what the map does
// not take, and every window with no object attached, gets the default
// window procedure of its kind (static, button, combo box, edit, dialog).
#pragma once

#include <string>

#include "ui/geometry.h"
#include "ui/message_map.h"
#include "ui/window_types.h"

class CMenu;
class CFont;
struct AccessibleDescription;

// The layer's own window functions. They keep the Windows names, in a
// namespace, so that they stay apart from the functions of <windows.h>
// where a Windows build sees both.
namespace ui {
// The synchronous call into the window's message map (or its default
// procedure). 0 for a handle that is not, or no longer, a window.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool IsWindow(HWND window);
// The kind's own handling of a message that no map row took.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Ends a modal dialog's loop with the given result.
BOOL EndDialog(HWND dialog, INT_PTR result);
int GetSystemMetrics(int index);
// The dialog's control with that id, or nullptr.
HWND GetDlgItem(HWND dialog, int id);
}  // namespace ui

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object attached to a window, or a wrapper the layer keeps for a
    // window that has none (it lives until the window is destroyed).
    // nullptr for a handle that is not a window.
    static CWnd* FromHandle(HWND window);
    // The attached object only, or nullptr.
    static CWnd* FromHandlePermanent(HWND window);

    // Attaching routes the window's messages through this object's map;
    // the window keeps its kind's default procedure for the rest.
    BOOL Attach(HWND window);
    HWND Detach();
    BOOL SubclassWindow(HWND window) { return Attach(window); }
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    void SetWindowText(const char* text);
    void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
    int GetWindowText(char* buffer, int size) const;
    void GetWindowText(std::string& out) const;
    int GetWindowTextLength() const;

    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();

    // Client coordinates: left and top are 0, the frame is outside.
    void GetClientRect(RECT* rect) const;
    // The window rectangle relative to its parent's client area (screen
    // for a top-level window).
    void GetWindowRect(RECT* rect) const;
    // Moves and sizes the window in its parent's client coordinates (a
    // control) or on the screen (a top-level window), in pixels.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    // Marks the window for repainting; the paint comes from the event loop.
    void Invalidate(BOOL erase = TRUE);
    // Paints now what is marked for repainting.
    void UpdateWindow();
    // With RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW: repaints at once.
    BOOL RedrawWindow(const RECT* rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;

    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;
    void SetFont(CFont* font, BOOL redraw = TRUE);

    // The window's system menu, or nullptr when it has none (no
    // WS_SYSMENU). revert = TRUE restores the standard menu.
    CMenu* GetSystemMenu(BOOL revert) const;

    // A modal message box owned by this window; no caption gives the
    // application's name.
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    BOOL DestroyWindow();

    // The message loop's entry point into the object.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // What the window says to a screen reader beyond what the platform
    // knows of its kind: a control that paints its own items lists them.
    // False (the default) to say nothing of its own.
    virtual bool DescribeAccessible(AccessibleDescription*) const { return false; }

protected:
    // Runs the map (with command reflection and routing); false when
    // nothing took the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The default procedure with the message being handled now.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called when the window is gone; the object is detached then.
    virtual void PostNcDestroy() {}

    // Default handlers: each passes its message to Default().
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSetFocus(CWnd* oldWindow);
    void OnKillFocus(CWnd* newWindow);
    UINT OnGetDlgCode();
    void OnSysCommand(UINT id, LPARAM lParam);
    HCURSOR OnQueryDragIcon();

    DECLARE_MESSAGE_MAP()

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage current_{WM_NULL, 0, 0};
    friend LRESULT ui::SendMessage(HWND, UINT, WPARAM, LPARAM);
};
