// UTF-8 and UTF-16 for the Win32 backend, and the layer's text messages
// carried over to the class procedures, which take UTF-16.
#include "wide_text.h"

#include <algorithm>
#include <cstring>

namespace win32backend {

// Converts in two passes: the first call only measures, the second fills a string of exactly that
// size. A failed measurement yields an empty string.
std::wstring Wide(std::string_view utf8)
{
    // The conversion call treats a length of zero as an error, so empty text never reaches it.
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // The explicit byte count means the view needs no terminator, and n counts none: the two bytes
    // of "é" give n = 1.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 0, L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string Utf8(std::wstring_view wide)
{
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    // CP_UTF8 requires the last two arguments, the default character and its flag, to be null;
    // otherwise the call fails.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

namespace {

bool IsComboBox(HWND window)
{
    // A longer class name is cut to 15 characters, which still cannot equal the 8 of "ComboBox".
    wchar_t className[16] = {};
    return ::GetClassNameW(window, className, 16) > 0 && ::lstrcmpiW(className, L"ComboBox") == 0;
}

// The window's text, or a combo box entry's, as the class holds it.
std::wstring WindowText(WNDPROC classProc, HWND window)
{
    // Asking classProc directly keeps the query out of the window's current procedure. The length
    // may exceed the real one, so it only sizes the buffer.
    const LRESULT length = ::CallWindowProcW(classProc, window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
    const LRESULT copied = ::CallWindowProcW(classProc, window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                             reinterpret_cast<LPARAM>(text.data()));
    // The count actually copied sets the final length, dropping the terminator and any surplus.
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

// Writes *out only on success; a bad index returns false and leaves it alone.
bool EntryText(WNDPROC classProc, HWND box, WPARAM index, std::wstring* out)
{
    const LRESULT length = ::CallWindowProcW(classProc, box, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR)
        return false;
    // CB_GETLBTEXT is told no buffer size, so the room must be right beforehand, terminator
    // included.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        ::CallWindowProcW(classProc, box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    if (copied == CB_ERR)
        return false;
    text.resize(static_cast<std::size_t>(copied));
    *out = std::move(text);
    return true;
}

// Copies as much of the text as fits with its terminator, never cutting a
// character in two; the bytes copied.
LRESULT CopyOut(const std::string& text, char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::size_t n = std::min(text.size(), size - 1);
    // text[n] is the first byte left out; while it is a continuation byte, the cut lies inside a
    // character. "aé" (61 C3 A9) with size 3 starts at n = 2, sees A9, and copies just "a".
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

}  // namespace

bool IsTextMessage(HWND window, UINT message)
{
    switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return true;
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
        return IsComboBox(window);
    default:
        return false;
    }
}

LRESULT CallWithUtf8Text(WNDPROC classProc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        // A null WM_SETTEXT goes through as null, while the combo box messages get an empty string
        // instead.
        if (lParam == 0 && message == WM_SETTEXT)
            return ::CallWindowProcW(classProc, window, message, wParam, 0);
        const std::wstring text = Wide(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        // The call is synchronous, so the local string outlives the class's use of the pointer
        // during it.
        return ::CallWindowProcW(classProc, window, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    }
    case WM_GETTEXT:
        return CopyOut(Utf8(WindowText(classProc, window)), reinterpret_cast<char*>(lParam),
                       static_cast<std::size_t>(wParam));
    case WM_GETTEXTLENGTH:
        // The whole text is converted to count it, since UTF-16 units do not give the byte count:
        // "€" is one unit but three bytes.
        return static_cast<LRESULT>(Utf8(WindowText(classProc, window)).size());
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        std::wstring entry;
        if (!EntryText(classProc, window, wParam, &entry))
            return CB_ERR;
        const std::string text = Utf8(entry);
        if (message == CB_GETLBTEXTLEN)
            return static_cast<LRESULT>(text.size());
        // The caller made room for CB_GETLBTEXTLEN bytes and the terminator.
        return CopyOut(text, reinterpret_cast<char*>(lParam), text.size() + 1);
    }
    default:
        return ::CallWindowProcW(classProc, window, message, wParam, lParam);
    }
}

}  // namespace win32backend
