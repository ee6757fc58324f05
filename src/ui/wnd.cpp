// CWnd and the window-handle functions: routing a message to the object
// attached to its window, or to the window's default procedure.
#include "ui/wnd.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "ui/gdi.h"
#include "ui/message_box.h"
#include "ui/native.h"
#include "ui/win_app.h"

namespace {

// The objects attached to windows: their maps see the windows' messages.
std::unordered_map<HWND, CWnd*>& Attached()
{
    // Built on first use, so a CWnd made during static initialisation already finds it. The
    // pointers are not owned: Attach enters them, and Detach or the window's destruction takes
    // them out.
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// Wrappers for windows with no attached object, handed out by FromHandle
// and freed with their window. They route nothing through a map.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Wrappers()
{
    // Owns its wrappers: erasing an entry deletes the CWnd, and every pointer FromHandle gave out
    // for that window ends with it.
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

}  // namespace

void ForgetSystemMenu(HWND window);  // menu.cpp

namespace layer {
void WindowDestroyed(HWND window)
{
    // The entries must go with the window, or a later window given the same handle value would be
    // routed to the old object. The wrapper's destructor calls Detach, which finds no entry left
    // to remove.
    Attached().erase(window);
    Wrappers().erase(window);
    ForgetSystemMenu(window);
}
}  // namespace layer

LRESULT layer::Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ui::SendMessage(window, message, wParam, lParam);
}

LRESULT ui::SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!native::IsWindow(window))
        return 0;
    // Looks for an attached object only. FromHandle would make a wrapper for each window messaged,
    // to no use, since a wrapper has no rows of its own.
    if (CWnd* object = CWnd::FromHandlePermanent(window))
        return object->WindowProc(message, wParam, lParam);
    return native::DefWindowProc(window, message, wParam, lParam);
}

bool ui::IsWindow(HWND window) { return native::IsWindow(window); }

LRESULT ui::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return native::DefWindowProc(window, message, wParam, lParam);
}

BOOL ui::EndDialog(HWND dialog, INT_PTR result)
{
    if (!native::IsWindow(dialog))
        return FALSE;
    native::EndModal(dialog, result);
    return TRUE;
}

HWND ui::GetDlgItem(HWND dialog, int id) { return native::GetDlgItem(dialog, id); }

int ui::GetSystemMetrics(int index)
{
    // Sizes in pixels, fixed for large and small icons. An index not listed gives 0, so add a case
    // before relying on another metric.
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

CWnd* message_map_detail::CWndFromFocusParam(WPARAM wParam)
{
    HWND window = reinterpret_cast<HWND>(wParam);
    // A zero wParam means there is no other window in the focus change. The result may be a
    // wrapper, so a handler must not delete it.
    return window != nullptr ? CWnd::FromHandle(window) : nullptr;
}

// ---- CWnd ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    // The window outlives an object destroyed first; it goes back to its
    // default procedure.
    Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    auto it = Attached().find(window);
    return it == Attached().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND window)
{
    // The attached object wins, even when a wrapper was made for the window earlier and is still
    // kept.
    if (CWnd* object = FromHandlePermanent(window))
        return object;
    if (!native::IsWindow(window))
        return nullptr;
    // The first call for a window inserts an empty slot and fills it below; later calls return the
    // same wrapper.
    std::unique_ptr<CWnd>& wrapper = Wrappers()[window];
    if (!wrapper) {
        wrapper = std::make_unique<CWnd>();
        // Set directly, because Attach would enter the wrapper in Attached() and a real object
        // could then no longer attach to the window.
        wrapper->m_hWnd = window;
    }
    return wrapper.get();
}

BOOL CWnd::Attach(HWND window)
{
    // Refuses an object that already holds a window, a handle that is no window, and a window that
    // already has an object. An existing wrapper is no obstacle.
    if (m_hWnd != nullptr || !native::IsWindow(window) || FromHandlePermanent(window) != nullptr)
        return FALSE;
    m_hWnd = window;
    Attached()[window] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    if (window != nullptr) {
        auto it = Attached().find(window);
        // A wrapper holds its handle without an entry here, so the entry found may belong to
        // another object on the same window. Removing it unchecked would cut that object off from
        // its messages.
        if (it != Attached().end() && it->second == this)
            Attached().erase(it);
    }
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (parent == nullptr)
        return FALSE;
    // Attach checks the handle, so a control that already has an object gives FALSE as well.
    return Attach(native::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ui::SendMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers call Default() for the message they run, also when other
    // messages were sent from inside them.
    CurrentMessage saved = current_;
    // Each nested call keeps its caller's message in its own local. If a WM_KEYDOWN handler sends
    // this window WM_SETTEXT, current_ is WM_KEYDOWN again when the send returns, and a Default()
    // after it passes on the key.
    current_ = {message, wParam, lParam};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    current_ = saved;
    // The last message a window gets. Detaching first means PostNcDestroy sees a null m_hWnd. An
    // override may delete the object, since only the local result is read afterwards.
    if (message == WM_NCDESTROY) {
        Detach();
        PostNcDestroy();
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_COMMAND)
        return RunMessageMap(message, wParam, lParam, result);

    // A control's notification goes first to the control itself (a
    // reflected row in its map takes it), then to this window's map, and
    // for the main window on to the application object.
    HWND control = reinterpret_cast<HWND>(lParam);
    // A menu command carries 0 in lParam and skips the reflection. The child's map is run
    // directly, not its WindowProc, so an unclaimed notification does not reach the child's
    // default procedure but falls through to this window's map.
    if (control != nullptr && control != m_hWnd) {
        if (CWnd* child = FromHandlePermanent(control))
            if (child->RunMessageMap(kReflectedCommand, wParam, lParam, result))
                return TRUE;
    }
    if (RunMessageMap(WM_COMMAND, wParam, lParam, result))
        return TRUE;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this && app->RunMessageMap(WM_COMMAND, wParam, lParam, result))
        return TRUE;
    // WindowProc takes FALSE as the call for the default procedure, whose return value then
    // replaces the result.
    return FALSE;
}

