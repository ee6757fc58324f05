// Input for tests and scripted runs, injected with SendInput, so that it
// comes through the window system's own input queue: hit-testing, focus,
// the dialog manager's keys and mnemonics see what a real pointer and
// keyboard would make them see.
#include "ui/test_input.h"

#include <string>

#include "ui/native.h"

namespace {

// The screen point of (x, y) in the window's client area.
bool ScreenPoint(HWND window, int x, int y, POINT* point)
{
    if (!::IsWindow(window) || !::IsWindowVisible(window))
        return false;
    *point = POINT{x, y};
    return ::ClientToScreen(window, point) != 0;
}

void MovePointer(POINT p)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = static_cast<LONG>((p.x * 65536 + width / 2) / std::max(1, width));
    input.mi.dy = static_cast<LONG>((p.y * 65536 + height / 2) / std::max(1, height));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof(input));
}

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

bool ClickWith(HWND window, int x, int y, DWORD down, DWORD up)
{
    POINT p;
    if (!ScreenPoint(window, x, y, &p))
        return false;
    MovePointer(p);
    native::ProcessPendingEvents();
    Buttons(down, up);
    native::ProcessPendingEvents();
    return true;
}

}  // namespace

namespace uitest {

void EnsureWindowSystem() { native::EnsureInitialized(); }

void PumpEvents()
{
    // Injected input reaches the queue a moment later.
    for (int i = 0; i < 3; ++i) {
        native::ProcessPendingEvents();
        ::Sleep(5);
    }
    native::ProcessPendingEvents();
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
    ::SetForegroundWindow(top);
    if (top != window)
        ::SetFocus(window);
    if (alt)
        KeyEvent(VK_MENU, false);
    KeyEvent(static_cast<WORD>(virtualKey), false);
    KeyEvent(static_cast<WORD>(virtualKey), true);
    if (alt)
        KeyEvent(VK_MENU, true);
    PumpEvents();
    return true;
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
    return true;
}

std::string ShownText(HWND window)
{
    if (!::IsWindow(window))
        return std::string();
    char className[32] = {};
    ::GetClassNameA(window, className, sizeof className);
    std::string text;
    if (lstrcmpiA(className, "ComboBox") == 0) {
        const LRESULT sel = ::SendMessageA(window, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR)
            return std::string();
        const LRESULT length = ::SendMessageA(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
        text.assign(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
        ::SendMessageA(window, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    } else {
        const int length = ::GetWindowTextLengthA(window);
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        ::GetWindowTextA(window, text.data(), length + 1);
    }
    text.resize(std::char_traits<char>::length(text.c_str()));
    // An edit keeps CR LF; the text as shown breaks lines with LF.
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            shown += text[i];
    return shown;
}

HWND FocusedWindow() { return ::GetFocus(); }

}  // namespace uitest
