// CMyHistoryBar: the legend's window side. The grid arithmetic is in
// history_bar_layout.cpp; this applies the defaults and paints.
#include "controls/history_bar.h"

#include <algorithm>

#include "controls/colour_names.h"
#include "ui/accessible.h"
#include "ui/dialog_units.h"
#include "ui/gdi.h"
#include "ui/window_tools.h"

IMPLEMENT_DYNAMIC(CMyHistoryBar, CStatic)

BEGIN_MESSAGE_MAP(CMyHistoryBar, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CMyHistoryBar::CMyHistoryBar(HistoryBarConfig* config) : config(config)
{
    if (config != nullptr)
        config->initialized = false;
}

CMyHistoryBar::~CMyHistoryBar() = default;

void CMyHistoryBar::SetEntries(const HistoryBarItem* items, unsigned count)
{
    entries.clear();
    for (unsigned i = 0; items != nullptr && i < count; ++i)
        entries.push_back(items[i]);
}

bool CMyHistoryBar::Init()
{
    if (config == nullptr)
        return false;
    auto orDefault = [](int& field, int value) {
        if (field == 0)
            field = value;
    };
    if (config->fontFace == nullptr)
        config->fontFace = "Arial";
    orDefault(config->fontPointSize, 80);
    orDefault(config->columns, 3);
    orDefault(config->columnWidth, 120);
    orDefault(config->swatchHeight, 10);
    orDefault(config->swatchWidth, 10);
    orDefault(config->leftMargin, 3);
    orDefault(config->topMargin, 3);
    orDefault(config->rowGap, 5);
    if (config->background == 0)
        config->background = 0xFFFFFF;
    config->initialized = true;
    return true;
}

void CMyHistoryBar::OnPaint()
{
    CPaintDC dc(this);
    if (config == nullptr || !config->initialized) {
        // Not set up yet: the static paints itself as any static would.
        CStatic::OnPaint();
        return;
    }
    CRect client;
    GetClientRect(&client);
    CBrush background(config->background);
    dc.FillRect(&client, &background);

    // The labels' font lives for this paint only, at the window's DPI as
    // the swatches are. Text colours stay the context's defaults: black on
    // an opaque white background.
    const LegendMetrics metrics = Metrics();
    CFont font;
    font.CreatePixelFont(ui::MulDiv(config->fontPointSize, metrics.dpi, 720), config->fontFace);
    CFont* previousFont = dc.SelectObject(&font);

    std::vector<LegendCell> cells = LegendCells(metrics, entries.size());
    std::size_t k = 0;
    for (const HistoryBarItem& entry : entries) {
        const LegendCell& cell = cells[k++];
        CBrush swatch(entry.color);
        CRect r(cell.swatchLeft, cell.swatchTop, cell.swatchRight, cell.swatchBottom);
        dc.FillRect(&r, &swatch);
        // Clipped at the column's edge, whatever the font makes of the text.
        CRect column(cell.labelX, client.top, cell.labelRight, client.bottom);
        dc.ExtTextOut(cell.labelX, cell.labelY, ETO_CLIPPED, &column, LegendLabel(entry));
    }
    dc.SelectObject(previousFont);
}

LegendMetrics CMyHistoryBar::Metrics() const
{
    return LegendMetrics{config->columns,    config->columnWidth, config->swatchHeight, config->swatchWidth,
                         config->leftMargin, config->topMargin,   config->rowGap,       ::WindowDpi(m_hWnd)};
}

std::string LegendRowName(const HistoryBarItem& item)
{
    return LegendLabel(item) + ", colour " + ColourName(item.color);
}

bool CMyHistoryBar::DescribeAccessible(AccessibleDescription* out) const
{
    out->role = AccessibleRole::List;
    if (!accessibleName.empty())
        out->name = accessibleName;
    else
        GetWindowText(out->name);
    // Where each row shows, once the legend knows its measures: its swatch
    // and its label, from the label's top to the swatch's bottom.
    std::vector<LegendCell> cells;
    if (config != nullptr && config->initialized)
        cells = LegendCells(Metrics(), entries.size());
    std::size_t k = 0;
    for (const HistoryBarItem& entry : entries) {
        AccessibleItem item;
        item.name = LegendRowName(entry);
        if (k < cells.size()) {
            const LegendCell& c = cells[k];
            item.bounds = RECT{c.swatchLeft, std::min(c.labelY, c.swatchTop), std::max(c.swatchRight, c.labelRight),
                               c.swatchBottom};
        }
        out->items.push_back(std::move(item));
        ++k;
    }
    return true;
}