// Goes through the virtual DefWindowProc, so a derived class's override sees these messages too.
LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return native::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// The arguments of these handlers are ignored: Default() resends the stored wParam and lParam. A
// derived handler that passes changed values to its base therefore changes nothing.
void CWnd::OnPaint() { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

void CWnd::SetWindowText(const char* text)
{
    // Sent as a message, so an attached object's map can see the change. Null text counts as
    // empty.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

int CWnd::GetWindowText(char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // The size sent includes the terminating zero, so at most size - 1 characters of text fit.
    return static_cast<int>(SendMessage(WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int CWnd::GetWindowTextLength() const { return static_cast<int>(SendMessage(WM_GETTEXTLENGTH)); }

void CWnd::GetWindowText(std::string& out) const
{
    int length = GetWindowTextLength();
    // One more than the length, for the terminating zero. A text of 5 characters gets a 6-byte
    // buffer, 5 are reported copied, and the resize drops the zero.
    out.assign(static_cast<std::size_t>(length) + 1, '\0');
    int copied = GetWindowText(out.data(), length + 1);
    out.resize(static_cast<std::size_t>(copied));
}

BOOL CWnd::EnableWindow(BOOL enable) { return native::EnableWindow(m_hWnd, enable != FALSE) ? TRUE : FALSE; }
BOOL CWnd::IsWindowEnabled() const { return native::IsWindowEnabled(m_hWnd) ? TRUE : FALSE; }
BOOL CWnd::ShowWindow(int command) { return native::ShowWindow(m_hWnd, command) ? TRUE : FALSE; }

void CWnd::ShowScrollBar(UINT bar, BOOL show) { native::ShowScrollBar(m_hWnd, static_cast<int>(bar), show != FALSE); }
BOOL CWnd::IsWindowVisible() const { return native::IsWindowVisible(m_hWnd) ? TRUE : FALSE; }
BOOL CWnd::IsIconic() const { return native::IsIconic(m_hWnd) ? TRUE : FALSE; }

CWnd* CWnd::SetFocus()
{
    HWND previous = native::SetFocus(m_hWnd);
    // May create a wrapper when the previous window has no object, so the caller does not own the
    // pointer.
    return previous ? FromHandle(previous) : nullptr;
}

CWnd* CWnd::GetFocus()
{
    HWND focused = native::GetFocus();
    return focused ? FromHandle(focused) : nullptr;
}

void CWnd::GetClientRect(RECT* rect) const
{
    // When the size cannot be read the caller gets an empty rectangle instead of leftover values.
    // A null pointer is ignored.
    if (rect != nullptr && !native::GetClientRect(m_hWnd, rect))
        *rect = RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (rect != nullptr && !native::GetWindowRect(m_hWnd, rect))
        *rect = RECT{0, 0, 0, 0};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    native::MoveWindow(m_hWnd, x, y, width, height);
    if (repaint)
        native::Invalidate(m_hWnd);
}

void CWnd::Invalidate(BOOL) { native::Invalidate(m_hWnd); }
void CWnd::UpdateWindow() { native::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(const RECT*, void*, UINT flags)
{
    if (!native::IsWindow(m_hWnd))
        return FALSE;
    // The rectangle and region are not used: the whole window is marked. Marking has to come
    // before the update, which paints only what is already marked.
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT))
        native::Invalidate(m_hWnd);
    if (flags & RDW_UPDATENOW)
        native::UpdateWindow(m_hWnd);
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    HWND item = native::GetDlgItem(m_hWnd, id);
    return item ? FromHandle(item) : nullptr;
}

int CWnd::GetDlgCtrlID() const { return native::GetDlgCtrlID(m_hWnd); }

CWnd* CWnd::GetParent() const
{
    HWND parent = native::GetParent(m_hWnd);
    return parent ? FromHandle(parent) : nullptr;
}

DWORD CWnd::GetStyle() const { return native::GetStyle(m_hWnd); }
DWORD CWnd::GetExStyle() const { return native::GetExStyle(m_hWnd); }

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // No font is sent as a null handle. Only the handle travels, not the CFont.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return ui::MessageBox(m_hWnd, text, caption != nullptr ? caption : AfxGetAppName(), type);
}

BOOL CWnd::DestroyWindow()
{
    // A second call after the window has gone returns FALSE. Nothing of the object is read after
    // the native call, by which time a PostNcDestroy override could have deleted it.
    if (!native::IsWindow(m_hWnd))
        return FALSE;
    native::DestroyWindow(m_hWnd);
    return TRUE;
}
