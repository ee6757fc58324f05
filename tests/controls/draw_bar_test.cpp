// The partition bar in a real window: what it paints where, what it tells
// its owner as the pointer moves and clicks, and its diagnostic mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bar_window.h"
#include "ui/message_box.h"
#include "ui/win_app.h"
#include "ui/window_tools.h"

namespace {

// A COLORREF holds blue in the high byte and red in the low one (0x00BBGGRR), so 0x0000FF is red
// and 0xFF0000 blue.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

// gtest builds a new fixture for each test, so configuration, notifications and hover state start
// afresh. The bar holds a pointer to drawConfig, which is why tests can change it after Open and
// have the next Show pick it up.
struct BarTest : ::testing::Test {
    BarWindow window;
    // Returns void because ASSERT_TRUE can only be used in a void function. The height mode is set
    // first, since window.Open already runs the bar's Init.
    void Open(int width, int height, bool fullHeight = true)
    {
        window.drawConfig.fullHeight = fullHeight;
        ASSERT_TRUE(window.Open(width, height));
        // The window handle exists only once the dialog has been created, so the notification
        // target is filled in after opening.
        window.drawConfig.notifyWnd = window.m_hWnd;
        window.drawConfig.hoverMsg = kHoverMsg;
        window.drawConfig.clickMsg = kClickMsg;
    }
    // Grabs the whole bar for a single pixel; tests that read many pixels keep one WindowImage
    // instead.
    COLORREF Pixel(int x, int y) { return GrabWindow(window.bar).At(x, y); }
};

TEST_F(BarTest, InitMeasuresAndAppliesDefaults)
{
    Open(300, 32);
    EXPECT_EQ(window.bar.ClientRect().Width(), 300);
    EXPECT_EQ(window.bar.ClientRect().Height(), 32);
    EXPECT_EQ(window.drawConfig.totalUnits, 300u) << "the width in pixels";
    EXPECT_EQ(window.drawConfig.background, kWhite);
    EXPECT_EQ(window.bar.Hovered(), -1);
    EXPECT_TRUE(window.bar.IsKindOf(RUNTIME_CLASS(CStatic)));
    EXPECT_STREQ(window.bar.GetRuntimeClass()->m_lpszClassName, "CMyDrawBar");
}

// [0, 100) and [100, 200) of 200 units at 300 pixels meet at 150; the
// second paints over the first there, and nothing is drawn but fills.
TEST_F(BarTest, PaintsSegmentsFullHeight)
{
    Open(300, 32);
    window.drawConfig.totalUnits = 200;
    // The right-hand segment is listed first, so the colours must follow the positions in units,
    // not the order of the list. The boundary is 100 * 300 / 200 = 150: columns 0 to 149 are red,
    // 150 to 299 green.
    window.Show({Segment(100, 200, 1, kGreen), Segment(0, 100, 0, kRed)});
    WindowImage image = GrabWindow(window.bar);
    ASSERT_EQ(image.width, 300);
    EXPECT_EQ(image.At(0, 0), kRed);
    EXPECT_EQ(image.At(149, 31), kRed);
    EXPECT_EQ(image.At(150, 0), kGreen);
    EXPECT_EQ(image.At(299, 31), kGreen);
}

TEST_F(BarTest, PaintsBandsWithGapsAndOnlyBackgroundWhenRowsRunOut)
{
    Open(60, 32, false);
    window.drawConfig.totalUnits = 60;
    // Three bands share 32 rows: two one-pixel gaps leave 30, so each band gets 10 rows, at 0-9,
    // 11-20 and 22-31.
    window.Show({Segment(0, 60, 0, kRed), Segment(0, 60, 1, kGreen), Segment(0, 60, 2, kBlue)});
    WindowImage image = GrabWindow(window.bar);
    struct Row {
        int y;
        COLORREF color;
    } rows[] = {{0, kRed},    {9, kRed},    {10, kWhite}, {11, kGreen},
                {20, kGreen}, {21, kWhite}, {22, kBlue},  {31, kBlue}};
    for (const Row& r : rows)
        EXPECT_EQ(image.At(30, r.y), r.color) << "row " << r.y;

    std::vector<DrawBarItem> many;
    // With 40 bands the 39 gaps alone need more than the 32 rows, so no height is left for any
    // band.
    for (int i = 0; i < 40; ++i)
        many.push_back(Segment(0, 60, i, kRed));
    window.Show(many);
    image = GrabWindow(window.bar);
    for (int y = 0; y < 32; ++y)
        ASSERT_EQ(image.At(30, y), kWhite) << "row " << y;
}

TEST_F(BarTest, EmptyBarShowsItsBackground)
{
    // Set before Open, so it also checks that Init keeps a background already chosen instead of
    // applying the white default.
    window.drawConfig.background = 0x808080;
    Open(50, 20);
    window.Show({});
    EXPECT_EQ(Pixel(0, 0), 0x808080u);
    EXPECT_EQ(Pixel(49, 19), 0x808080u);
}

// Every move notifies: the segment's index or -1 as 0xFFFFFFFF, and the
// position packed as ((y & 0xFFFF) << 16) | (x & 0xFFFF).
TEST_F(BarTest, HoverNotifiesIndexAndPosition)
{
    Open(300, 32);
    window.drawConfig.totalUnits = 300;
    // The indexes 4 and 9 differ from the list positions 0 and 1, so a bar reporting positions
    // would fail. One unit is one pixel here and ends are exclusive: x = 99 hits the first
    // segment, x = 100 the gap.
    window.Show({Segment(0, 100, 4, kRed), Segment(200, 300, 9, kGreen)});
    struct Move {
        int x, y;
        WPARAM expected;
    } moves[] = {{50, 5, 4}, {150, 6, 0xFFFFFFFF}, {250, 31, 9}, {99, 0, 4}, {100, 0, 0xFFFFFFFF}, {200, 1, 9}};
    for (const Move& m : moves) {
        window.notifications.clear();
        ASSERT_TRUE(uitest::MouseMove(window.bar, m.x, m.y));
        ASSERT_EQ(window.notifications.size(), 1u) << m.x;
        EXPECT_EQ(window.notifications[0].message, kHoverMsg);
        EXPECT_EQ(window.notifications[0].wParam, m.expected) << m.x;
        EXPECT_EQ(window.notifications[0].lParam, static_cast<LPARAM>((m.y << 16) | m.x));
        // Going through UINT keeps the low 32 bits, so 0xFFFFFFFF becomes the -1 that Hovered()
        // gives for no segment.
        EXPECT_EQ(window.bar.Hovered(), static_cast<int>(static_cast<UINT>(m.expected)));
    }
}

// On every column of the bar the pointer finds the segment whose colour is
// painted there, and none over the background: segments that meet at a
// fraction of a pixel and at a whole one, one painted over another, one too
// narrow to be painted, and a gap.
TEST_F(BarTest, EveryColumnHitsTheSegmentPaintedThere)
{
    Open(120, 20);
    // At 0.12 pixels a unit, 255 falls at 30.6 and 500 at exactly 60. Segment 3 spans only 60 to
    // 60.36, and the gap runs from 90 to 96.
    window.drawConfig.totalUnits = 1000;
    const std::vector<DrawBarItem> segments = {
        Segment(0, 255, 0, kRed),      Segment(255, 500, 1, kGreen), Segment(300, 400, 2, kBlue),
        Segment(500, 503, 3, 0x00FFFF), Segment(503, 750, 4, 0xFF00FF), Segment(800, 1000, 5, 0x808000)};
    window.Show(segments);
    const WindowImage image = GrabWindow(window.bar);
    std::vector<int> hits;
    for (int x = 0; x < 120; ++x) {
        ASSERT_TRUE(uitest::MouseMove(window.bar, x, 10));
        const int hovered = window.bar.Hovered();
        hits.push_back(hovered);
        // Stays white when Hovered() is -1, as no segment carries that index.
        COLORREF expected = kWhite;
        for (const DrawBarItem& s : segments)
            if (s.index == hovered)
                expected = s.color;
        EXPECT_EQ(image.At(x, 10), expected) << "column " << x << ", segment " << hovered;
    }
    // Each segment painted was found somewhere, the narrow one nowhere.
    for (int index : {0, 1, 2, 4, 5})
        EXPECT_NE(std::find(hits.begin(), hits.end(), index), hits.end()) << index;
    EXPECT_EQ(std::find(hits.begin(), hits.end(), 3), hits.end());
    EXPECT_NE(std::find(hits.begin(), hits.end(), -1), hits.end()) << "the gap";
}

TEST_F(BarTest, NoHoverNotificationWithoutAMessage)
{
    Open(100, 20);
    // Open has just set the message, so it is cleared afterwards. Zero stops the notices while the
    // hovered index is still tracked.
    window.drawConfig.hoverMsg = 0;
    window.Show({Segment(0, 100, 1, kRed)});
    uitest::MouseMove(window.bar, 10, 10);
    uitest::MouseMove(window.bar, 20, 10);
    EXPECT_TRUE(window.notifications.empty());
    EXPECT_EQ(window.bar.Hovered(), 1);
}

// A click reports the segment of the last move; before any move, -1.
TEST_F(BarTest, ClickReportsTheLastHoveredSegment)
{
    Open(100, 20);
    // totalUnits is still the 100 that Init took from the width, so this segment fills the bar.
    window.Show({Segment(0, 100, 3, kRed)});
    // The button messages are sent directly so that no move precedes them. The point lies inside
    // segment 3, yet -1 is expected, because a click does no hit test of its own.
    ui::SendMessage(window.bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ui::SendMessage(window.bar, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(window.notifications.size(), 1u);
    EXPECT_EQ(window.notifications[0].message, kClickMsg);
    EXPECT_EQ(window.notifications[0].wParam, 0xFFFFFFFFu);
    EXPECT_EQ(window.notifications[0].lParam, 0);

    window.notifications.clear();
    uitest::Click(window.bar, 40, 10);
    ASSERT_FALSE(window.notifications.empty());
    // The pointer's move to the spot may be notified too, so the click is looked for at the end.
    EXPECT_EQ(window.notifications.back().message, kClickMsg);
    EXPECT_EQ(window.notifications.back().wParam, 3u);
}

TEST_F(BarTest, DebugModeShowsTheListingAndWritesTheCaption)
{
    Open(300, 32);
    window.drawConfig.debug = true;
    window.drawConfig.totalUnits = 200;
    std::vector<MessageBoxRequest> boxes;
    // Installed before Show, which brings up the box; the handler answers OK in place of a user.
    SetMessageBoxHandler([&](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return IDOK;
    });
    window.Show({Segment(0, 100, 5, kRed)});
    // The handler refers to the local boxes, so it is removed before that goes out of scope.
    SetMessageBoxHandler({});
    ASSERT_EQ(boxes.size(), 1u);
    // s_end is in pixels, 100 * 300 / 200 = 150, while a_end stays in units.
    EXPECT_EQ(boxes[0].text,
              "0)id=5 s_start=0 s_end=150 / a_start=0.000000 a_end=100.000000 / color: 0000ff\nrw=300 rh=32\n");
    EXPECT_EQ(boxes[0].caption, AfxGetAppName());
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_EQ(boxes[0].owner, window.bar.m_hWnd);

    // Column 120 is inside the segment, which ends at 150; column 200 below is past it, so the
    // caption then has no segment part.
    uitest::MouseMove(window.bar, 120, 7);
    std::string caption;
    window.GetWindowText(caption);
    EXPECT_EQ(caption, "bar: x=120 y=7 | sx=0 Id: 5 MB | ");
    uitest::MouseMove(window.bar, 200, 8);
    window.GetWindowText(caption);
    EXPECT_EQ(caption, "bar: x=200 y=8 | ");
}

}  // namespace
