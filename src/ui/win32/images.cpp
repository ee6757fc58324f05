// Window images over GDI, and writing files. A window is grabbed with
// BitBlt from its own device context: PrintWindow draws only the background
// under Wine, BitBlt takes the controls too.
#include <string>

#include "ui/native.h"
#include "wide_text.h"

namespace {

// The window painted now, then its pixels from the context (client area,
// or the whole window with its frame).
WindowImage Grab(HWND window, bool withFrame)
{
    WindowImage image;
    if (window == nullptr || !::IsWindow(window))
        return image;
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT r{};
    if (withFrame) {
        ::GetWindowRect(window, &r);
        r = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    } else {
        ::GetClientRect(window, &r);
    }
    const int width = r.right;
    const int height = r.bottom;
    if (width <= 0 || height <= 0)
        return image;

    HDC source = withFrame ? ::GetWindowDC(window) : ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ previous = ::SelectObject(memory, bitmap);
        if (::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY)) {
            ::GdiFlush();
            image.width = width;
            image.height = height;
            image.pixels.resize(static_cast<std::size_t>(width) * height);
            const auto* in = static_cast<const DWORD*>(bits);
            // 0x00RRGGBB in memory order B, G, R; COLORREF is 0x00BBGGRR.
            for (std::size_t i = 0; i < image.pixels.size(); ++i) {
                const DWORD p = in[i];
                image.pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        }
        ::SelectObject(memory, previous);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(window, source);
    return image;
}

}  // namespace

namespace native {

WindowImage GrabWindow(HWND window) { return Grab(window, false); }
WindowImage GrabWindowWithFrame(HWND window) { return Grab(window, true); }

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // The layer's file names are UTF-8, as every text of it.
    HANDLE file = ::CreateFileW(win32backend::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    return ::CloseHandle(file) && ok;
}

}  // namespace native
