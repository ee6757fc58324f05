// The window's system menu on Windows is the real one: the program's
// items follow the system's own, a choice arrives as WM_SYSCOMMAND, and the
// GPT and contents views' check marks show in the real menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "ui/test_input.h"
#include "ui/window_tools.h"

namespace {

using namespace apptest;

struct RealItem {
    std::string text;
    UINT id;
    UINT state;
};

// The item of the real system menu with that command id.
RealItem Find(HWND dlg, UINT id)
{
    HMENU menu = ::GetSystemMenu(dlg, FALSE);
    const int count = menu != nullptr ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        if (::GetMenuItemID(menu, i) != id)
            continue;
        char text[128] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        return {text, id, ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION)};
    }
    return {"", 0, 0};
}

TEST(SystemMenu, HoldsTheProgramsItemsAndTheirCheckMark)
{
    ASSERT_TRUE(UseDrives({DiskWith(1ull << 30, {{.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096}})}));
    std::string aboutCaption;
    DialogRun run = RunMainDialog([&](HWND dlg) {
        HMENU menu = ::GetSystemMenu(dlg, FALSE);
        ASSERT_NE(menu, nullptr);
        const int count = ::GetMenuItemCount(menu);
        // The system's own items come first (Close among them), then ours.
        EXPECT_NE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
        EXPECT_EQ(::GetMenuItemID(menu, count - 1), IDM_CLOSEIMAGE);
        EXPECT_EQ(::GetMenuItemID(menu, count - 2), IDM_CHECKDISK);
        EXPECT_EQ(::GetMenuItemID(menu, count - 3), IDM_CONTENTSVIEW);
        EXPECT_EQ(::GetMenuItemID(menu, count - 4), IDM_GPTVIEW);
        EXPECT_EQ(::GetMenuItemID(menu, count - 5), IDM_OPENIMAGE);
        EXPECT_EQ(::GetMenuItemID(menu, count - 6), IDM_ABOUTBOX);
        EXPECT_TRUE(::GetMenuState(menu, static_cast<UINT>(count - 7), MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(Find(dlg, IDM_ABOUTBOX).text, "&About Slicewatcher...");
        EXPECT_EQ(Find(dlg, IDM_OPENIMAGE).text, "&Open Image...");
        EXPECT_EQ(Find(dlg, IDM_GPTVIEW).text, "Show &GPT Partitions");
        EXPECT_EQ(Find(dlg, IDM_CONTENTSVIEW).text, "Show Con&tents");
        EXPECT_EQ(Find(dlg, IDM_CHECKDISK).text, "Chec&k Disk...");
        EXPECT_EQ(Find(dlg, IDM_CLOSEIMAGE).text, "Close &Image");

        // Each check mark is its own: both views may be on at once. The two
        // switches are plain items to Windows, with nothing but the mark.
        const struct {
            UINT chosen;
            bool gptChecked, contentsChecked;
        } steps[] = {
            {0, false, false},
            {IDM_GPTVIEW, true, false},
            {IDM_CONTENTSVIEW, true, true},
            {IDM_GPTVIEW, false, true},
            {IDM_CONTENTSVIEW, false, false},
        };
        for (const auto& step : steps) {
            if (step.chosen != 0) {
                ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, step.chosen));
            }
            EXPECT_EQ((Find(dlg, IDM_GPTVIEW).state & MF_CHECKED) != 0, step.gptChecked) << step.chosen;
            EXPECT_EQ((Find(dlg, IDM_CONTENTSVIEW).state & MF_CHECKED) != 0, step.contentsChecked) << step.chosen;
            EXPECT_EQ(Find(dlg, IDM_GPTVIEW).state & ~MF_CHECKED, 0u) << step.chosen;
            EXPECT_EQ(Find(dlg, IDM_CONTENTSVIEW).state & ~MF_CHECKED, 0u) << step.chosen;
        }

        PostWhenShown([&](HWND about) {
            aboutCaption = Caption(about);
            ui::EndDialog(about, IDOK);
        });
        // As the menu sends it: the command with the system's low bits.
        ::SendMessageA(dlg, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        ::SendMessageA(dlg, WM_SYSCOMMAND, IDM_CHECKDISK, 0);
        uitest::PumpEvents();  // the check reads the drive in the background
    });
    EXPECT_EQ(aboutCaption, "About Slicewatcher");
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Checks of Physical Disk 0");
    EXPECT_EQ(run.boxes[0].text, "No problems found.");
}

}  // namespace
