// CMyDrawBar: the partition bar, a static control that paints segments
// given in any unit scaled to its width, ordered by start, and tells its
// owner which segment lies under the pointer. As a tab stop it also takes
// the keyboard: Left, Right, Home and End move the same selection the
// pointer moves, and a focus mark shows it; a screen reader reads the
// segments as a list of items named by the owner.
#pragma once

#include <cstdint>
#include <string>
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

// What a screen reader says of a segment, given by the owner for the
// segment whose index it is.
struct DrawBarSegmentText {
    std::int32_t index;
    std::string name;
    std::string description;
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

    // The bar's name for a screen reader, and the name and description of
    // each segment by its index (a segment without one is "Segment N", N
    // its place from the left). Kept until replaced.
    void SetAccessibleTexts(const std::string& barName, std::vector<DrawBarSegmentText> texts);

    const std::vector<DrawBarItem>& Items() const { return items; }
    int Hovered() const { return hovered; }
    // The selected segment's place in Items(), or -1: the one under the
    // pointer at its last move, or the one the keys moved to since.
    int Selected() const { return selected; }
    const CRect& ClientRect() const { return clientRect; }

    bool DescribeAccessible(AccessibleDescription* out) const override;

protected:
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnStnClicked();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSetFocus(CWnd* oldWindow);
    void OnKillFocus(CWnd* newWindow);
    UINT OnGetDlgCode();

    DECLARE_MESSAGE_MAP()

private:
    // The selection, the pointer's and the keys' alike, and the hovered
    // index that goes with it change here and nowhere else.
    void SetSelection(int position);
    // Selects, tells the owner (the hover notification, `where` its
    // LPARAM) and, while the bar has the focus, repaints the focus mark
    // and tells a screen reader when the selection moved.
    void Select(int position, LPARAM where);
    // The segment's rectangle in the bar; the whole client area for -1.
    PixelRect SegmentRect(int position) const;

    CRect clientRect;
    int width = 0;
    int height = 0;
    DrawBarConfig* config;
    std::vector<DrawBarItem> items;
    int hovered = -1;
    int selected = -1;
    bool focused = false;
    std::string accessibleName;
    std::vector<DrawBarSegmentText> segmentTexts;
};
