// The legend's layout arithmetic.
#include "controls/history_bar_layout.h"

#include <climits>

#include "base/format_text.h"

namespace {

int Clamp(std::int64_t v) { return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v); }

// A length of 96-DPI pixels at the legend's DPI, rounded half away from
// zero; in 64 bits, so that no length overflows on its way.
std::int64_t Scaled(std::int64_t v, int dpi)
{
    if (dpi == 96 || dpi <= 0)
        return v;
    const std::int64_t product = v * dpi;
    return product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96);
}

}  // namespace

std::vector<LegendCell> LegendCells(const LegendMetrics& metrics, std::size_t count)
{
    LegendMetrics m = metrics;
    const int dpi = metrics.dpi;
    m.columnWidth = Clamp(Scaled(m.columnWidth, dpi));
    m.swatchHeight = Clamp(Scaled(m.swatchHeight, dpi));
    m.swatchWidth = Clamp(Scaled(m.swatchWidth, dpi));
    m.leftMargin = Clamp(Scaled(m.leftMargin, dpi));
    m.topMargin = Clamp(Scaled(m.topMargin, dpi));
    m.rowGap = Clamp(Scaled(m.rowGap, dpi));
    const std::int64_t labelGap = Scaled(kLegendLabelGap, dpi);
    const std::int64_t labelRaise = Scaled(2, dpi);
    std::vector<LegendCell> cells;
    cells.reserve(count);
    // Walks the grid as the paint does: across by the column pitch, and
    // back to the margin one row down after every `columns` entries.
    std::int64_t x = m.leftMargin;
    std::int64_t y = m.topMargin;
    for (std::size_t k = 0; k < count; ++k) {
        LegendCell cell{};
        cell.swatchLeft = Clamp(x);
        cell.swatchTop = Clamp(y);
        cell.swatchRight = Clamp(x + m.swatchWidth);
        cell.swatchBottom = Clamp(y + m.swatchHeight);
        x += static_cast<std::int64_t>(m.swatchWidth) + labelGap;
        cell.labelX = Clamp(x);
        cell.labelY = Clamp(y - labelRaise);
        x += m.columnWidth;
        cell.labelRight = Clamp(x);
        cells.push_back(cell);
        if (m.columns != 0 && static_cast<std::int64_t>(k + 1) % m.columns == 0) {
            y += static_cast<std::int64_t>(m.swatchHeight) + m.rowGap;
            x = m.leftMargin;
        }
    }
    return cells;
}

std::string LegendLabel(const HistoryBarItem& item)
{
    const char* name = item.name != nullptr ? item.name : "";
    return FormatText("(%02X) %s", static_cast<unsigned>(item.id), name);
}
