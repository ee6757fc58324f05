// The main dialog's start-up, drive list, platform check, About dialog and
// keyboard, run offscreen on drives built in memory.
#include <gtest/gtest.h>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/drive_map.h"
#include "disk/open_error.h"
#include "disk/platform_version.h"
#ifdef _WIN32
#include "disk/system_error_windows.h"
#endif
#include "drive/legend_table.h"
#include "ui/menu.h"
#include "ui/test_input.h"
#include "ui/window_tools.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kGiB = 1ull << 30;

// Sorted by text as Windows sorts, "Physical Disk 10" lists before
// "Physical Disk 2"; the item data keeps the drive number, and the arrow
// keys on the closed list represent each drive passed.
TEST(MainDialog, ListsElevenDrivesSortedAndRepresentsEachChosen)
{
    std::vector<DiskPtr> disks;
    for (int n = 0; n <= 10; ++n)
        disks.push_back(LinuxDisk((n + 1) * kGiB));
    ASSERT_TRUE(UseDrives(disks));

    std::vector<std::string> captions;
    DialogRun run = RunMainDialog([&](HWND dlg) {
        CComboBox& list = DriveList(dlg);
        const int expected[] = {0, 1, 10, 2, 3, 4, 5, 6, 7, 8, 9};
        ASSERT_EQ(list.GetCount(), 11);
        for (int pos = 0; pos < 11; ++pos) {
            EXPECT_EQ(list.GetItemData(pos), static_cast<UINT_PTR>(expected[pos])) << pos;
            std::string text;
            list.GetLBText(pos, text);
            EXPECT_EQ(text, "Physical Disk " + std::to_string(expected[pos]));
        }
        EXPECT_EQ(list.GetCurSel(), 0);
        captions.push_back(Caption(dlg));
        for (int step = 0; step < 2; ++step) {
            uitest::Key(list.m_hWnd, VK_DOWN);
            uitest::PumpEvents();
            captions.push_back(Caption(dlg));
        }
    });
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "Slicewatch 1.0.0: \"Physical Disk 0\" [1024 MB/1 GB]",
                            "Slicewatch 1.0.0: \"Physical Disk 1\" [2048 MB/2 GB]",
                            "Slicewatch 1.0.0: \"Physical Disk 10\" [11264 MB/11 GB]",
                        }));
}

TEST(MainDialog, SkipsDrivesThatDoNotOpen)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB), LinuxDisk(3 * kGiB)}));
    std::vector<DriveEntry> entries = {*DriveMap::Get().Find(0), {"gone", "/nonexistent/disk.img"},
                                       *DriveMap::Get().Find(1)};
    DriveMap::Get().SetEntries(entries);

    RunMainDialog([&](HWND dlg) {
        CComboBox& list = DriveList(dlg);
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetItemData(0), 0u);
        EXPECT_EQ(list.GetItemData(1), 2u);
        EXPECT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 0\" [1024 MB/1 GB]");
    });
}

// Windows numbers its disks itself: with PhysicalDrive1 missing, the second
// disk is drive 2, listed and represented as "Physical Disk 2".
TEST(MainDialog, ListsAndRepresentsDrivesByTheirWindowsNumbers)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB), LinuxDisk(3 * kGiB)}));
    std::vector<DriveEntry> entries = DriveMap::Get().Entries();
    entries[1].number = 2;
    ASSERT_TRUE(DriveMap::Get().SetNumberedEntries(entries));

    RunMainDialog([&](HWND dlg) {
        CComboBox& list = DriveList(dlg);
        ASSERT_EQ(list.GetCount(), 2);
        std::string text;
        list.GetLBText(1, text);
        EXPECT_EQ(text, "Physical Disk 2");
        EXPECT_EQ(list.GetItemData(1), 2u);
        uitest::Key(list.m_hWnd, VK_DOWN);
        EXPECT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 2\" [3072 MB/3 GB]");
    });
}

