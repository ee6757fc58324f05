// The Win32 backend's default handling: a control whose handler begins the
// paint and lets the class paint too is painted once, into that paint, and
// left with nothing to paint again; a window the layer did not make gets the
// system's default handling, never its own message back.
#include <windows.h>

#include <gtest/gtest.h>

#include "recording_dialog.h"
#include "ui/controls.h"
#include "ui/gdi.h"
#include "ui/window_tools.h"

namespace {

constexpr int kLabel = 801;

const ControlTemplate kControls[] = {
    {kLabel, ControlKind::Static, "MMMMMMMM", 0, 0, 80, 12, SS_LEFT, 0},
};
const DialogTemplate kTemplate = {9801, "Paint once", 90, 30, "MS Shell Dlg", 8, WS_POPUP | WS_CAPTION, 0,
                                  kControls, 1};

constexpr COLORREF kGreen = 0x00FF00;

// Begins the paint, lets the static paint its text as any static does (the
// uninitialised legend's way), then marks its bottom right corner green in
// the same paint.
class PaintThenDefault : public CStatic {
public:
    int paints = 0;
    int erases = 0;

protected:
    void OnPaint()
    {
        ++paints;
        CPaintDC dc(this);
        CStatic::OnPaint();
        CRect client;
        GetClientRect(&client);
        CRect corner(client.right - 4, client.bottom - 4, client.right, client.bottom);
        CBrush green(kGreen);
        dc.FillRect(&corner, &green);
    }
    LRESULT OnEraseBackground(WPARAM, LPARAM)
    {
        ++erases;
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintThenDefault, CStatic)
    ON_WM_PAINT()
    ON_MESSAGE(WM_ERASEBKGND, &PaintThenDefault::OnEraseBackground)
END_MESSAGE_MAP()

TEST(Win32Backend, AHandlersPaintIsTheClassesPaintToo)
{
    RecordingDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Open());
    PaintThenDefault label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabel, &dialog));
    for (int round = 0; round < 3; ++round) {
        label.paints = 0;
        label.erases = 0;
        ::RedrawWindow(label.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        uitest::PumpEvents();
        EXPECT_EQ(label.paints, 1) << round;
        EXPECT_EQ(label.erases, 1) << round << ": the paint was begun anew inside itself";
        RECT pending{};
        EXPECT_FALSE(::GetUpdateRect(label.m_hWnd, &pending, FALSE)) << "painted again and again";
    }
    // The class painted its text into the handler's paint (dark pixels
    // among the face colour), and what the handler drew after it landed.
    WindowImage image = GrabWindow(label.m_hWnd);
    ASSERT_FALSE(image.Empty());
    int dark = 0;
    for (COLORREF p : image.pixels)
        dark += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(image.pixels.back(), kGreen) << "the handler's paint had been ended under it";
    label.Detach();
    dialog.DestroyWindow();
}

// A window of its own class, made without the layer: counts what reaches it.
int g_received = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP + 7)
        ++g_received;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(Win32Backend, AWindowTheLayerDoesNotKnowGetsTheSystemsDefault)
{
    uitest::EnsureWindowSystem();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &CountingProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SlicewatcherCountingWindow";
    ASSERT_NE(::RegisterClassW(&windowClass), 0);
    HWND stranger = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      windowClass.hInstance, nullptr);
    ASSERT_NE(stranger, nullptr);
    g_received = 0;
    ui::DefWindowProc(stranger, WM_APP + 7, 0, 0);
    EXPECT_EQ(g_received, 0) << "the default handler sent the message back to its window";
    // Its texts go the same way: the system's default keeps them, in UTF-16.
    ui::DefWindowProc(stranger, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xC3\x9C"));
    wchar_t text[8] = {};
    ::GetWindowTextW(stranger, text, 8);
    EXPECT_EQ(std::wstring(text), L"\u00DC");
    ::DestroyWindow(stranger);
    ::UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
