// Laying out a dialog's controls from its template at a DPI, as the dialog
// manager does: base units from the dialog font's average letter width and
// its height, x = dlu * baseX / 4 and y = dlu * baseY / 8 by MulDiv.
#include "dialog_layout.h"

#include <algorithm>

#include "system_library.h"
#include "ui/dialog_units.h"
#include "window_record.h"

namespace win32backend {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
using SetDialogControlDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS,
                                                         DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS);

std::vector<HWND> Children(HWND dialog)
{
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

DialogBaseUnits BaseUnitsOf(HFONT font)
{
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, font);
    SIZE extent{0, 0};
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    ::GetTextExtentPoint32W(screen, kLetters, 52, &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return DialogBaseUnits{AverageLetterWidth(extent.cx), metrics.tmHeight};
}

RECT PixelsOf(const ControlTemplate& c, const DialogBaseUnits& base)
{
    const int left = ::MulDiv(c.x, base.x, 4);
    const int top = ::MulDiv(c.y, base.y, 8);
    return RECT{left, top, left + ::MulDiv(c.cx, base.x, 4), top + ::MulDiv(c.cy, base.y, 8)};
}

bool IsWrappingLabel(const ControlTemplate& c)
{
    // SS_LEFT is 0: a static of no other type, which the dialog manager
    // word-wraps, as SS_LEFTNOWORDWRAP would not.
    return c.kind == ControlKind::Static && (c.style & SS_TYPEMASK) == SS_LEFT;
}

// The left edge (in dialog units) of the nearest control to the right of
// the label that shares a line with it: the control it labels; -1 if none.
int LabelledControlLeft(const std::vector<ControlTemplate>& controls, const ControlTemplate& label)
{
    int nearest = -1;
    for (const ControlTemplate& c : controls) {
        const bool sameLine = c.y < label.y + label.cy && label.y < c.y + c.cy;
        if (&c != &label && sameLine && c.x >= label.x + label.cx && (nearest < 0 || c.x < nearest))
            nearest = c.x;
    }
    return nearest;
}

// The width the control's text takes on one line in the control's font.
int TextWidth(HWND control)
{
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    HDC dc = ::GetDC(control);
    HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    const UINT prefix = (::GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    ::DrawTextW(dc, text.c_str(), length, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | prefix);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return r.right - r.left;
}

// A label whose text does not fit its template's width draws on one line,
// as wide as the text needs, up to the control it labels.
void FitLabels(HWND dialog, const DialogLayout& layout, const DialogBaseUnits& base)
{
    const std::vector<HWND> children = Children(dialog);
    for (std::size_t i = 0; i < children.size() && i < layout.controls.size(); ++i) {
        const ControlTemplate& label = layout.controls[i];
        const int labelled = LabelledControlLeft(layout.controls, label);
        if (!IsWrappingLabel(label) || labelled < 0)
            continue;
        const RECT place = PixelsOf(label, base);
        const int needed = TextWidth(children[i]);
        if (needed <= place.right - place.left)
            continue;
        const int room = ::MulDiv(labelled, base.x, 4) - place.left;
        const LONG style = ::GetWindowLongW(children[i], GWL_STYLE);
        ::SetWindowLongW(children[i], GWL_STYLE, (style & ~SS_TYPEMASK) | SS_LEFTNOWORDWRAP);
        ::SetWindowPos(children[i], nullptr, 0, 0, std::min(needed, room), place.bottom - place.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::InvalidateRect(children[i], nullptr, TRUE);
    }
}

DialogBaseUnits BaseUnitsOfDialog(HWND dialog)
{
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    return BaseUnitsOf(font != nullptr ? font : static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)));
}

}  // namespace

void PrepareDialogLayout(HWND dialog, const DialogTemplate& t, DialogLayout* layout)
{
    layout->cx = t.cx;
    layout->cy = t.cy;
    layout->pointSize = t.pointSize;
    layout->controls.clear();
    for (int i = 0; t.controls != nullptr && i < t.controlCount; ++i) {
        layout->controls.push_back(t.controls[i]);
        layout->controls.back().text = nullptr;
    }
    // Windows 10 1703 and later re-lay a per-monitor v2 dialog out on their
    // own: the layout here does it instead, the same way everywhere.
    static const auto dialogBehavior = User32Function<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
    static const auto controlBehavior =
        User32Function<SetDialogControlDpiChangeBehaviorFn>("SetDialogControlDpiChangeBehavior");
    if (dialogBehavior != nullptr)
        dialogBehavior(dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
    if (controlBehavior != nullptr) {
        const auto off = static_cast<DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS>(DCDC_DISABLE_FONT_UPDATE | DCDC_DISABLE_RELAYOUT);
        for (HWND child : Children(dialog))
            controlBehavior(child, off, off);
    }
    FitLabels(dialog, *layout, BaseUnitsOfDialog(dialog));
}

void LayOutForDpi(HWND dialog, DialogLayout* layout, int dpi, const RECT& suggested)
{
    if (dpi <= 0)
        return;
    // The dialog's font at the new DPI: the one the dialog manager made,
    // with the height of its point size there.
    HFONT current = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    if (current == nullptr || ::GetObjectW(current, sizeof face, &face) == 0)
        return;
    face.lfHeight = -::MulDiv(layout->pointSize, dpi, 72);
    face.lfWidth = 0;
    HFONT font = ::CreateFontIndirectW(&face);
    if (font == nullptr)
        return;
    const DialogBaseUnits base = BaseUnitsOf(font);
    const std::vector<HWND> children = Children(dialog);
    for (std::size_t i = 0; i < children.size() && i < layout->controls.size(); ++i) {
        const RECT r = PixelsOf(layout->controls[i], base);
        ::SendMessageW(children[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        ::SetWindowPos(children[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (layout->font != nullptr)
        ::DeleteObject(layout->font);
    layout->font = font;
    layout->dpi = dpi;
    FitLabels(dialog, *layout, base);

    // The client area the template asks for at this DPI, in the frame the
    // window has now (the system has drawn it for the new DPI by the time
    // the message comes), at the corner the system suggests.
    RECT window{}, client{};
    ::GetWindowRect(dialog, &window);
    ::GetClientRect(dialog, &client);
    const int frameWidth = (window.right - window.left) - client.right;
    const int frameHeight = (window.bottom - window.top) - client.bottom;
    ::SetWindowPos(dialog, nullptr, suggested.left, suggested.top, ::MulDiv(layout->cx, base.x, 4) + frameWidth,
                   ::MulDiv(layout->cy, base.y, 8) + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void ReleaseDialogLayout(DialogLayout* layout)
{
    if (layout->font != nullptr)
        ::DeleteObject(layout->font);
    layout->font = nullptr;
}

int DpiOfWindow(HWND window)
{
    HWND root = window != nullptr ? ::GetAncestor(window, GA_ROOT) : nullptr;
    if (const WindowRecord* record = Find(root); record != nullptr && record->layout.dpi > 0)
        return record->layout.dpi;
    static const auto dpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (dpiForWindow != nullptr && window != nullptr)
        if (const UINT dpi = dpiForWindow(window); dpi > 0)
            return static_cast<int>(dpi);
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace win32backend
