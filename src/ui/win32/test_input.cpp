// Input for tests and scripted runs, injected with SendInput, so that it
// comes through the window system's own input queue: hit-testing, focus,
// the dialog manager's keys and mnemonics see what a real pointer and
// keyboard would make them see.
#include "ui/test_input.h"

#include <functional>

#include <algorithm>
#include <string>

#include <oleacc.h>

#include "accessibility.h"
#include "ui/native.h"
#include "wide_text.h"

#include <shlobj.h>  // DROPFILES

namespace {

// The screen point of (x, y) in the window's client area.
bool ScreenPoint(HWND window, int x, int y, POINT* point)
{
    if (!::IsWindow(window) || !::IsWindowVisible(window))
        return false;
    *point = POINT{x, y};
    return ::ClientToScreen(window, point) != 0;
}

// The pointer goes exactly there (SendInput's absolute coordinates are
// 1/65536 of the screen, which does not hit every pixel); the window
// system reports the move as a real one.
void MovePointer(POINT p) { ::SetCursorPos(p.x, p.y); }

void Buttons(DWORD down, DWORD up)
{
    INPUT input[2]{};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = down;
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = up;
    ::SendInput(2, input, sizeof(INPUT));
}

void KeyEvent(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

// A key as the keyboard driver posts it to the focused window: WM_KEYDOWN
// and WM_KEYUP, or with Alt held WM_SYSKEYDOWN and WM_SYSKEYUP. The message
// loop hands them to the dialog manager (IsDialogMessage) and translates
// them into characters as it does for real keys.
void PostKey(HWND target, UINT key, bool alt)
{
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM altBit = alt ? (1 << 29) : 0;
    const UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT up = alt ? WM_SYSKEYUP : WM_KEYUP;
    const LPARAM releasing = static_cast<LPARAM>(0xC0000000u);
    if (alt) {
        const LPARAM altScan = static_cast<LPARAM>(::MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC)) << 16;
        ::PostMessageW(target, WM_SYSKEYDOWN, VK_MENU, 1 | altScan | altBit);
        ::PostMessageW(target, down, key, 1 | scan | altBit);
        ::PostMessageW(target, up, key, 1 | scan | altBit | releasing);
        ::PostMessageW(target, WM_KEYUP, VK_MENU, 1 | altScan | releasing);
    } else {
        ::PostMessageW(target, down, key, 1 | scan);
        ::PostMessageW(target, up, key, 1 | scan | releasing);
    }
}

bool ClickWith(HWND window, int x, int y, DWORD down, DWORD up)
{
    POINT p;
    if (!ScreenPoint(window, x, y, &p))
        return false;
    MovePointer(p);
    native::ProcessPendingEvents();
    Buttons(down, up);
    native::ProcessPendingEvents();
    // A user sees what the click did once the window has done it, work in
    // the background included.
    layer::WaitForBackgroundWork();
    return true;
}

// The popup menu window that is open (the dialog manager's menu class),
// or nullptr.
HWND OpenMenuWindow()
{
    HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu != nullptr && ::IsWindowVisible(menu) ? menu : nullptr;
}

// What runs once a window opens, polled from a timer: a menu's own loop
// dispatches timer messages as a dialog's does. A timer procedure is given
// no data of its own, so each waiter lives in a function of its own.
struct Waiter {
    HWND (*open)();
    std::function<void()> then;
    int waited = 0;
};

// One tick of a waiter's timer: runs what waits once the window is open,
// or after about two seconds whatever.
void Poll(Waiter& waiter, UINT_PTR timer)
{
    if (waiter.open() == nullptr && ++waiter.waited < 200)
        return;
    waiter.waited = 0;
    ::KillTimer(nullptr, timer);
    std::function<void()> then = std::move(waiter.then);
    waiter.then = nullptr;
    if (then)
        then();
}

Waiter& MenuWaiter()
{
    static Waiter waiter{&OpenMenuWindow, {}, 0};
    return waiter;
}

void CALLBACK PollForMenu(HWND, UINT, UINT_PTR timer, DWORD) { Poll(MenuWaiter(), timer); }

std::string RoleName(const VARIANT& role)
{
    if (role.vt != VT_I4)
        return "other";
    switch (role.lVal) {
    case ROLE_SYSTEM_LIST: return "list";
    case ROLE_SYSTEM_LISTITEM: return "list item";
    case ROLE_SYSTEM_STATICTEXT: return "static text";
    default: return "other";
    }
}

std::string TakeText(HRESULT hr, BSTR text)
{
    std::string out;
    if (SUCCEEDED(hr) && text != nullptr)
        out = win32backend::Utf8(std::wstring_view(text, ::SysStringLen(text)));
    ::SysFreeString(text);
    return out;
}

// One object or child of an IAccessible, bounds in the window's client
// coordinates.
uitest::AccessibleNode NodeOf(IAccessible* object, long id, HWND window)
{
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    uitest::AccessibleNode node;
    VARIANT role, state;
    ::VariantInit(&role);
    ::VariantInit(&state);
    if (SUCCEEDED(object->get_accRole(child, &role)))
        node.role = RoleName(role);
    BSTR text = nullptr;
    HRESULT hr = object->get_accName(child, &text);
    node.name = TakeText(hr, text);
    text = nullptr;
    hr = object->get_accDescription(child, &text);
    node.description = TakeText(hr, text);
    if (SUCCEEDED(object->get_accState(child, &state)) && state.vt == VT_I4)
        node.focused = (state.lVal & STATE_SYSTEM_FOCUSED) != 0;
    long x = 0, y = 0, width = 0, height = 0;
    if (SUCCEEDED(object->accLocation(&x, &y, &width, &height, child))) {
        POINT topLeft{x, y};
        ::ScreenToClient(window, &topLeft);
        node.bounds = RECT{topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
    }
    return node;
}

// The common Open dialog that is shown, found by the caption the program
// gives it, or nullptr.
HWND OpenFileDialogWindow()
{
    HWND dialog = ::FindWindowW(L"#32770", L"Open Image");
    return dialog != nullptr && ::IsWindowVisible(dialog) ? dialog : nullptr;
}

Waiter& FileDialogWaiter()
{
    static Waiter waiter{&OpenFileDialogWindow, {}, 0};
    return waiter;
}

void CALLBACK PollForFileDialog(HWND, UINT, UINT_PTR timer, DWORD) { Poll(FileDialogWaiter(), timer); }

}  // namespace

namespace uitest {

bool PlatformAccessible(HWND window, AccessibleNode* out)
{
    if (!::IsWindow(window) || out == nullptr)
        return false;
    // As a screen reader asks: WM_GETOBJECT through the accessibility
    // library, which falls back on the system's own object.
    ::CoInitialize(nullptr);
    IAccessible* object = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                            reinterpret_cast<void**>(&object))) ||
        object == nullptr) {
        // Wine 8.0 finds no proxy for IAccessible (CoGetPSClsid answers
        // REGDB_E_IIDNOTREG), so LresultFromObject cannot marshal the
        // window's answer to WM_GETOBJECT and AccessibleObjectFromWindow
        // gets nothing. Where that is the reason, the object the window
        // answers with is asked directly; any other failure is a failure.
        CLSID proxy{};
        if (::CoGetPSClsid(IID_IAccessible, &proxy) != REGDB_E_IIDNOTREG)
            return false;
        object = win32backend::NewControlAccessible(window);
        if (object == nullptr)
            return false;
    }
    *out = NodeOf(object, CHILDID_SELF, window);
    long count = 0;
    object->get_accChildCount(&count);
    VARIANT focus;
    ::VariantInit(&focus);
    if (object->get_accFocus(&focus) == S_OK && focus.vt == VT_I4 && focus.lVal > 0)
        out->focusedChild = focus.lVal - 1;
    for (long id = 1; id <= count; ++id)
        out->children.push_back(NodeOf(object, id, window));
    object->Release();
    return true;
}

