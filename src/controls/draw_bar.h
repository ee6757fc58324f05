// CMyDrawBar: the partition bar, a static control that paints segments
// given in any unit scaled to its width, ordered by start, and tells its
// owner which segment lies under the pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/draw_bar_layout.h"
#include "ui/controls.h"

// Filled by the owner and shared through a pointer the bar keeps for its
// whole life. Fields in this order; Init replaces a zero totalUnits and
// background with the defaults noted.
struct DrawBarConfig {
    HWND notifyWnd;        // receiver of notifications; 0 = none
    UINT clickMsg;         // sent on click; 0 = none
    UINT hoverMsg;         // sent on every mouse move; 0 = none
    bool debug;            // diagnostic texts in a message box and the parent's caption
    bool fullHeight;       // each segment spans the full client height
    bool alternateColors;  // recolour a segment whose colour equals its predecessor's
    std::uint64_t totalUnits;  // units the full width stands for; default the width in pixels
    COLORREF background;       // painted under the segments; default 0xFFFFFF
};

class CMyDrawBar : public CStatic {
    DECLARE_DYNAMIC(CMyDrawBar)

public:
    // Keeps config, which must outlive the bar.
    explicit CMyDrawBar(DrawBarConfig* config);
    ~CMyDrawBar() override;

    // Measures the client area, forgets the hovered segment and applies the
    // configuration's defaults. Needs the window; call it after attaching
    // and again after every SetItems.
    bool Init();
    // Replaces the segments. Does not repaint; the owner redraws.
    void SetItems(const DrawBarItem* items, unsigned count);

    const std::vector<DrawBarItem>& Items() const { return items; }
    int Hovered() const { return hovered; }
    const CRect& ClientRect() const { return clientRect; }

protected:
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnStnClicked();

    DECLARE_MESSAGE_MAP()

private:
    CRect clientRect;
    int width = 0;
    int height = 0;
    DrawBarConfig* config;
    std::vector<DrawBarItem> items;
    int hovered = -1;
};
