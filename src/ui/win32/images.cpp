// Window images over GDI and PNG files through the Windows Imaging
// Component. A window is grabbed with BitBlt from its own device context:
// PrintWindow draws only the background under Wine, BitBlt takes the
// controls too.
#include <objbase.h>
#include <wincodec.h>

#include <string>
#include <vector>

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

template <typename T>
void Release(T*& p)
{
    if (p != nullptr)
        p->Release();
    p = nullptr;
}

}  // namespace

namespace native {

WindowImage GrabWindow(HWND window) { return Grab(window, false); }
WindowImage GrabWindowWithFrame(HWND window) { return Grab(window, true); }

bool SavePng(const WindowImage& image, const std::string& path)
{
    if (image.Empty() || path.empty())
        return false;
    // 32 bits per pixel, B G R and an unused byte: 32bppBGR, so that the
    // file is opaque (32bppBGRA would write alpha 0).
    std::vector<BYTE> rows(image.pixels.size() * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const COLORREF c = image.pixels[i];
        rows[i * 4 + 0] = GetBValue(c);
        rows[i * 4 + 1] = GetGValue(c);
        rows[i * 4 + 2] = GetRValue(c);
        rows[i * 4 + 3] = 0xFF;
    }
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* properties = nullptr;
    // The layer's file names are UTF-8, as every text of it.
    const std::wstring widePath = win32backend::Wide(path);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    const UINT stride = static_cast<UINT>(image.width) * 4;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr))
        hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, &properties);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(properties);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height));
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat32bppBGR)
        hr = E_FAIL;  // the encoder would not take the pixels as they are
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(static_cast<UINT>(image.height), stride, static_cast<UINT>(rows.size()), rows.data());
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    Release(properties);
    Release(frame);
    Release(encoder);
    Release(stream);
    Release(factory);
    if (SUCCEEDED(init))
        ::CoUninitialize();
    return SUCCEEDED(hr);
}

}  // namespace native