TEST(MainDialog, WithoutDrivesShowsAnEmptyBarAndFreeSpaceOnHover)
{
    DriveMap::Get().SetEntries({});
    RunMainDialog([&](HWND dlg) {
        EXPECT_EQ(DriveList(dlg).GetCount(), 0);
        EXPECT_EQ(Caption(dlg), "Slicewatcher");
        EXPECT_TRUE(DrawBar(dlg).Items().empty());
        EXPECT_EQ(Details(dlg), "");
        HoverBar(dlg, 10);
        EXPECT_EQ(Details(dlg), "Free space");
    });
}

// A window that opened no drive says why in a box, each drive's reason and
// then what would open one (never "run as root"), and offers the sample
// disk: Yes shows it, No leaves the window empty. Either way it opens.
TEST(MainDialog, WithoutADriveThatOpensSaysWhyAndOffersTheSampleDisk)
{
#ifdef _WIN32
    // The system's words: "/nonexistent" is a folder missing on drive C:.
    const std::string missing = SystemErrorText(3);  // ERROR_PATH_NOT_FOUND
#else
    const std::string missing = "No such file or directory";
#endif
    const struct {
        std::vector<DriveEntry> drives;
        int answer;
        std::string firstLines;
        const char* caption;  // of the window once shown
    } kCases[] = {
        {{}, IDNO, "No disk was found.\n\n", "Slicewatcher"},
        {{{"gone.img", "/nonexistent/gone.img"}, {"lost.img", "/nonexistent/lost.img"}},
         IDYES,
         "No disk could be opened:\n\ngone.img: " + missing + "\nlost.img: " + missing + "\n\n",
         "Slicewatch 1.0.0: \"Physical Disk 0\" [65536 MB/64 GB]"},
        {{{"gone.img", "/nonexistent/gone.img"}},
         IDNO,
         "No disk could be opened:\n\ngone.img: " + missing + "\n\n",
         "Slicewatcher"},
    };
    for (const auto& c : kCases) {
        DriveMap::Get().SetEntries(c.drives);
        DialogRun run = RunMainDialog(
            [&](HWND dlg) {
                EXPECT_EQ(Caption(dlg), c.caption);
                EXPECT_EQ(DriveList(dlg).GetCount(), c.answer == IDYES ? 1 : 0);
                EXPECT_EQ(DrawBar(dlg).Items().empty(), c.answer != IDYES);
            },
            false, c.answer);
        ASSERT_GE(run.boxes.size(), 1u) << c.firstLines;
        const MessageBoxRequest& box = run.boxes[0];
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONERROR));
        EXPECT_EQ(box.text.rfind(c.firstLines, 0), 0u) << box.text;
        // Paths named, not the machine's disks: the advice where the
        // platform has one for them, and nothing else.
        const std::string advice = NoDiskAdvice(false);
        if (advice.empty())
            EXPECT_EQ(box.text.find(NoDiskAdvice(true)), std::string::npos) << box.text;
        else
            EXPECT_NE(box.text.find("\n\n" + advice + "\n\n"), std::string::npos) << box.text;
        EXPECT_TRUE(box.text.ends_with("\n\nShow the built-in sample disk?")) << box.text;
        EXPECT_EQ(run.boxes.size(), 1u);  // the sample disk reads without a word
    }
    DriveMap::Get().SetEntries({});
}

// Only the NT family is supported; on Linux the platform answers as one, and
// a test makes it answer as Windows 9x.
TEST(MainDialog, PlatformCheckShowsItsBoxAndDisablesTheDriveList)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    struct Case {
        std::uint32_t version;
        bool supported;
    } cases[] = {
        {0x23F00206, true},   // Windows 10 as GetVersion reports it
        {0x80000000, true},   // the boundary the disk layer also takes as NT
        {0xC0000A04, false},  // Windows 98
    };
    for (const Case& c : cases) {
        OverridePlatformVersion(c.version);
        DialogRun run = RunMainDialog([&](HWND dlg) {
            EXPECT_EQ(DriveList(dlg).IsWindowEnabled() != FALSE, c.supported);
            EXPECT_EQ(Item(dlg, IDC_REPRESENT)->IsWindowEnabled() != FALSE, c.supported);
            EXPECT_EQ(DriveList(dlg).GetCount(), 1);  // listed all the same
            EXPECT_EQ(DrawBar(dlg).Items().size(), c.supported ? 1u : 0u);
        });
        ClearPlatformVersionOverride();
        if (c.supported) {
            EXPECT_TRUE(run.boxes.empty()) << std::hex << c.version;
        } else {
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_EQ(run.boxes[0].text, "This program can only run on Windows NT");
            EXPECT_EQ(run.boxes[0].caption, "Error");
            EXPECT_EQ(run.boxes[0].Icon(), MB_ICONERROR);
        }
    }
}

