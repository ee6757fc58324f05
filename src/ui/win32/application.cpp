// Starting the window system for the layer on Win32: nothing to start but
// the common controls; waiting events, message boxes and the real system
// menu.
#include "ui/native.h"
#include "window_record.h"

using namespace win32backend;

#include <commctrl.h>

#include <string>

namespace win32backend {

void DispatchWithDialogKeys(MSG& msg)
{
    // The dialog manager takes a dialog's keys first (Tab, Enter, Esc,
    // arrows, mnemonics), as in the loop of any dialog.
    HWND root = msg.hwnd != nullptr ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    WindowRecord* record = Find(root);
    if (record != nullptr && record->dialog && ::IsDialogMessageA(root, &msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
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
        char path[MAX_PATH] = {};
        const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string base(path, n < MAX_PATH ? n : 0);
        const std::size_t slash = base.find_last_of("\\/");
        if (slash != std::string::npos)
            base.erase(0, slash + 1);
        if (base.size() > 4 && lstrcmpiA(base.c_str() + base.size() - 4, ".exe") == 0)
            base.resize(base.size() - 4);
        return base;
    }();
    return name.c_str();
}

bool Initialize(int, char**) { return true; }
void EnsureInitialized() {}
void Shutdown() {}
bool IsOffscreen() { return false; }

void InitCommonControls() { ::InitCommonControls(); }

void ProcessPendingEvents()
{
    // Twice: what the first round handles may post more (repaints).
    for (int i = 0; i < 2; ++i) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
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
    return ::MessageBoxA(::IsWindow(owner) ? owner : nullptr, text, caption, type);
}

bool AppendSystemMenuItem(HWND window, const MenuItem& item)
{
    HMENU menu = ::GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return false;
    const char* text = (item.flags & MF_SEPARATOR) ? nullptr : item.text.c_str();
    return ::AppendMenuA(menu, item.flags, item.id, text) != 0;
}

void CheckSystemMenuItem(HWND window, UINT id, bool checked)
{
    if (HMENU menu = ::GetSystemMenu(window, FALSE))
        ::CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void RevertSystemMenu(HWND window) { ::GetSystemMenu(window, TRUE); }

}  // namespace native
