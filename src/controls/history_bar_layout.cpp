// The legend's layout arithmetic.
#include "controls/history_bar_layout.h"

#include <climits>

#include "base/format_text.h"

namespace {

int Clamp(std::int64_t v) { return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v); }

}  // namespace

std::vector<LegendCell> LegendCells(const LegendMetrics& m, std::size_t count)
{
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
        x += static_cast<std::int64_t>(m.swatchWidth) + kLegendLabelGap;
        cell.labelX = Clamp(x);
        cell.labelY = Clamp(y - 2);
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