TEST(MainDialog, LegendShowsTheTwelveColoursInSixRowsOfTwo)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    RunMainDialog([&](HWND dlg) {
        HWND legend = Item(dlg, IDC_HISTORYBAR)->m_hWnd;
        WindowImage image = GrabWindow(legend);
        ASSERT_FALSE(image.Empty());
        for (unsigned k = 0; k < kLegendRowCount; ++k) {
            // The centre of entry k's 10 x 10 swatch.
            const int x = 10 + 215 * static_cast<int>(k % 2) + 5;
            const int y = 10 + 20 * static_cast<int>(k / 2) + 5;
            EXPECT_EQ(image.At(x, y), kLegendTable[k].color) << k;
        }
    });
}

TEST(MainDialog, AboutOpensFromTheButtonAndFromTheWindowMenu)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    std::vector<std::string> seen;
    auto checkAbout = [&](HWND about) {
        seen.push_back(Caption(about) + " | " + Caption(Item(about, IDC_VERSION)->m_hWnd));
        ui::EndDialog(about, IDOK);
    };
    RunMainDialog([&](HWND dlg) {
        // A separator, the About item, the Open Image item, the GPT and
        // contents views' switches, the Check Disk item and the Close Image
        // item.
        std::vector<MenuItem> menu = SystemMenuItems(dlg);
        ASSERT_GE(menu.size(), 7u);
        EXPECT_EQ(menu[menu.size() - 7].flags & MF_SEPARATOR, MF_SEPARATOR);
        EXPECT_EQ(menu[menu.size() - 6].id, IDM_ABOUTBOX);
        EXPECT_EQ(menu[menu.size() - 6].text, "&About Slicewatcher...");
        EXPECT_EQ(menu[menu.size() - 5].id, IDM_OPENIMAGE);
        EXPECT_EQ(menu[menu.size() - 5].text, "&Open Image...");
        EXPECT_EQ(menu[menu.size() - 4].id, IDM_GPTVIEW);
        EXPECT_EQ(menu[menu.size() - 3].id, IDM_CONTENTSVIEW);
        EXPECT_EQ(menu[menu.size() - 3].text, "Show Con&tents");
        EXPECT_EQ(menu[menu.size() - 2].id, IDM_CHECKDISK);
        EXPECT_EQ(menu.back().id, IDM_CLOSEIMAGE);
        EXPECT_EQ(menu.back().text, "Close &Image");

        PostWhenShown(checkAbout);
        Item(dlg, IDC_ABOUT)->SendMessage(BM_CLICK);
        PostWhenShown(checkAbout);
        uitest::ChooseSystemMenuItem(dlg, IDM_ABOUTBOX);
    });
    EXPECT_EQ(seen, (std::vector<std::string>(2, "About Slicewatcher | Slicewatcher Version 1.0.0")));
}

