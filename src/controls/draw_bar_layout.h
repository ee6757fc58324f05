// The partition bar's arithmetic, apart from any window: scaling segments
// from units to pixels, ordering them by start, alternating equal colours,
// the rectangles they are painted in, and which one lies under a pointer.
// The control calls these; tests check them directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One segment, fields in this order.
struct DrawBarItem {
    std::int32_t tag;    // the owner's value, carried unchanged
    double a_start;      // start in units
    double a_end;        // end in units
    std::int32_t index;  // the owner's identifier, reported in notifications
    double s_start;      // start in pixels, computed by the layout
    double s_end;        // end in pixels, computed by the layout
    std::uint32_t color; // COLORREF, 0x00BBGGRR
};

// A pixel position truncated toward zero, clamped to the int range first
// (converting an out-of-range double to int is undefined). NaN gives 0.
int TruncatePixel(double position);

// Maps each segment to pixels: s = a * width / totalUnits, in that order of
// operations in double precision, width taken as an unsigned 32-bit value.
// A totalUnits of 0 puts every segment at pixel 0 rather than dividing by
// zero.
void ScaleToPixels(std::vector<DrawBarItem>& segments, std::uint64_t totalUnits, int width);

// Orders by a_start with the bar's exchange procedure: for every i, for
// every j, exchange i and j when a_start[i] < a_start[j]. Ascending, with
// ties in the order this procedure leaves them; a comparison with NaN
// never exchanges. Quadratic, as counts are one per partition.
void OrderByStart(std::vector<DrawBarItem>& segments);

// With alternate set, a segment whose colour equals its predecessor's
// (after that one's own change) is doubled with 32-bit wrap-around, so
// three equal colours come out c, 2c, c. The first segment is compared
// with 0xFFFFFFFF.
void AlternateColors(std::vector<DrawBarItem>& segments, bool alternate);

// All three steps on a copy of the input, in order.
std::vector<DrawBarItem> LayOutSegments(const DrawBarItem* items, unsigned count, std::uint64_t totalUnits,
                                        int width, bool alternateColors);

struct PixelRect {
    int left, top, right, bottom;  // right and bottom are outside
};

// The band height of n segments that each get their own band: height / n
// in unsigned integers, 0 when n is 0.
unsigned BandHeight(int height, std::size_t count);

// The rectangle each segment is painted in, in order: its truncated pixel
// bounds across, and the full height or its own band (one pixel of gap
// between bands) down.
std::vector<PixelRect> SegmentRects(const std::vector<DrawBarItem>& segments, int height, bool fullHeight);

// The segment painted at column x: the last one in order (later segments
// paint over earlier ones) whose painted columns hold x, from its truncated
// start up to but not including its truncated end, as SegmentRects paints
// it; only x is compared. nullptr where only the background shows.
const DrawBarItem* HitTest(const std::vector<DrawBarItem>& segments, int x);

// The keys that move the bar's selection, in disk order.
enum class BarKey { Previous, Next, First, Last };

// The position the selection goes to from `current` (-1: none) among
// `count` segments. Previous and Next stop at the ends; from no selection
// either goes to the first segment. -1 when there are no segments.
int SelectionAfterKey(int current, std::size_t count, BarKey key);

// Where the focus mark of a segment painted in `segment` goes, in a bar of
// width × height: the segment clipped to the bar, then 2 pixels in from
// each side where it is wider (higher) than 4 pixels, so that the dots lie
// on the segment's own colour; a narrower one is marked at its edges. An
// empty rectangle when nothing of the segment is in the bar.
PixelRect FocusMarkRect(const PixelRect& segment, int width, int height);

// The diagnostic listing of the laid-out segments: one line
// "%d)id=%d s_start=%d s_end=%d / a_start=%f a_end=%f / color: %06x\n" per
// segment, then "rw=%d rh=%d\n".
std::string DebugListing(const std::vector<DrawBarItem>& segments, int width, int height);
