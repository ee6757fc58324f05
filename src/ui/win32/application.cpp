// Starting the window system for the layer on Win32 (nothing to start);
// waiting events, message boxes and the real system menu.
#include "message_box.h"
#include "ui/native.h"
#include "wide_text.h"
#include "window_record.h"

using namespace win32backend;

#include <functional>
#include <memory>
#include <string>

namespace win32backend {

void DispatchWithDialogKeys(MSG& msg)
{
    // The dialog manager takes a dialog's keys first (Tab, Enter, Esc,
    // arrows, mnemonics), as in the loop of any dialog.
    HWND root = msg.hwnd != nullptr ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    WindowRecord* record = Find(root);
    if (record != nullptr && record->dialog && ::IsDialogMessageW(root, &msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

}  // namespace win32backend

namespace native {

// The desktop is always there; a Wine without a display fails to make the
// first window instead, and the dialog reports that.
bool HaveDisplay() { return true; }

// Windows has no offscreen platform: a screenshot run shows its window
// for the moment it takes to grab it.
void UseOffscreenWindows() {}

const char* ProgramName()
{
    static const std::string name = [] {
        std::wstring path(MAX_PATH, L'\0');
        DWORD n = 0;
        // The name may be longer than MAX_PATH: grow until it fits.
        while ((n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) >= path.size() &&
               path.size() < 32768)
            path.resize(path.size() * 2);
        path.resize(n < path.size() ? n : 0);
        const std::size_t slash = path.find_last_of(L"\\/");
        if (slash != std::wstring::npos)
            path.erase(0, slash + 1);
        if (path.size() > 4 && ::lstrcmpiW(path.c_str() + path.size() - 4, L".exe") == 0)
            path.resize(path.size() - 4);
        return Utf8(path);
    }();
    return name.c_str();
}

bool Initialize(int, char**) { return true; }

namespace {

// The message that carries a function posted from another thread, in its
// lParam, to the window that takes them.
constexpr UINT kRunPostedMessage = WM_APP + 0x52;

LRESULT CALLBACK PostedWorkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kRunPostedMessage)
        return ::DefWindowProcW(window, message, wParam, lParam);
    std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lParam));
    (*fn)();
    return 0;
}

// A message-only window of the window thread, kept for the program's life:
// every message loop of the thread (a dialog's, a message box's) dispatches
// what is posted to it, where a thread message would be lost in a loop
// that is not ours.
HWND& PostedWorkWindow()
{
    static HWND window = nullptr;
    return window;
}

}  // namespace

void PrepareThreadPosts()
{
    if (PostedWorkWindow() != nullptr)
        return;
    WNDCLASSW cls{};
    cls.lpfnWndProc = PostedWorkProc;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = L"SlicewatcherPostedWork";
    ::RegisterClassW(&cls);
    PostedWorkWindow() = ::CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           cls.hInstance, nullptr);
}

void PostToWindowThread(std::function<void()> fn)
{
    auto* posted = new std::function<void()>(std::move(fn));
    if (PostedWorkWindow() == nullptr ||
        !::PostMessageW(PostedWorkWindow(), kRunPostedMessage, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}
void EnsureInitialized() {}
void Shutdown() {}
bool IsOffscreen() { return false; }

// Every control the layer makes is one of user32's own classes (buttons,
// statics, combo boxes, edits), which need nothing started; none of
// comctl32's. Importing comctl32 only to call it would load it before the
// program's first line, and under Wine its start connects to the display
// and loads the theme library there, 25 ms before the window can show
// (measured: bench/windows/screenshot_under_wine.py). The Open dialog loads
// it itself when it opens.
void InitCommonControls() {}

void ProcessPendingEvents()
{
    // Twice: what the first round handles may post more (repaints).
    for (int i = 0; i < 2; ++i) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            DispatchWithDialogKeys(msg);
        }
    }
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    const std::wstring wideText = Wide(text != nullptr ? text : "");
    const std::wstring wideCaption = Wide(caption != nullptr ? caption : "");
    if (caption == nullptr)
        return ::MessageBoxW(::IsWindow(owner) ? owner : nullptr, wideText.c_str(), nullptr, type);
    return ShowFittedMessageBox(::IsWindow(owner) ? owner : nullptr, wideText, wideCaption, type);
}

bool AppendSystemMenuItem(HWND window, const MenuItem& item)
{
    HMENU menu = ::GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return false;
    const std::wstring text = Wide(item.text);
    // A switch is a plain item with a check mark to Windows.
    const UINT flags = item.flags & ~MF_SWITCH;
    return ::AppendMenuW(menu, flags, item.id, (item.flags & MF_SEPARATOR) ? nullptr : text.c_str()) != 0;
}

void CheckSystemMenuItem(HWND window, UINT id, bool checked)
{
    if (HMENU menu = ::GetSystemMenu(window, FALSE))
        ::CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void RevertSystemMenu(HWND window) { ::GetSystemMenu(window, TRUE); }

}  // namespace native
