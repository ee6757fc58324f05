// The partition bar's arithmetic on its own: scaling, the exchange
// ordering, colour alternation, bands, the hit test, and the two decisions
// the bar leaves open (no division by a zero total; pixel positions
// clamped before truncation).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "controls/colour_names.h"
#include "controls/draw_bar_layout.h"
#include "segment.h"

namespace {

std::vector<int> Indices(const std::vector<DrawBarItem>& segments)
{
    std::vector<int> out;
    for (const DrawBarItem& s : segments)
        out.push_back(s.index);
    return out;
}

TEST(BarLayout, ScalesUnitsToPixelsAndHitsTheColumnsPainted)
{
    DrawBarItem in[] = {Segment(100, 200, 1), Segment(0, 100, 0)};
    std::vector<DrawBarItem> out = LayOutSegments(in, 2, 200, 300, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].s_start, 0.0);
    EXPECT_EQ(out[0].s_end, 150.0);
    EXPECT_EQ(out[1].s_start, 150.0);
    EXPECT_EQ(out[1].s_end, 300.0);
    // Painted as [0, 150) and [150, 300): column 150 is the second's first.
    ASSERT_NE(HitTest(out, 150), nullptr);
    EXPECT_EQ(HitTest(out, 149)->index, 0);
    EXPECT_EQ(HitTest(out, 150)->index, 1);
    EXPECT_EQ(HitTest(out, 299)->index, 1);
    EXPECT_EQ(HitTest(out, 300), nullptr);
    EXPECT_EQ(HitTest(out, -1), nullptr);
    EXPECT_EQ(HitTest({}, 0), nullptr);
    // Where segments overlap the later one is painted on top, and hit.
    DrawBarItem overlapping[] = {Segment(0, 200, 0), Segment(50, 100, 1)};
    out = LayOutSegments(overlapping, 2, 200, 200, false);
    EXPECT_EQ(HitTest(out, 49)->index, 0);
    EXPECT_EQ(HitTest(out, 50)->index, 1);
    EXPECT_EQ(HitTest(out, 100)->index, 0);
}

// a * w / total in that order: 7 * 10 / 3 is 23.333333333333332, while
// 7 * (10 / 3) would be 23.333333333333336.
TEST(BarLayout, ScalingKeepsTheOrderOfOperations)
{
    std::vector<DrawBarItem> s = {Segment(7, 7)};
    ScaleToPixels(s, 3, 10);
    EXPECT_EQ(s[0].s_start, 23.333333333333332);
    EXPECT_NE(s[0].s_start, 7.0 * (10.0 / 3.0));
    // A total above 2^63 is still a positive count of units.
    std::vector<DrawBarItem> big = {Segment(std::ldexp(1.0, 63), std::ldexp(1.0, 64))};
    ScaleToPixels(big, std::numeric_limits<std::uint64_t>::max(), 1000);
    EXPECT_NEAR(big[0].s_start, 500.0, 1e-9);
    EXPECT_NEAR(big[0].s_end, 1000.0, 1e-9);
}

TEST(BarLayout, ZeroTotalPutsEverySegmentAtPixelZero)
{
    DrawBarItem in[] = {Segment(10, 20), Segment(0, 5)};
    std::vector<DrawBarItem> out = LayOutSegments(in, 2, 0, 300, false);
    for (const DrawBarItem& s : out) {
        EXPECT_EQ(s.s_start, 0.0);
        EXPECT_EQ(s.s_end, 0.0);
    }
    // No width, so nothing is painted and nothing is hit.
    EXPECT_EQ(HitTest(out, 0), nullptr);
}

TEST(BarLayout, PixelsAreClampedBeforeTruncation)
{
    struct Case {
        double position;
        int expected;
    } cases[] = {
        {149.9, 149},
        {-0.9, 0},  // toward zero
        {-1.5, -1},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::nan(""), 0},
        {2147483647.5, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncatePixel(c.position), c.expected) << c.position;

    // A segment far beyond the bar: hit-testing and painting stay defined.
    DrawBarItem in[] = {Segment(0, 1e300)};
    std::vector<DrawBarItem> out = LayOutSegments(in, 1, 10, 300, false);
    EXPECT_NE(HitTest(out, INT_MAX - 1), nullptr);
    EXPECT_EQ(SegmentRects(out, 30, true)[0].right, INT_MAX);
}

