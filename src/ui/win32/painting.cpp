// Painting over GDI: paint contexts, solid fills, text, fonts and icons,
// and the dialog base units the dialog manager would use.
#include "painting.h"

#include <map>
#include <vector>

#include "dialog_layout.h"
#include "ui/native.h"
#include "wide_text.h"

namespace win32backend {

// The colours go into a 32-bit DIB with alpha and the transparency also into a one-bit mask, since
// an icon is built from both. Sides outside 1 to 256 or missing pixels give nullptr; the returned
// icon belongs to the caller.
HICON MakeIcon(const IconImage& image)
{
    if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256 || image.pixels == nullptr)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP color = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (color == nullptr || bits == nullptr)
        return nullptr;
    // The mask: one bit per pixel, rows padded to 16 bits; 1 = transparent.
    const int maskStride = ((image.width + 15) / 16) * 2;
    // Starts all opaque. Rows are counted in bytes: a width of 17 gives ((17 + 15) / 16) * 2 = 4,
    // the padding CreateBitmap expects.
    std::vector<BYTE> maskBits(static_cast<std::size_t>(maskStride) * image.height, 0);
    auto* out = static_cast<DWORD*>(bits);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            const BYTE index = image.pixels[i];
            // An index past the palette, or no palette at all, draws black instead of reading out
            // of bounds.
            const COLORREF c = image.palette != nullptr && index < image.paletteSize ? image.palette[index] : 0;
            const bool transparent = image.mask != nullptr && image.mask[i] != 0;
            // A COLORREF keeps red in its low byte and the DIB keeps blue there, so the two are
            // swapped: RGB(255, 128, 0), 0x000080FF, becomes 0xFFFF8000 with full alpha.
            out[i] = transparent ? 0 : (0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
            // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in
            // byte 1 of the row.
            if (transparent)
                maskBits[static_cast<std::size_t>(y) * maskStride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    HBITMAP mask = ::CreateBitmap(image.width, image.height, 1, 1, maskBits.data());
    ICONINFO iconInfo{};
    iconInfo.fIcon = TRUE;
    iconInfo.hbmMask = mask;
    iconInfo.hbmColor = color;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it succeeds.
    HICON icon = ::CreateIconIndirect(&iconInfo);
    ::DeleteObject(mask);
    ::DeleteObject(color);
    return icon;
}

}  // namespace win32backend

namespace {

// The paints under way, by their context: EndPaint needs what BeginPaint
// filled in.
struct Paint {
    HWND hwnd;
    PAINTSTRUCT ps;
};

// Shared by BeginPaint, EndPaint and PaintUnderWay. No lock guards it, so these calls belong on
// one thread.
std::map<HDC, Paint>& Paints()
{
    static std::map<HDC, Paint> map;
    return map;
}

}  // namespace

namespace win32backend {

HDC PaintUnderWay(HWND window)
{
    for (const auto& [dc, paint] : Paints()) {
        if (paint.hwnd == window)
            return dc;
    }
    return nullptr;
}

}  // namespace win32backend

namespace native {

using win32backend::Wide;

HDC BeginPaint(HWND window)
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(window, &ps);
    if (dc != nullptr)
        Paints()[dc] = Paint{window, ps};
    return dc;
}

// Ends the paint with the PAINTSTRUCT saved under this context; a context with no entry is
// ignored. The entry goes only after the system call has used it, and must go, because the system
// can hand out the same HDC value again.
void EndPaint(HWND window, HDC dc)
{
    auto it = Paints().find(dc);
    if (it == Paints().end())
        return;
    ::EndPaint(window, &it->second.ps);
    Paints().erase(it);
}

void FillRect(HDC dc, const RECT& rect, COLORREF color)
{
    // The high byte of a COLORREF can select a palette form of colour; clearing it keeps this a
    // plain RGB value.
    HBRUSH brush = ::CreateSolidBrush(color & 0x00FFFFFF);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

bool TextOut(HDC dc, int x, int y, const char* text, int count)
{
    if (text == nullptr || count < 0)
        return false;
    // The count measures the narrow text, which need not be terminated; GDI is given the length
    // after conversion, which can differ.
    const std::wstring wide = Wide(std::string_view(text, static_cast<std::size_t>(count)));
    return ::TextOutW(dc, x, y, wide.data(), static_cast<int>(wide.size())) != 0;
}

bool ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, int count)
{
    if (text == nullptr || count < 0)
        return false;
    const std::wstring wide = Wide(std::string_view(text, static_cast<std::size_t>(count)));
    // Only ETO_CLIPPED passes through: with ETO_OPAQUE, for instance, the rectangle's background
    // is not filled.
    return ::ExtTextOutW(dc, x, y, options & ETO_CLIPPED, rect, wide.data(), static_cast<UINT>(wide.size()),
                         nullptr) != 0;
}

// Returns the font selected before, so that the caller can put it back; a null font selects the
// stock system font.
HFONT SelectFont(HDC dc, HFONT font)
{
    HGDIOBJ chosen = font != nullptr ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT);
    return static_cast<HFONT>(::SelectObject(dc, chosen));
}

void DrawFocusRect(HDC dc, const RECT& rect) { ::DrawFocusRect(dc, &rect); }

bool DrawIcon(HDC dc, int x, int y, HICON icon)
{
    // Zero sizes without DI_DEFAULTSIZE draw the icon at its own size.
    return icon != nullptr && ::DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL) != 0;
}

int WindowDpi(HWND window) { return win32backend::DpiOfWindow(window); }

SIZE GetTextExtent(HDC dc, const std::string& text)
{
    SIZE size{0, 0};
    const std::wstring wide = Wide(text);
    if (!::GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &size))
        size = SIZE{0, 0};
    return size;
}

HFONT CreateFont(int pixelHeight, const char* face)
{
    // A negative height asks for that character height (em size).
    const std::wstring faceName = Wide(face != nullptr && *face != '\0' ? face : "MS Shell Dlg");
    return ::CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, faceName.c_str());
}

void DeleteFont(HFONT font) { ::DeleteObject(font); }

DialogBaseUnits MeasureBaseUnits(const char* face, int pointSize)
{
    HDC screen = ::GetDC(nullptr);
    // Points to pixels, rounded to the nearest: 8 points at 96 dpi is 8 * 96 / 72 = 10.67, so 11.
    const int pixels = ::MulDiv(pointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    HFONT font = CreateFont(pixels, face);
    HGDIOBJ previous = ::SelectObject(screen, font);
    SIZE extent{0, 0};
    const std::wstring letters = Wide(kDialogUnitLetters);
    ::GetTextExtentPoint32W(screen, letters.data(), static_cast<int>(letters.size()), &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, previous);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, screen);
    return DialogBaseUnits{AverageLetterWidth(extent.cx), metrics.tmHeight};
}

// Looked up by the image's address, not its contents: changing an image's pixels later does not
// change its icon. The handles are shared between callers, so none of them may destroy one.
HICON IconHandle(const IconImage* image)
{
    // One icon per image, kept for the run as the images are.
    static std::map<const IconImage*, HICON> icons;
    if (image == nullptr)
        return nullptr;
    auto it = icons.find(image);
    if (it != icons.end())
        return it->second;
    HICON icon = win32backend::MakeIcon(*image);
    // A null result is stored as well, so an unusable image is not tried again.
    icons[image] = icon;
    return icon;
}

}  // namespace native