void WhenFileDialogOpens(std::function<void()> then)
{
    FileDialogWaiter().then = std::move(then);
    ::SetTimer(nullptr, 0, 10, &PollForFileDialog);
}

bool AnswerFileDialog(const std::string& path)
{
    HWND dialog = OpenFileDialogWindow();
    if (dialog == nullptr)
        return false;
    if (path.empty()) {
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    // The file name box: a combo box (cmb13) or an edit (edt1), whichever
    // the dialog shows (Windows' Explorer-style dialog, Wine's, the older
    // one). Typed there, then Open.
    // Typed as a Windows user types a path: with backslashes.
    std::wstring text = win32backend::Wide(path);
    std::replace(text.begin(), text.end(), L'/', L'\\');
    bool typed = false;
    for (int id : {0x47C, 0x480}) {
        HWND name = ::GetDlgItem(dialog, id);
        if (name != nullptr && ::IsWindowVisible(name)) {
            ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            typed = true;
        }
    }
    if (!typed)
        return false;
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
}

bool DropFiles(HWND window, int x, int y, const std::vector<std::string>& paths)
{
    // As Explorer drops: a DROPFILES record with the wide names after it,
    // each ended by a NUL and the list by one more, posted to the window
    // under the point or the nearest of its parents that accepts files
    // (WS_EX_ACCEPTFILES, set by DragAcceptFiles).
    while (window != nullptr && !(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        window = (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? ::GetParent(window) : nullptr;
    if (window == nullptr)
        return false;
    std::wstring names;
    for (const std::string& path : paths)
        names += win32backend::Wide(path) + L'\0';
    names += L'\0';
    const SIZE_T bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (memory == nullptr)
        return false;
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = {x, y};
    drop->fNC = FALSE;
    drop->fWide = TRUE;
    std::copy(names.begin(), names.end(), reinterpret_cast<wchar_t*>(drop + 1));
    ::GlobalUnlock(memory);
    if (!::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) {
        ::GlobalFree(memory);
        return false;
    }
    return true;
}

void WhenMenuOpens(std::function<void()> then)
{
    MenuWaiter().then = std::move(then);
    ::SetTimer(nullptr, 0, 10, &PollForMenu);
}

std::vector<std::string> OpenMenuItems()
{
    std::vector<std::string> items;
    HWND window = OpenMenuWindow();
    HMENU menu = window != nullptr ? reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0)) : nullptr;
    const int count = menu != nullptr ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        if (!(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR))
            ::GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        items.push_back(win32backend::Utf8(text));
    }
    return items;
}

std::vector<MenuItemCheck> OpenMenuChecks()
{
    std::vector<MenuItemCheck> items;
    HWND window = OpenMenuWindow();
    HMENU menu = window != nullptr ? reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0)) : nullptr;
    const int count = menu != nullptr ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR)
            continue;
        wchar_t text[256] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        const bool checked = (state & MF_CHECKED) != 0;
        items.push_back({win32backend::Utf8(text), checked, checked});
    }
    return items;
}

