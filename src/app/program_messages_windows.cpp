// The window program's messages on Windows. A window program gets no
// console of its own; its standard handles are what its starter gave it:
// a file or a pipe when the output was redirected (written as UTF-8 bytes,
// as on Linux), a console when Wine starts it from a terminal, nothing when
// Explorer or cmd starts it. Without a handle it joins the console of the
// program that started it (AttachConsole; under Wine's cmd it is attached
// already and that call fails with ERROR_ACCESS_DENIED, which means the
// same) and writes there in UTF-16. With no console either, the lines wait
// for message boxes: one for each error, one for the rest.
#include "app/program_messages.h"

#include <windows.h>

#include <vector>

#include "base/utf16_text.h"

namespace {

// Where a stream's lines go, decided once per stream.
struct Route {
    bool decided = false;
    HANDLE handle = nullptr;  // a file, a pipe or a console; nullptr: a box
    bool console = false;
};

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The console of the program that started this one, once for both streams.
HANDLE ParentConsole()
{
    static bool tried = false;
    static HANDLE console = nullptr;
    if (tried)
        return console;
    tried = true;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return console;
    HANDLE h = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (IsConsole(h))
        console = h;
    else if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    return console;
}

Route& RouteOf(DWORD stream)
{
    static Route out;
    static Route err;
    Route& route = stream == STD_ERROR_HANDLE ? err : out;
    if (route.decided)
        return route;
    route.decided = true;
    HANDLE h = ::GetStdHandle(stream);
    if (IsConsole(h)) {
        route.handle = h;
        route.console = true;
    } else if (h != nullptr && h != INVALID_HANDLE_VALUE &&
               (::GetFileType(h) == FILE_TYPE_DISK || ::GetFileType(h) == FILE_TYPE_PIPE)) {
        route.handle = h;
    } else if (HANDLE console = ParentConsole()) {
        route.handle = console;
        route.console = true;
    }
    return route;
}

void Write(const Route& route, const std::string& text)
{
    DWORD written = 0;
    if (route.console) {
        const std::u16string wide = Utf8ToUtf16(text);
        ::WriteConsoleW(route.handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        ::WriteFile(route.handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

// Each error waits as a box of its own; the other lines make one box.
std::vector<std::string>& WaitingErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

std::string& WaitingInformation()
{
    static std::string information;
    return information;
}

// The box's caption: the executable's base name, as for any box a program
// shows without one of its own.
std::wstring ProgramName()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, n < MAX_PATH ? n : 0);
    name.erase(0, name.find_last_of(L"\\/") + 1);
    if (name.size() > 4 && ::lstrcmpiW(name.c_str() + name.size() - 4, L".exe") == 0)
        name.resize(name.size() - 4);
    return name.empty() ? L"slicewatcher" : name;
}

void ShowBox(const std::string& text, UINT icon)
{
    std::string shown = text;
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    const std::u16string wide = Utf8ToUtf16(shown);
    const std::wstring caption = ProgramName();
    ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wide.c_str()), caption.c_str(),
                  MB_OK | icon | MB_SETFOREGROUND);
}

}  // namespace

void TellUser(MessageKind kind, const std::string& text)
{
    const bool error = kind == MessageKind::Error || kind == MessageKind::ErrorTheWindowTells;
    const Route& route = RouteOf(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (route.handle != nullptr)
        Write(route, text);
    else if (kind == MessageKind::Error)
        WaitingErrors().push_back(text);
    else if (kind == MessageKind::Information)
        WaitingInformation() += text;
}

void FlushProgramMessages()
{
    std::vector<std::string> errors;
    errors.swap(WaitingErrors());
    std::string information;
    information.swap(WaitingInformation());
    for (const std::string& error : errors)
        ShowBox(error, MB_ICONERROR);
    if (!information.empty())
        ShowBox(information, MB_ICONINFORMATION);
}