// Alt+Space opens the window menu whatever control has the focus: a push
// button would take it for Space and click (Exit, where the focus starts,
// would end the program), the drive list for the key that drops it down.
// Esc closes the menu and leaves the dialog running.
TEST(MainDialog, AltSpaceOpensTheWindowMenuWhereverTheFocusIs)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    for (int id : {IDOK, IDC_ABOUT, IDC_DRIVES, IDC_REPRESENT, IDC_PARTINFO}) {
        SCOPED_TRACE(id);
        std::vector<std::string> items;
        BOOL dropped = TRUE;
        DialogRun run = RunMainDialog([&](HWND dlg) {
            HWND control = Item(dlg, id)->m_hWnd;
            uitest::WhenMenuOpens([&] {
                items = uitest::OpenMenuItems();
                dropped = DriveList(dlg).GetDroppedState();
                uitest::MenuKey(VK_ESCAPE);
            });
            ASSERT_TRUE(uitest::Key(control, VK_SPACE, true));
            uitest::PumpEvents();
            EXPECT_TRUE(CWnd::FromHandle(dlg)->IsWindowVisible()) << "the dialog ended";
            EXPECT_EQ(uitest::FocusedWindow(), control) << "the focus did not come back";
        });
        EXPECT_EQ(items, (std::vector<std::string>{"&Close", "", "&About Slicewatcher...", "&Open Image...",
                                                   "Show &GPT Partitions", "Show Con&tents", "Chec&k Disk...",
                                                   "Close &Image"}));
        EXPECT_FALSE(dropped) << "the drive list dropped down";
        EXPECT_EQ(run.result, IDCANCEL) << "a button was pressed";
    }
}

// Where the window manager takes Alt+Space for its own menu, Shift+F10 and
// the Menu key open the window menu, from every control; on the details box
// it ends with the box's own Copy and Select All. A right click on the box
// opens the same menu.
TEST(MainDialog, ShiftF10AndTheMenuKeyOpenTheWindowMenuFromEveryControl)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    const std::vector<std::string> windowMenu{"&Close", "", "&About Slicewatcher...", "&Open Image...",
                                              "Show &GPT Partitions", "Show Con&tents", "Chec&k Disk...",
                                              "Close &Image"};
    std::vector<std::string> withEdit = windowMenu;
    withEdit.insert(withEdit.end(), {"", "Co&py", "&Select All"});
    enum class Opener { ShiftF10, MenuKey, RightClick };
    for (Opener opener : {Opener::ShiftF10, Opener::MenuKey, Opener::RightClick}) {
        for (int id : {IDOK, IDC_ABOUT, IDC_DRIVES, IDC_DRAWBAR, IDC_REPRESENT, IDC_PARTINFO}) {
            if (opener == Opener::RightClick && id != IDC_PARTINFO)
                continue;  // elsewhere the dialog's own context menu, tried before
            SCOPED_TRACE(testing::Message() << static_cast<int>(opener) << " on " << id);
            std::vector<std::string> items;
            int opened = 0;
            DialogRun run = RunMainDialog([&](HWND dlg) {
                HWND control = Item(dlg, id)->m_hWnd;
                CWnd::FromHandle(control)->SetFocus();
                uitest::WhenMenuOpens([&] {
                    items = uitest::OpenMenuItems();
                    opened += items.empty() ? 0 : 1;
                    uitest::MenuKey(VK_ESCAPE);
                });
                if (opener == Opener::ShiftF10)
                    ASSERT_TRUE(uitest::ShiftKey(control, VK_F10));
                else if (opener == Opener::MenuKey)
                    ASSERT_TRUE(uitest::Key(control, VK_APPS));
                else
                    ASSERT_TRUE(uitest::RightClick(control, 5, 5));
                uitest::PumpEvents();
                EXPECT_TRUE(CWnd::FromHandle(dlg)->IsWindowVisible()) << "the dialog ended";
                EXPECT_EQ(uitest::FocusedWindow(), control) << "the focus did not come back";
            });
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(items, id == IDC_PARTINFO ? withEdit : windowMenu);
            EXPECT_EQ(run.result, IDCANCEL) << "a button was pressed";
        }
    }
}