bool MenuKey(UINT virtualKey)
{
    if (OpenMenuWindow() == nullptr)
        return false;
    KeyEvent(static_cast<WORD>(virtualKey), false);
    KeyEvent(static_cast<WORD>(virtualKey), true);
    return true;
}

bool DroppedList(HWND comboBox, DroppedListShape* shape)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (shape == nullptr || !::GetComboBoxInfo(comboBox, &info) || info.hwndList == nullptr ||
        !::IsWindowVisible(info.hwndList))
        return false;
    RECT r{};
    ::GetWindowRect(info.hwndList, &r);
    shape->height = r.bottom - r.top;
    shape->entryHeight = static_cast<int>(::SendMessageW(comboBox, CB_GETITEMHEIGHT, 0, 0));
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    shape->scrollBar = ::GetScrollBarInfo(info.hwndList, OBJID_VSCROLL, &bar) &&
                       !(bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE));
    return true;
}


void EnsureWindowSystem() { native::EnsureInitialized(); }

void PumpEvents()
{
    // Injected input reaches the queue a moment later.
    for (int i = 0; i < 3; ++i) {
        native::ProcessPendingEvents();
        ::Sleep(5);
    }
    native::ProcessPendingEvents();
    // What work in the background finds, work that those events started
    // included, is a window's event like any other.
    layer::WaitForBackgroundWork();
}

