// The partition bar's layout arithmetic.
#include "controls/draw_bar_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "base/format_text.h"

// Turns segments measured in units into pixel rectangles, and pointer positions and keys back into
// segments. LayOutSegments prepares a list that the caller keeps and passes to SegmentRects,
// HitTest and DebugListing. Pixel positions stay doubles in that list and become integers only
// through TruncatePixel, so painting and hit testing round alike: 99.9 gives 99 and -0.7 gives 0.
// A segment's place in the list identifies it throughout, and nothing is remembered between calls.
int TruncatePixel(double position)
{
    // NaN fails both limit comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(position))
        return 0;
    // Clamping first keeps the conversion defined; inside the range the
    // cast truncates toward zero as the bar's arithmetic expects.
    if (position >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (position <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(position);
}

void ScaleToPixels(std::vector<DrawBarItem>& segments, std::uint64_t totalUnits, int width)
{
    const double total = static_cast<double>(totalUnits);
    const double w = static_cast<double>(static_cast<std::uint32_t>(width));
    for (DrawBarItem& s : segments) {
        // Tested inside the loop so that stale pixel values are overwritten too.
        if (totalUnits == 0) {
            // Nothing to scale against: the whole drive is no units wide.
            s.s_start = 0;
            s.s_end = 0;
            continue;
        }
        // With 100 units over 200 pixels, a start of 25 gives 25 * 200 / 100 = 50. Nothing is
        // clipped to the width here.
        s.s_start = s.a_start * w / total;
        s.s_end = s.a_end * w / total;
    }
}

void OrderByStart(std::vector<DrawBarItem>& segments)
{
    // Exactly this exchange procedure, so that equal starts end up where it
    // leaves them; '<' is false for NaN, which therefore never moves.
    const std::size_t n = segments.size();
    // Pass i inserts item i into the ascending items before it: 3, 1, 2 becomes 1, 3, 2 and then
    // 1, 2, 3. Ties can change order: starts 1a, 1b, 2 end as 1b, 1a, 2.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (segments[i].a_start < segments[j].a_start)
                std::swap(segments[i], segments[j]);
}

void AlternateColors(std::vector<DrawBarItem>& segments, bool alternate)
{
    std::uint32_t previous = 0xFFFFFFFF;
    for (DrawBarItem& s : segments) {
        // Unsigned arithmetic: the doubling wraps around at 32 bits.
        if (alternate && s.color == previous)
            s.color = s.color + s.color;
        // Stores the colour after any doubling, so 0x40 three times gives 0x40, 0x80, 0x40.
        previous = s.color;
    }
}

std::vector<DrawBarItem> LayOutSegments(const DrawBarItem* items, unsigned count, std::uint64_t totalUnits,
                                        int width, bool alternateColors)
{
    std::vector<DrawBarItem> segments;
    if (items != nullptr)
        segments.assign(items, items + count);
    // Colours come last because they compare neighbours in the final order; scaling treats each
    // segment alone.
    ScaleToPixels(segments, totalUnits, width);
    OrderByStart(segments);
    AlternateColors(segments, alternateColors);
    return segments;
}

unsigned BandHeight(int height, std::size_t count)
{
    if (count == 0)
        return 0;
    return static_cast<unsigned>(static_cast<std::uint32_t>(height) / count);
}

std::vector<PixelRect> SegmentRects(const std::vector<DrawBarItem>& segments, int height, bool fullHeight)
{
    std::vector<PixelRect> rects;
    rects.reserve(segments.size());
    // 64-bit sums keep y from overflowing before clamp. Height 100 with three segments gives bands
    // 0-33, 34-67 and 68-101, so the last may pass the bottom edge.
    const std::int64_t rowHeight = BandHeight(height, segments.size());
    std::int64_t y = 0;
    auto clamp = [](std::int64_t v) {
        return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
    };
    for (const DrawBarItem& s : segments) {
        PixelRect r{TruncatePixel(s.s_start), 0, TruncatePixel(s.s_end), height};
        if (!fullHeight) {
            // Each segment its own band, one pixel of gap below it.
            r.top = clamp(y);
            r.bottom = clamp(y + rowHeight);
            y = y + rowHeight + 1;
        }
        rects.push_back(r);
    }
    return rects;
}

const DrawBarItem* HitTest(const std::vector<DrawBarItem>& segments, int x)
{
    // The same half-open columns as the paint's rectangles, so that the
    // first pixel of a segment is that segment's and not its neighbour's;
    // scanned from the last, which shows on top where segments overlap.
    for (auto s = segments.rbegin(); s != segments.rend(); ++s)
        if (TruncatePixel(s->s_start) <= x && x < TruncatePixel(s->s_end))
            return &*s;
    return nullptr;
}

int SelectionAfterKey(int current, std::size_t count, BarKey key)
{
    if (count == 0)
        return -1;
    const int last = static_cast<int>(std::min<std::size_t>(count, INT_MAX) - 1);
    // A selection left over from a longer list counts as none.
    if (current < 0 || current > last)
        current = -1;
    switch (key) {
    case BarKey::First:
        return 0;
    case BarKey::Last:
        return last;
    case BarKey::Previous:
        return current < 0 ? 0 : std::max(0, current - 1);
    case BarKey::Next:
        return current < 0 ? 0 : std::min(last, current + 1);
    }
    return current;
}

PixelRect FocusMarkRect(const PixelRect& segment, int width, int height)
{
    PixelRect r{std::max(segment.left, 0), std::max(segment.top, 0), std::min(segment.right, width),
                std::min(segment.bottom, height)};
    // A segment at 120-150 in a bar 100 wide clips to 120-100, hence empty.
    if (r.right <= r.left || r.bottom <= r.top)
        return PixelRect{0, 0, 0, 0};
    constexpr int kInset = 2;
    // Five pixels shrink to one, while four stay as they are, so the inset never empties the mark.
    if (r.right - r.left > 2 * kInset) {
        r.left += kInset;
        r.right -= kInset;
    }
    if (r.bottom - r.top > 2 * kInset) {
        r.top += kInset;
        r.bottom -= kInset;
    }
    return r;
}

std::string DebugListing(const std::vector<DrawBarItem>& segments, int width, int height)
{
    std::string text;
    int position = 0;
    for (const DrawBarItem& s : segments) {
        text += FormatText("%d)id=%d s_start=%d s_end=%d / a_start=%f a_end=%f / color: %06x\n", position, s.index,
                           TruncatePixel(s.s_start), TruncatePixel(s.s_end), s.a_start, s.a_end, s.color);
        ++position;
    }
    text += FormatText("rw=%d rh=%d\n", width, height);
    return text;
}
