// CMyDrawBar: the partition bar's window side. The arithmetic is in
// draw_bar_layout.cpp; this measures, paints and reports the pointer.
#include "controls/draw_bar.h"

#include <string>

#include "base/format_text.h"
#include "ui/gdi.h"

IMPLEMENT_DYNAMIC(CMyDrawBar, CStatic)

BEGIN_MESSAGE_MAP(CMyDrawBar, CStatic)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_CONTROL_REFLECT(STN_CLICKED, &CMyDrawBar::OnStnClicked)
END_MESSAGE_MAP()

CMyDrawBar::CMyDrawBar(DrawBarConfig* config) : config(config) {}

CMyDrawBar::~CMyDrawBar() = default;

bool CMyDrawBar::Init()
{
    GetClientRect(&clientRect);
    width = clientRect.right - clientRect.left;
    height = clientRect.bottom - clientRect.top;
    hovered = -1;
    if (config != nullptr) {
        if (config->totalUnits == 0)
            config->totalUnits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(width));
        if (config->background == 0)
            config->background = 0xFFFFFF;
    }
    return true;
}

void CMyDrawBar::SetItems(const DrawBarItem* newItems, unsigned count)
{
    items = LayOutSegments(newItems, count, config != nullptr ? config->totalUnits : 0, width,
                           config != nullptr && config->alternateColors);
    if (config != nullptr && config->debug) {
        std::string listing = DebugListing(items, width, height);
        MessageBox(listing.c_str(), nullptr, MB_OK);
    }
}

void CMyDrawBar::OnPaint()
{
    CPaintDC dc(this);
    CBrush background(config != nullptr ? config->background : 0xFFFFFF);
    dc.FillRect(&clientRect, &background);
    std::vector<PixelRect> rects = SegmentRects(items, height, config != nullptr && config->fullHeight);
    // One brush per segment, made and released in the loop; later segments
    // paint over earlier ones.
    for (std::size_t k = 0; k < items.size(); ++k) {
        CBrush brush(items[k].color);
        CRect r(rects[k].left, rects[k].top, rects[k].right, rects[k].bottom);
        dc.FillRect(&r, &brush);
    }
}

void CMyDrawBar::OnMouseMove(UINT flags, CPoint point)
{
    const bool debug = config != nullptr && config->debug;
    std::string diagnostic;
    if (debug)
        diagnostic += FormatText("bar: x=%d y=%d | ", static_cast<int>(point.x), static_cast<int>(point.y));
    const DrawBarItem* hit = HitTest(items, point.x);
    if (hit != nullptr) {
        hovered = hit->index;
        if (debug)
            diagnostic += FormatText("sx=%d Id: %d MB | ", TruncatePixel(hit->s_start), hit->index);
    }
    if (debug) {
        if (CWnd* parent = GetParent())
            parent->SetWindowText(diagnostic);
    }
    if (hit == nullptr)
        hovered = -1;
    // On every move, over a segment or not. The index goes as a 32-bit
    // value, so -1 arrives as 0xFFFFFFFF.
    if (config != nullptr && config->notifyWnd != nullptr && config->hoverMsg != 0) {
        LPARAM position = static_cast<LPARAM>((static_cast<DWORD>(point.y & 0xFFFF) << 16) |
                                              static_cast<DWORD>(point.x & 0xFFFF));
        ui::SendMessage(config->notifyWnd, config->hoverMsg, static_cast<WPARAM>(static_cast<UINT>(hovered)), position);
    }
    CStatic::OnMouseMove(flags, point);
}

void CMyDrawBar::OnStnClicked()
{
    if (config != nullptr && config->notifyWnd != nullptr && config->clickMsg != 0)
        ui::SendMessage(config->notifyWnd, config->clickMsg, static_cast<WPARAM>(static_cast<UINT>(hovered)), 0);
}