bool MouseMove(HWND window, int x, int y)
{
    POINT p;
    if (!ScreenPoint(window, x, y, &p))
        return false;
    MovePointer(p);
    PumpEvents();
    return true;
}

bool Click(HWND window, int x, int y) { return ClickWith(window, x, y, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

bool RightClick(HWND window, int x, int y)
{
    return ClickWith(window, x, y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

bool Key(HWND window, UINT virtualKey, bool alt)
{
    if (!::IsWindow(window))
        return false;
    HWND top = ::GetAncestor(window, GA_ROOT);
    HWND target = window;
    if (top != window) {
        // Focused through the dialog manager, as Tab would: a push button
        // with the focus becomes the one Enter presses.
        ::SendMessageW(top, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window), TRUE);
    } else {
        // A key for the dialog goes to whatever has the focus in it.
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(top, focus))
            target = focus;
    }
    PostKey(target, virtualKey, alt);
    PumpEvents();
    return true;
}

std::string ClipboardText()
{
    std::string text;
    if (!::OpenClipboard(nullptr))
        return text;
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

bool ShiftKey(HWND window, UINT virtualKey)
{
    // Held in the thread's key state, which the window reads as it handles
    // the key (Key delivers it before returning).
    BYTE state[256];
    if (!::GetKeyboardState(state))
        return false;
    const BYTE saved = state[VK_SHIFT];
    state[VK_SHIFT] |= 0x80;
    ::SetKeyboardState(state);
    const bool delivered = Key(window, virtualKey);
    ::GetKeyboardState(state);
    state[VK_SHIFT] = saved;
    ::SetKeyboardState(state);
    return delivered;
}

bool ChooseSystemMenuItem(HWND window, UINT id)
{
    // The real system menu: the item must be there and enabled.
    HMENU menu = ::GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return false;
    const UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)))
        return false;
    layer::Deliver(window, WM_SYSCOMMAND, id, 0);
    layer::WaitForBackgroundWork();
    return true;
}

std::string ShownText(HWND window)
{
    if (!::IsWindow(window))
        return std::string();
    // Read back as another program would, in UTF-16 through the window
    // system, so that a text garbled on its way in shows here garbled too.
    wchar_t className[32] = {};
    ::GetClassNameW(window, className, 32);
    std::wstring wide;
    if (::lstrcmpiW(className, L"ComboBox") == 0) {
        const LRESULT sel = ::SendMessageW(window, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR)
            return std::string();
        const LRESULT length = ::SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
        wide.assign(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
        ::SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(wide.data()));
    } else {
        const int length = ::GetWindowTextLengthW(window);
        wide.assign(static_cast<std::size_t>(length) + 1, L'\0');
        ::GetWindowTextW(window, wide.data(), length + 1);
    }
    wide.resize(std::char_traits<wchar_t>::length(wide.c_str()));
    const std::string text = win32backend::Utf8(wide);
    // An edit keeps CR LF; the text as shown breaks lines with LF.
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            shown += text[i];
    return shown;
}

HWND FocusedWindow() { return ::GetFocus(); }