// The exchange procedure is ascending but not stable: equal starts ahead of
// a smaller one come out reversed. NaN never takes part in an exchange.
TEST(BarLayout, ExchangeOrderingKeepsTiesAndNaNInPlace)
{
    struct Case {
        std::vector<double> starts;
        std::vector<int> expected;  // input positions, in output order
    } cases[] = {
        {{50, 10, 30}, {1, 2, 0}},
        {{1, 1, 0}, {2, 1, 0}},
        {{1, 1, 2}, {1, 0, 2}},
        {{std::nan(""), 5, 3}, {0, 2, 1}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<DrawBarItem> s;
        for (std::size_t i = 0; i < c.starts.size(); ++i)
            s.push_back(Segment(c.starts[i], c.starts[i], static_cast<int>(i)));
        OrderByStart(s);
        EXPECT_EQ(Indices(s), c.expected) << "case with " << c.starts.size() << " starts";
    }
}

TEST(BarLayout, EqualNeighbourColoursAlternateWithWrapAround)
{
    struct Case {
        std::vector<std::uint32_t> in, out;
    } cases[] = {
        {{0x0000FF, 0x0000FF, 0x0000FF}, {0x0000FF, 0x0001FE, 0x0000FF}},
        {{0xFFFFFF, 0xFFFFFF}, {0xFFFFFF, 0x1FFFFFE}},
        {{0x80000000, 0x80000000, 0x80000000}, {0x80000000, 0x0, 0x80000000}},
        {{0xFFFFFFFF}, {0xFFFFFFFE}},  // the first is compared with 0xFFFFFFFF
        {{0x1400C8, 0x00C814, 0x1400C8}, {0x1400C8, 0x00C814, 0x1400C8}},
    };
    for (const Case& c : cases) {
        std::vector<DrawBarItem> s;
        for (std::uint32_t color : c.in)
            s.push_back(Segment(0, 0, 0, color));
        AlternateColors(s, true);
        std::vector<std::uint32_t> colors;
        for (const DrawBarItem& item : s)
            colors.push_back(item.color);
        EXPECT_EQ(colors, c.out);
        AlternateColors(s, false);
        for (std::size_t i = 0; i < s.size(); ++i)
            EXPECT_EQ(s[i].color, c.out[i]) << "unchanged without alternation";
    }
}

TEST(BarLayout, BandsHaveAOnePixelGap)
{
    auto tops = [](std::size_t n, int height) {
        std::vector<DrawBarItem> s(n, Segment(0, 10));
        std::vector<std::pair<int, int>> out;
        for (const PixelRect& r : SegmentRects(s, height, false))
            out.push_back({r.top, r.bottom});
        return out;
    };
    using Bands = std::vector<std::pair<int, int>>;
    EXPECT_EQ(tops(3, 32), (Bands{{0, 10}, {11, 21}, {22, 32}}));
    EXPECT_EQ(tops(4, 30), (Bands{{0, 7}, {8, 15}, {16, 23}, {24, 31}}));
    // More segments than rows: every band is empty.
    for (auto [top, bottom] : tops(40, 30))
        EXPECT_EQ(top, bottom);
    EXPECT_EQ(BandHeight(30, 0), 0u);

    std::vector<DrawBarItem> s = {Segment(0, 10), Segment(5, 20)};
    for (const PixelRect& r : SegmentRects(s, 32, true)) {
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.bottom, 32);
    }
}

TEST(BarLayout, DebugListingFormat)
{
    DrawBarItem in[] = {Segment(100, 200, 7, 0x1400C8), Segment(0, 100, 3, 0xFF)};
    std::vector<DrawBarItem> out = LayOutSegments(in, 2, 200, 300, true);
    EXPECT_EQ(DebugListing(out, 300, 32),
              "0)id=3 s_start=0 s_end=150 / a_start=0.000000 a_end=100.000000 / color: 0000ff\n"
              "1)id=7 s_start=150 s_end=300 / a_start=100.000000 a_end=200.000000 / color: 1400c8\n"
              "rw=300 rh=32\n");
    EXPECT_EQ(DebugListing({}, 0, 0), "rw=0 rh=0\n");
}

}  // namespace

namespace {

TEST(BarKeysLayout, SelectionAfterKey)
{
    struct Case {
        int current;
        std::size_t count;
        BarKey key;
        int expected;
    };
    const Case cases[] = {
        {-1, 3, BarKey::Next, 0},     {-1, 3, BarKey::Previous, 0}, {-1, 3, BarKey::Last, 2},
        {0, 3, BarKey::Next, 1},      {2, 3, BarKey::Next, 2},      {0, 3, BarKey::Previous, 0},
        {2, 3, BarKey::Previous, 1},  {1, 3, BarKey::First, 0},     {1, 3, BarKey::Last, 2},
        {-1, 0, BarKey::Next, -1},    {0, 0, BarKey::First, -1},    {7, 3, BarKey::Next, 0},  // stale: as none
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionAfterKey(c.current, c.count, c.key), c.expected)
            << c.current << " of " << c.count << " key " << static_cast<int>(c.key);
}

TEST(BarKeysLayout, FocusMarkRect)
{
    struct Case {
        PixelRect segment;
        PixelRect expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 32}, {2, 2, 98, 30}},       // inside by 2
        {{10, 0, 14, 32}, {10, 2, 14, 30}},      // 4 wide: marked at its edges across
        {{10, 0, 15, 32}, {12, 2, 13, 30}},      // 5 wide: one column of dots left
        {{-50, 0, 40, 32}, {2, 2, 38, 30}},      // clipped to the bar first
        {{250, 0, 900, 32}, {252, 2, 298, 30}},  // past the right edge
        {{400, 0, 500, 32}, {0, 0, 0, 0}},       // wholly outside: nothing
        {{0, 0, 100, 3}, {2, 0, 98, 3}},         // a thin band keeps its height
    };
    for (const Case& c : cases) {
        const PixelRect r = FocusMarkRect(c.segment, 300, 32);
        EXPECT_EQ(r.left, c.expected.left) << c.segment.left << ".." << c.segment.right;
        EXPECT_EQ(r.top, c.expected.top) << c.segment.left << ".." << c.segment.right;
        EXPECT_EQ(r.right, c.expected.right) << c.segment.left << ".." << c.segment.right;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.segment.left << ".." << c.segment.right;
    }
}

// Every colour of the legend gets the name a sighted user would give it.
TEST(ColourNames, TheLegendsColours)
{
    struct Case {
        std::uint32_t colorref;
        const char* name;
    };
    const Case cases[] = {
        {0xFFFFFF, "white"},  {0x000A64, "dark red"},   {0x8000FF, "pink"},  {0x6E6E00, "teal"},
        {0x1400C8, "red"},    {0x00640A, "dark green"}, {0x00C814, "green"}, {0x64000A, "dark blue"},
        {0x820C65, "purple"}, {0x1E7F5A, "olive"},      {0xFF0000, "blue"},  {0x000000, "black"},
        {0x01FFFFFF, "white"},  // the top byte never reaches the screen
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ColourName(c.colorref), c.name) << std::hex << c.colorref;
}

}  // namespace
