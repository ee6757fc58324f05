// CMyDrawBar: the partition bar's window side. The arithmetic is in
// draw_bar_layout.cpp; this measures, paints and reports the pointer.
#include "controls/draw_bar.h"

#include <algorithm>
#include <string>

#include "base/format_text.h"
#include "ui/accessible.h"
#include "ui/gdi.h"

IMPLEMENT_DYNAMIC(CMyDrawBar, CStatic)

BEGIN_MESSAGE_MAP(CMyDrawBar, CStatic)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_CONTROL_REFLECT(STN_CLICKED, &CMyDrawBar::OnStnClicked)
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

namespace {

// The hover notification's LPARAM: a client position, each coordinate in
// 16 bits.
LPARAM PackPoint(int x, int y)
{
    return static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | static_cast<DWORD>(x & 0xFFFF));
}

}  // namespace

CMyDrawBar::CMyDrawBar(DrawBarConfig* config) : config(config) {}

CMyDrawBar::~CMyDrawBar() = default;

bool CMyDrawBar::Init()
{
    GetClientRect(&clientRect);
    width = clientRect.right - clientRect.left;
    height = clientRect.bottom - clientRect.top;
    SetSelection(-1);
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
    ui::NotifyAccessibleItemsChanged(m_hWnd);
}

void CMyDrawBar::SetAccessibleTexts(const std::string& barName, std::vector<DrawBarSegmentText> texts)
{
    accessibleName = barName;
    segmentTexts = std::move(texts);
    ui::NotifyAccessibleItemsChanged(m_hWnd);
}

void CMyDrawBar::SetSelection(int position)
{
    selected = position >= 0 && static_cast<std::size_t>(position) < items.size() ? position : -1;
    hovered = selected >= 0 ? items[static_cast<std::size_t>(selected)].index : -1;
}

void CMyDrawBar::Select(int position, LPARAM where)
{
    const int before = selected;
    SetSelection(position);
    // On every move of the pointer or key press, over a segment or not. The
    // index goes as a 32-bit value, so -1 arrives as 0xFFFFFFFF.
    if (config != nullptr && config->notifyWnd != nullptr && config->hoverMsg != 0)
        ui::SendMessage(config->notifyWnd, config->hoverMsg, static_cast<WPARAM>(static_cast<UINT>(hovered)), where);
    // Without the focus nothing shows the selection, so nothing is redrawn.
    if (focused && selected != before) {
        Invalidate();
        ui::NotifyAccessibleFocus(m_hWnd, selected);
    }
}

PixelRect CMyDrawBar::SegmentRect(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= items.size())
        return PixelRect{0, 0, width, height};
    return SegmentRects(items, height, config != nullptr && config->fullHeight)[static_cast<std::size_t>(position)];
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
    // The focus mark only while the bar has the focus: on the selected
    // segment, or around the whole bar when none is selected.
    if (focused) {
        PixelRect mark = FocusMarkRect(SegmentRect(selected), width, height);
        CRect r(mark.left, mark.top, mark.right, mark.bottom);
        dc.DrawFocusRect(&r);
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
        if (debug)
            diagnostic += FormatText("sx=%d Id: %d MB | ", TruncatePixel(hit->s_start), hit->index);
    }
    if (debug) {
        if (CWnd* parent = GetParent())
            parent->SetWindowText(diagnostic);
    }
    const int position = hit != nullptr ? static_cast<int>(hit - items.data()) : -1;
    Select(position, PackPoint(point.x, point.y));
    CStatic::OnMouseMove(flags, point);
}

void CMyDrawBar::OnStnClicked()
{
    if (config != nullptr && config->notifyWnd != nullptr && config->clickMsg != 0)
        ui::SendMessage(config->notifyWnd, config->clickMsg, static_cast<WPARAM>(static_cast<UINT>(hovered)), 0);
}

UINT CMyDrawBar::OnGetDlgCode()
{
    // The arrows move through the segments, not the dialog's focus.
    return DLGC_WANTARROWS;
}

void CMyDrawBar::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    BarKey step;
    switch (key) {
    case VK_LEFT:
        step = BarKey::Previous;
        break;
    case VK_RIGHT:
        step = BarKey::Next;
        break;
    case VK_HOME:
        step = BarKey::First;
        break;
    case VK_END:
        step = BarKey::Last;
        break;
    default:
        CStatic::OnKeyDown(key, repeat, flags);
        return;
    }
    const int position = SelectionAfterKey(selected, items.size(), step);
    if (position < 0)
        return;
    // The owner hears of it as of the pointer over the segment's middle.
    const PixelRect r = SegmentRect(position);
    Select(position, PackPoint(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2));
}

void CMyDrawBar::OnSetFocus(CWnd* oldWindow)
{
    // The keys start from the segment under the pointer, else the first.
    if (selected < 0 && !items.empty()) {
        const PixelRect r = SegmentRect(0);
        Select(0, PackPoint(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2));
    }
    focused = true;
    Invalidate();
    ui::NotifyAccessibleFocus(m_hWnd, selected);
    CStatic::OnSetFocus(oldWindow);
}

void CMyDrawBar::OnKillFocus(CWnd* newWindow)
{
    focused = false;
    Invalidate();
    CStatic::OnKillFocus(newWindow);
}

bool CMyDrawBar::DescribeAccessible(AccessibleDescription* out) const
{
    out->role = AccessibleRole::List;
    if (!accessibleName.empty())
        out->name = accessibleName;
    else
        GetWindowText(out->name);
    out->itemsFocusable = true;
    out->focusedItem = selected;
    const std::vector<PixelRect> rects = SegmentRects(items, height, config != nullptr && config->fullHeight);
    for (std::size_t k = 0; k < items.size(); ++k) {
        AccessibleItem item;
        item.name = FormatText("Segment %d", static_cast<int>(k + 1));
        for (const DrawBarSegmentText& text : segmentTexts) {
            if (text.index == items[k].index) {
                item.name = text.name;
                item.description = text.description;
                break;
            }
        }
        // The segment as it shows: clipped to the bar.
        const int left = std::max(rects[k].left, 0), top = std::max(rects[k].top, 0);
        item.bounds = RECT{left, top, std::max(left, std::min(rects[k].right, width)),
                           std::max(top, std::min(rects[k].bottom, height))};
        out->items.push_back(std::move(item));
    }
    return true;
}