namespace {

// The message box this thread shows, with its caption: the one the probe waits for.
struct BoxProbeState {
    std::wstring caption;
    MessageBoxProbe* out = nullptr;
    bool probed = false;
};

BoxProbeState& BoxProbe()
{
    static BoxProbeState state;
    return state;
}

HWND OpenMessageBox()
{
    HWND box = ::FindWindowW(L"#32770", BoxProbe().caption.c_str());
    return box != nullptr && ::IsWindowVisible(box) ? box : nullptr;
}

std::string ClipboardText(HWND owner)
{
    std::string text;
    if (!::OpenClipboard(owner))
        return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = win32backend::Utf8(wide);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

void CALLBACK FinishProbe(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    HWND box = OpenMessageBox();
    if (box == nullptr)
        return;
    MessageBoxProbe& out = *BoxProbe().out;
    out.copied = ClipboardText(box);
    // CR LF on the clipboard, as the system writes it; LF as the layer's texts.
    out.copied.erase(std::remove(out.copied.begin(), out.copied.end(), '\r'), out.copied.end());
    BoxProbe().probed = true;
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// Measures the open box, presses Ctrl+C on it, and closes it.
void ProbeOpenBox(HWND box)
{
    MessageBoxProbe& out = *BoxProbe().out;
    RECT frame{};
    ::GetWindowRect(box, &frame);
    out.width = frame.right - frame.left;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfCaptionFont.lfWeight = FW_BOLD;
    HFONT font = ::CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = ::GetDC(box);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, BoxProbe().caption.c_str(), static_cast<int>(BoxProbe().caption.size()), &extent);
    out.captionWidth = extent.cx;
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    ::DeleteObject(font);

    // The text's static: the child static with the most text.
    HWND label = nullptr;
    int longest = -1;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        ::GetClassNameW(child, className, 16);
        const int length = ::GetWindowTextLengthW(child);
        if (::lstrcmpiW(className, L"Static") == 0 && length > longest) {
            label = child;
            longest = length;
        }
    }
    out.lineStarts.clear();
    if (label != nullptr) {
        RECT client{};
        ::GetClientRect(label, &client);
        HDC labelDc = ::GetDC(label);
        bool inLine = false;
        for (int y = 0; y < client.bottom; ++y) {
            int first = -1;
            for (int x = 0; x < client.right && first < 0; ++x) {
                const COLORREF c = ::GetPixel(labelDc, x, y);
                if ((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 < 128)
                    first = x;
            }
            if (first < 0) {
                inLine = false;
            } else if (!inLine) {
                out.lineStarts.push_back(first);
                inLine = true;
            } else {
                out.lineStarts.back() = std::min(out.lineStarts.back(), first);
            }
        }
        ::ReleaseDC(label, labelDc);
    }

    if (::OpenClipboard(box)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    // Ctrl+C as the keyboard gives it, to the box that has the focus; the
    // clipboard is read once the box's loop has had the keys.
    ::SetForegroundWindow(box);
    KeyEvent(VK_CONTROL, false);
    KeyEvent('C', false);
    KeyEvent('C', true);
    KeyEvent(VK_CONTROL, true);
    ::SetTimer(nullptr, 0, 100, &FinishProbe);
}

Waiter& BoxWaiter()
{
    static Waiter waiter{&OpenMessageBox, {}, 0};
    return waiter;
}

void CALLBACK PollForBox(HWND, UINT, UINT_PTR timer, DWORD) { Poll(BoxWaiter(), timer); }

}  // namespace

bool ProbeMessageBox(const char* text, const char* caption, UINT type, MessageBoxProbe* out)
{
    native::EnsureInitialized();
    BoxProbe() = BoxProbeState{win32backend::Wide(caption), out, false};
    BoxWaiter().then = [] {
        if (HWND box = OpenMessageBox())
            ProbeOpenBox(box);
    };
    ::SetTimer(nullptr, 0, 10, &PollForBox);
    native::ShowMessageBox(nullptr, text, caption, type);
    return BoxProbe().probed;
}

}  // namespace uitest