// The details box's Select All, chosen with its key in the menu the Menu key
// opens, selects the box's text; Copy then copies it.
TEST(MainDialog, TheDetailsBoxMenuSelectsAllAndCopies)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    std::string copied;
    RunMainDialog([&](HWND dlg) {
        HWND details = Item(dlg, IDC_PARTINFO)->m_hWnd;
        CWnd::FromHandle(details)->SetWindowText("Partition is: Primary\r\nIs Active: Yes");
        for (UINT key : {UINT('S'), UINT('P')}) {
            uitest::WhenMenuOpens([key] { uitest::MenuKey(key); });
            uitest::Key(details, VK_APPS);
            uitest::PumpEvents();
        }
        copied = uitest::ClipboardText();
    });
    EXPECT_EQ(copied, "Partition is: Primary\nIs Active: Yes");
}

// With the focus on Exit, the window menu's About item chosen with the keys
// opens the About dialog; the main dialog runs on.
TEST(MainDialog, AltSpaceThenTheKeysChooseAbout)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    std::vector<std::string> seen;
    DialogRun run = RunMainDialog([&](HWND dlg) {
        ASSERT_EQ(uitest::FocusedWindow(), Item(dlg, IDOK)->m_hWnd);
        PostWhenShown([&](HWND about) {
            seen.push_back(Caption(about));
            ui::EndDialog(about, IDOK);
        });
        uitest::WhenMenuOpens([] {
            for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN})  // Close, (separator), About
                uitest::MenuKey(key);
        });
        uitest::Key(uitest::FocusedWindow(), VK_SPACE, true);
        uitest::PumpEvents();
    });
    EXPECT_EQ(seen, std::vector<std::string>{"About Slicewatcher"});
    EXPECT_EQ(run.result, IDCANCEL);
}

// The open drive list takes its height from the template: 55 dialog units
// (89 pixels) less the closed box (21) leave 68 pixels, five entries of the
// font's height (13) and a frame; with more drives a scroll bar shows.
TEST(MainDialog, DroppedDriveListKeepsTheTemplatesHeight)
{
    for (int drives : {3, 12}) {
        SCOPED_TRACE(drives);
        std::vector<DiskPtr> disks;
        for (int n = 0; n < drives; ++n)
            disks.push_back(LinuxDisk(kGiB));
        ASSERT_TRUE(UseDrives(disks));
        uitest::DroppedListShape shape;
        bool open = false;
        RunMainDialog([&](HWND dlg) {
            HWND list = DriveList(dlg).m_hWnd;
            uitest::Key(list, VK_F4);
            uitest::PumpEvents();
            open = uitest::DroppedList(list, &shape);
            uitest::Key(list, VK_ESCAPE);
        });
        ASSERT_TRUE(open);
        EXPECT_EQ(shape.entryHeight, 13);
        if (drives > 5) {
            EXPECT_GE(shape.height, 5 * 13);
            EXPECT_LE(shape.height, 68);
        } else {
            EXPECT_LE(shape.height, drives * 13 + 4);
        }
        EXPECT_EQ(shape.scrollBar, drives > 5);
    }
}

// Enter closes the dialog through its default button, Exit, even with the
// focus on the drive list or in the details box, whose caret takes the
// arrows but not Enter; Esc cancels it.
TEST(MainDialog, EnterAndEscCloseTheDialog)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    for (int id : {IDC_DRIVES, IDC_PARTINFO}) {
        DialogRun enter = RunMainDialog([id](HWND dlg) { uitest::Key(Item(dlg, id)->m_hWnd, VK_RETURN); }, true);
        EXPECT_EQ(enter.result, IDOK) << id;
    }
    DialogRun esc = RunMainDialog([](HWND dlg) { uitest::Key(dlg, VK_ESCAPE); }, true);
    EXPECT_EQ(esc.result, IDCANCEL);
}

TEST(MainDialog, SetsTheIconAsBigAndSmallIcon)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    RunMainDialog([](HWND dlg) {
        CWnd* wnd = CWnd::FromHandle(dlg);
        EXPECT_NE(wnd->GetIcon(TRUE), nullptr);
        EXPECT_EQ(wnd->GetIcon(TRUE), wnd->GetIcon(FALSE));
    });
}

}  // namespace
