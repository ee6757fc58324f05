// window_probe.exe: looks at the windows of another program under the same
// Wine server, for the window tests that drive slicewatcher.exe from the
// outside (the real pointer moves with xdotool). One command per run:
//
//   window_probe wait TITLE SECONDS   waits for a visible top-level window
//                                     whose title starts with TITLE; prints
//                                     its handle
//   window_probe text HWND ID         the text of control ID (0: the window)
//                                     as WM_GETTEXT gives it in UTF-16,
//                                     printed in UTF-8
//   window_probe enabled HWND ID      1 or 0
//   window_probe rect HWND ID         the control's screen rectangle:
//                                     left top right bottom
//   window_probe click HWND ID        presses the button (BM_CLICK)
//   window_probe close HWND           asks the window to close (WM_CLOSE)
//   window_probe arrival HWND         tells the window a disk arrived, as
//                                     the system does (WM_DEVICECHANGE with
//                                     DBT_DEVICEARRIVAL); prints the answer
//
// Texts are read on the wide path (...W functions), as the window system
// keeps them, so that a text that was garbled on its way into a window is
// seen garbled here. TITLE is UTF-8. Exit status 0 on success, 1 when the
// window or control is not there.
#include <windows.h>
#include <dbt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::wstring Wide(const char* utf8)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 1, L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
    wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return wide;
}

std::string Utf8(const wchar_t* wide)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    utf8.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return utf8;
}

struct Search {
    std::wstring prefix;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t title[512] = {};
    if (!::IsWindowVisible(window) || ::GetWindowTextW(window, title, 512) <= 0)
        return TRUE;
    if (std::wstring_view(title).substr(0, search->prefix.size()) != search->prefix)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND Handle(const char* text) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text, nullptr, 16))); }

HWND Control(HWND window, const char* id)
{
    const int n = std::atoi(id);
    return n == 0 ? window : ::GetDlgItem(window, n);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string command = argv[1];
    if (command == "wait" && argc == 4) {
        const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(std::atoi(argv[3]) * 1000);
        do {
            Search search{Wide(argv[2]), nullptr};
            ::EnumWindows(&MatchTitle, reinterpret_cast<LPARAM>(&search));
            if (search.found != nullptr) {
                std::printf("%llx\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(search.found)));
                return 0;
            }
            ::Sleep(50);
        } while (::GetTickCount() < deadline);
        return 1;
    }
    HWND window = Handle(argv[2]);
    if (!::IsWindow(window))
        return 1;
    if (command == "close") {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == "arrival") {
        // The event's record stays in this process: the window must not
        // need it to look at its disks again.
        const LRESULT answer = ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        std::printf("%ld\n", static_cast<long>(answer));
        return 0;
    }
    if (argc != 4)
        return 2;
    HWND control = Control(window, argv[3]);
    if (control == nullptr)
        return 1;
    if (command == "text") {
        // Across processes the system copies the text back for WM_GETTEXT.
        wchar_t text[4096] = {};
        ::SendMessageW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
        const std::string utf8 = Utf8(text);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    if (command == "enabled") {
        std::printf("%d\n", ::IsWindowEnabled(control) ? 1 : 0);
        return 0;
    }
    if (command == "rect") {
        RECT r{};
        ::GetWindowRect(control, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        return 0;
    }
    if (command == "click") {
        ::PostMessageW(control, BM_CLICK, 0, 0);
        return 0;
    }
    return 2;
}
