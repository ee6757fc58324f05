// A small test window holding the partition bar and the legend, attached
// as the main dialog attaches them, and recording the bar's notifications.
#pragma once

#include <vector>

#include "controls/draw_bar.h"
#include "controls/history_bar.h"
#include "segment.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/test_input.h"

constexpr int kBarId = 1000;
constexpr int kLegendId = 1001;
constexpr UINT kHoverMsg = WM_USER + 2;
constexpr UINT kClickMsg = WM_USER + 1;

struct Notification {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class BarWindow : public CDialog {
public:
    BarWindow();

    // Shows the window with the bar's client area barWidth x barHeight
    // pixels and the legend's legendWidth x legendHeight below it, then
    // Init()s the bar with the configuration as it stands.
    bool Open(int barWidth, int barHeight, int legendWidth = 460, int legendHeight = 140);
    // SetItems, Init, and the redraw the dialog does.
    void Show(const std::vector<DrawBarItem>& segments);

    DrawBarConfig drawConfig{};
    HistoryBarConfig historyConfig{};
    CMyDrawBar bar{&drawConfig};
    CMyHistoryBar legend{&historyConfig};
    std::vector<Notification> notifications;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT OnHover(WPARAM wParam, LPARAM lParam);
    LRESULT OnClick(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

