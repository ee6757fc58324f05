// The yardstick for slicewatcher.exe --screenshot under Wine: a bare Win32
// dialog of the main dialog's size (324 x 284 dialog units in MS Shell Dlg
// 8, the same styles) from a template in memory, with a static text, a
// drop-down list and an edit, nothing of ours linked in. Once shown it
// grabs its window with BitBlt from the window's device context, as the
// window's screenshot does, writes it as a PNG through the Windows Imaging
// Component and ends.
//
//   bare_win32_dialog.exe FILE.png
//
// With SLICEWATCHER_START_TIMES set it writes the same "start-time: LABEL
// MICROSECONDS" lines to stderr as the window, so the benchmark reads both
// the same way.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

constexpr UINT kShown = WM_APP + 1;
const wchar_t* g_path = nullptr;
bool g_saved = false;

void Mark(const char* label)
{
    if (std::getenv("SLICEWATCHER_START_TIMES") == nullptr)
        return;
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // 100-nanosecond ticks since 1601 to microseconds since 1970.
    std::fprintf(stderr, "start-time: %s %lld\n", label,
                 static_cast<long long>(ticks / 10 - 11644473600000000ULL));
    std::fflush(stderr);
}

// The dialog template, word by word.
class Template {
public:
    void Word(WORD w) { words_.push_back(w); }
    void Long(DWORD d)
    {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const wchar_t* s)
    {
        do
            Word(static_cast<WORD>(*s));
        while (*s++ != L'\0');
    }
    void Align()
    {
        if (words_.size() % 2 != 0)
            Word(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const wchar_t* text)
    {
        Align();
        Long(style | WS_CHILD | WS_VISIBLE);
        Long(0);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<WORD> words_;
};

bool SavePng(HWND window)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC source = ::GetWindowDC(window);
    HDC memory = ::CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ::GdiFlush();
    Mark("grabbed");

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* properties = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromFilename(g_path, GENERIC_WRITE);
    if (SUCCEEDED(hr))
        hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, &properties);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(properties);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 4,
                                static_cast<UINT>(width) * 4 * static_cast<UINT>(height), static_cast<BYTE*>(bits));
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    for (IUnknown* p : {static_cast<IUnknown*>(properties), static_cast<IUnknown*>(frame),
                        static_cast<IUnknown*>(encoder), static_cast<IUnknown*>(stream),
                        static_cast<IUnknown*>(factory)})
        if (p != nullptr)
            p->Release();
    ::CoUninitialize();
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, source);
    Mark("png-written");
    return SUCCEEDED(hr);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        ::SendDlgItemMessageW(dialog, 101, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Physical Disk 0"));
        ::SendDlgItemMessageW(dialog, 101, CB_SETCURSEL, 0, 0);
        // Posted: it arrives once the dialog is shown and painted.
        ::PostMessageW(dialog, kShown, 0, 0);
        return TRUE;
    case kShown:
        Mark("shown");
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Mark("first-frame");
        g_saved = SavePng(dialog);
        ::EndDialog(dialog, IDOK);
        return TRUE;
    case WM_CLOSE:
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Mark("main");
    if (argc < 2)
        return 2;
    g_path = argv[1];
    Template t;
    t.Long(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | WS_VISIBLE);
    t.Long(WS_EX_APPWINDOW);
    t.Word(3);  // items
    t.Word(0);
    t.Word(0);
    t.Word(324);
    t.Word(284);
    t.Word(0);  // no menu
    t.Word(0);  // the dialog class
    t.Text(L"Bare dialog");
    t.Word(8);
    t.Text(L"MS Shell Dlg");
    t.Item(SS_LEFT, 7, 7, 120, 8, 100, 0x0082, L"Physical Drives List:");
    t.Item(CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 7, 18, 120, 80, 101, 0x0085, L"");
    t.Item(ES_MULTILINE | ES_READONLY | WS_BORDER | WS_TABSTOP, 7, 36, 310, 60, 102, 0x0081, L"Partition 1");
    const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), t.Get(), nullptr, DialogProc, 0);
    Mark("window-closed");
    return result == IDOK && g_saved ? 0 : 1;
}
