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
//   window_probe layout HWND          where the window's client area
//                                     starts in the window and how big it
//                                     is, then one line per control:
//                                     ID CLASS LEFT TOP RIGHT BOTTOM TEXT
//                                     (client coordinates; line breaks in
//                                     TEXT become spaces)
//   window_probe dpichange HWND DPI   tells the window it moved to a
//                                     monitor of that DPI (WM_DPICHANGED,
//                                     the window's place as the suggestion)
//   window_probe ink TEXT             the columns of the first and the last
//                                     dark pixel of TEXT drawn on one line
//                                     as a static draws it, in the main
//                                     dialog's font (8-point MS Shell Dlg)
//
// The probe is per-monitor DPI aware, as the window is, so that it sees
// the window's own pixels and not a 96-DPI view of them.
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

void BecomeDpiAware()
{
    using SetContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    auto set = reinterpret_cast<SetContextFn>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (set != nullptr)
        set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

void PrintLayout(HWND window)
{
    RECT frame{}, client{};
    ::GetWindowRect(window, &frame);
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    std::printf("client %ld %ld %ld %ld\n", origin.x - frame.left, origin.y - frame.top, client.right, client.bottom);
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        wchar_t className[64] = {}, text[256] = {};
        ::GetClassNameW(child, className, 64);
        ::SendMessageW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
        for (wchar_t& c : text)  // one line per control
            if (c == L'\r' || c == L'\n')
                c = L' ';
        std::printf("%d %s %ld %ld %ld %ld %s\n", ::GetDlgCtrlID(child), Utf8(className).c_str(), r.left, r.top,
                    r.right, r.bottom, Utf8(text).c_str());
    }
}

// TEXT drawn as a static of a dialog in the main dialog's font draws it on
// one line (SS_LEFTNOWORDWRAP), into a bitmap of the probe's own: its first
// and last dark columns. The dialog is never shown; only its font is used.
int PrintInk(const char* utf8)
{
    const std::wstring text = Wide(utf8);
    std::wstring words;  // the template, word by word
    auto word = [&](unsigned w) { words.push_back(static_cast<wchar_t>(w)); };
    auto dword = [&](unsigned long d) { word(d & 0xFFFF); word(d >> 16); };
    dword(WS_POPUP | DS_SETFONT | DS_FIXEDSYS);  // style
    dword(0);                                    // extended style
    word(0);                                     // no controls
    word(0), word(0), word(20), word(20);        // x, y, cx, cy
    word(0), word(0), word(0);                   // no menu, class, title
    word(8);
    words += L"MS Shell Dlg";
    word(0);
    HWND dialog = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                               reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr, nullptr, 0);
    if (dialog == nullptr)
        return 1;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    RECT r{0, 0, 1000, 100};
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ previousBitmap = ::SelectObject(memory, bitmap);
    HGDIOBJ previousFont = ::SelectObject(memory, font);
    ::FillRect(memory, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetTextColor(memory, RGB(0, 0, 0));
    ::SetBkMode(memory, TRANSPARENT);
    // A static of that style draws with these flags.
    ::DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &r,
                DT_LEFT | DT_EXPANDTABS | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    int first = -1, last = -1;
    for (int x = 0; x < r.right; ++x)
        for (int y = 0; y < r.bottom; ++y) {
            const COLORREF c = ::GetPixel(memory, x, y);
            if (GetRValue(c) < 0x80 && GetGValue(c) < 0x80 && GetBValue(c) < 0x80) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    ::SelectObject(memory, previousFont);
    ::SelectObject(memory, previousBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::DestroyWindow(dialog);
    std::printf("%d %d\n", first, last);
    // Ink up to the bitmap's edge is a text longer than any label: no
    // measure of it.
    return first < 0 || last >= r.right - 1 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    BecomeDpiAware();
    const std::string command = argv[1];
    if (command == "ink" && argc == 3)
        return PrintInk(argv[2]);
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
    if (command == "layout") {
        PrintLayout(window);
        return 0;
    }
    if (command == "dpichange" && argc == 4) {
        RECT place{};
        ::GetWindowRect(window, &place);
        const int dpi = std::atoi(argv[3]);
        ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&place));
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
