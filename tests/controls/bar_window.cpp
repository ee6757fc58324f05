// The bars' test window.
#include "bar_window.h"

#include <algorithm>

namespace {

const ControlTemplate kControls[] = {
    {kBarId, ControlKind::Static, "Draw bar", 0, 0, 100, 20, SS_LEFTNOWORDWRAP | SS_NOTIFY, 0},
    {kLegendId, ControlKind::Static, "History bar", 0, 30, 100, 40, SS_LEFTNOWORDWRAP | SS_NOTIFY, 0},
};
const DialogTemplate kTemplate = {9601, "Bars", 320, 200, "MS Shell Dlg", 8,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, kControls, 2};

}  // namespace

BEGIN_MESSAGE_MAP(BarWindow, CDialog)
    ON_MESSAGE(kHoverMsg, &BarWindow::OnHover)
    ON_MESSAGE(kClickMsg, &BarWindow::OnClick)
END_MESSAGE_MAP()

BarWindow::BarWindow() : CDialog(kTemplate.id) { RegisterDialogTemplate(&kTemplate); }

void BarWindow::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, kBarId, bar);
    DDX_Control(dx, kLegendId, legend);
}

bool BarWindow::Open(int barWidth, int barHeight, int legendWidth, int legendHeight)
{
    uitest::EnsureWindowSystem();
    if (!Create())
        return false;
    MoveWindow(0, 0, std::max(barWidth, legendWidth) + 20, barHeight + legendHeight + 30);
    bar.MoveWindow(10, 10, barWidth, barHeight);
    legend.MoveWindow(10, barHeight + 20, legendWidth, legendHeight);
    // A dialog without tab stops gives its first control, the bar, the
    // focus on Win32, and a focused bar draws its focus mark: the tests see
    // the bar as the main window shows it, without the focus, unless they
    // give it the focus themselves.
    legend.SetFocus();
    uitest::PumpEvents();
    return bar.Init();
}

void BarWindow::Show(const std::vector<DrawBarItem>& segments)
{
    bar.SetItems(segments.data(), static_cast<unsigned>(segments.size()));
    bar.Init();
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT BarWindow::OnHover(WPARAM wParam, LPARAM lParam)
{
    notifications.push_back({kHoverMsg, wParam, lParam});
    return 0;
}

LRESULT BarWindow::OnClick(WPARAM wParam, LPARAM lParam)
{
    notifications.push_back({kClickMsg, wParam, lParam});
    return 0;
}

