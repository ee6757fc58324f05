// The window's contents view: its menu item beside the GPT view's, the
// contents lines in a partition's details, the gaps of unallocated space as
// segments of their own (hovered, reached with the keys and named for a
// screen reader), and white left to those gaps alone. The disks' contents
// come from a fake probe, so that the same answers hold on every platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/disk_sector_access.h"
#include "partition/image/gpt_image.h"
#include "ui/accessible.h"
#include "ui/menu.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kDiskSectors = 131072;  // 64 MiB

GuidBytes Guid(const char* text)
{
    GuidBytes guid{};
    EXPECT_TRUE(ParseGuid(text, &guid)) << text;
    return guid;
}

PartitionContents Found(const char* type, const char* version, const char* label, const char* uuid)
{
    PartitionContents c;
    c.result = ContentsResult::Found;
    c.type = type;
    c.usage = "filesystem";
    c.version = version;
    c.label = label;
    c.uuid = uuid;
    return c;
}

// A 64 MiB GPT disk: an EFI system partition (4 MiB at 2048) holding FAT32,
// a Windows recovery partition beside it holding nothing known (neither
// type has a legend colour), 11 MiB unallocated, and a Linux filesystem
// holding ext4 to the last usable LBA.
std::unique_ptr<MemoryDisk> GptDisk()
{
    GptImageLayout layout;
    layout.diskSectors = kDiskSectors;
    layout.diskGuid = Guid("8F3A2B1C-4D5E-4F60-9A7B-8C9D0E1F2A3B");
    layout.entries = {
        {.slot = 0, .typeGuid = Guid("C12A7328-F81F-11D2-BA4B-00A0C93EC93B"), .firstLba = 2048, .lastLba = 10239,
         .name = u"EFI"},
        {.slot = 1, .typeGuid = Guid("DE94BBA4-06D1-4D40-A16A-BFD50179D6AC"), .firstLba = 10240, .lastLba = 18431,
         .name = u"recovery"},
        {.slot = 2, .typeGuid = Guid("0FC63DAF-8483-4772-8E79-3D69D8477DE4"), .firstLba = 40960,
         .lastLba = kDiskSectors - 35, .name = u"root"},
    };
    auto disk = std::make_unique<MemoryDisk>();
    WriteGptImage(MakeGptImage(layout), *disk);
    disk->contents = std::map<std::uint64_t, PartitionContents>{
        {2048u * 512, Found("vfat", "FAT32", "EFI", "1234-ABCD")},
        {40960u * 512, Found("ext4", "1.0", "root", "11111111-2222-3333-4444-555555555555")}};
    return disk;
}

// A 32 MiB MBR disk: Linux (4 MiB at 2048, holding ext4), 10 MiB
// unallocated, NTFS (4 MiB, holding nothing known), 13 MiB unallocated.
std::unique_ptr<MemoryDisk> MbrDisk()
{
    auto disk = std::make_unique<MemoryDisk>(32u << 20);
    WriteSignature(disk->At(0));
    WriteEntry(disk->At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 8192, .absoluteStart = 2048});
    WriteEntry(disk->At(0), 1, {.type = 0x07, .relativeSectors = 30720, .sectorCount = 8192, .absoluteStart = 30720});
    disk->contents = std::map<std::uint64_t, PartitionContents>{{2048u * 512, Found("ext4", "1.0", "data", "")}};
    return disk;
}

// Offers the disk as drive 0: listed through its in-memory file, read
// through the factory, whose fresh copies answer the contents probe.
class ContentsView : public ::testing::Test {
protected:
    void Use(std::function<std::unique_ptr<MemoryDisk>()> make)
    {
        ASSERT_TRUE(UseDrives({std::shared_ptr<MemoryDisk>(make())}));
        SetBackendFactoryForTesting([make] { return make(); });
    }
    void TearDown() override
    {
        SetBackendFactoryForTesting(nullptr);
        CSlicewatcherDlg::SetGptViewAtStart(false);
        CSlicewatcherDlg::SetContentsViewAtStart(false);
    }
};

bool Checked(HWND dlg, UINT id)
{
    for (const MenuItem& item : SystemMenuItems(dlg)) {
        if (item.id == id)
            return (item.flags & MF_CHECKED) != 0;
    }
    ADD_FAILURE() << "no menu item " << id;
    return false;
}

int MiddleOf(const DrawBarItem& item)
{
    return static_cast<int>((item.s_start + item.s_end) / 2);
}

// The details each segment shows when hovered, in bar order.
std::vector<std::string> HoveredDetails(HWND dlg)
{
    std::vector<std::string> texts;
    for (const DrawBarItem& item : DrawBar(dlg).Items()) {
        HoverBar(dlg, MiddleOf(item));
        texts.push_back(Details(dlg));
    }
    return texts;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Either item switches its own view at once and checks only itself; both
// may be on.
TEST_F(ContentsView, TheItemSwitchesTheViewWhateverTheGptViewIs)
{
    Use(GptDisk);
    const std::string caption = "Slicewatch 1.0.0: \"Physical Disk 0\" [64 MB/0 GB]";
    const struct {
        UINT chosen;  // 0: as the window starts
        bool gpt, contents;
        std::size_t segments;
    } kSteps[] = {
        {0, false, false, 1},                  // the protective entry
        {IDM_CONTENTSVIEW, false, true, 1},    // it covers the disk: no gap
        {IDM_GPTVIEW, true, true, 4},          // three partitions and the gap
        {IDM_CONTENTSVIEW, true, false, 3},
        {IDM_GPTVIEW, false, false, 1},
    };
    DialogRun run = RunMainDialog([&](HWND dlg) {
        for (const auto& step : kSteps) {
            SCOPED_TRACE(step.chosen);
            if (step.chosen != 0) {
                ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, step.chosen));
            }
            EXPECT_EQ(Checked(dlg, IDM_GPTVIEW), step.gpt);
            EXPECT_EQ(Checked(dlg, IDM_CONTENTSVIEW), step.contents);
            EXPECT_EQ(Caption(dlg), caption + (step.gpt ? " - GPT" : ""));
            EXPECT_EQ(DrawBar(dlg).Items().size(), step.segments);
        }
    });
    EXPECT_TRUE(run.boxes.empty());

    // --contents: the window starts with the item checked.
    CSlicewatcherDlg::SetContentsViewAtStart(true);
    RunMainDialog([](HWND dlg) {
        EXPECT_TRUE(Checked(dlg, IDM_CONTENTSVIEW));
        EXPECT_FALSE(Checked(dlg, IDM_GPTVIEW));
    });
}

// Alt+Space, then T (C is the menu's Close), switches the view on and off.
TEST_F(ContentsView, TheKeyTChoosesTheItemInTheWindowMenu)
{
    Use(GptDisk);
    CSlicewatcherDlg::SetGptViewAtStart(true);
    RunMainDialog([](HWND dlg) {
        for (bool on : {true, false}) {
            bool opened = false;
            uitest::WhenMenuOpens([&] {
                opened = true;
                uitest::MenuKey('T');
            });
            uitest::Key(Item(dlg, IDOK)->m_hWnd, VK_SPACE, true);
            uitest::PumpEvents();
            EXPECT_TRUE(opened);
            EXPECT_EQ(Checked(dlg, IDM_CONTENTSVIEW), on);
            EXPECT_EQ(DrawBar(dlg).Items().size(), on ? 4u : 3u);
        }
    });
}

// A screen reader hears both switches as checkable items whether on or off,
// checked only while on; the other items are plain. Each item as read:
// its name, with [ ] for a switch that is off and [x] for one that is on.
TEST_F(ContentsView, TheOpenMenuSaysBothSwitchesAreCheckableAndWhichIsOn)
{
    Use(GptDisk);
    const struct {
        bool gpt, contents;  // as the menu says them
        UINT key;            // pressed then
    } kSteps[] = {{false, false, 'T'}, {false, true, 'G'}, {true, true, VK_ESCAPE}};
    RunMainDialog([&](HWND dlg) {
        for (const auto& step : kSteps) {
            SCOPED_TRACE(step.key);
            std::vector<std::string> read;
            uitest::WhenMenuOpens([&] {
                for (const uitest::MenuItemCheck& item : uitest::OpenMenuChecks())
                    read.push_back(item.text + (!item.checkable ? "" : item.checked ? " [x]" : " [ ]"));
                uitest::MenuKey(step.key);
            });
            uitest::Key(Item(dlg, IDOK)->m_hWnd, VK_SPACE, true);
            uitest::PumpEvents();
            const auto mark = [](bool on) { return on ? std::string(" [x]") : std::string(" [ ]"); };
            EXPECT_EQ(read, (std::vector<std::string>{"Close", "About Slicewatcher...", "Open Image...",
                                                      "Show GPT Partitions" + mark(step.gpt),
                                                      "Show Contents" + mark(step.contents), "Check Disk...",
                                                      "Close Image"}));
        }
    });
}

// Each partition's details end with its contents lines, each gap's are the
// unallocated details, lines joined with CR LF as in the details box.
TEST_F(ContentsView, PartitionsShowTheirContentsAndGapsTheirDetails)
{
    const std::string efiEnd = "Partition is: GPT / Is Active: No\r\nContents: vfat FAT32 / Label: EFI\r\nUUID: 1234-ABCD";
    const std::string rootEnd = "Partition is: GPT / Is Active: No\r\nContents: ext4 1.0 / Label: root\r\n"
                                "UUID: 11111111-2222-3333-4444-555555555555";
    const struct {
        const char* what;
        std::function<std::unique_ptr<MemoryDisk>()> make;
        bool gpt;
        std::vector<std::string> ends;  // of each segment's details, in disk order
        std::vector<std::string> gaps;  // the whole details of each gap, in disk order
    } kCases[] = {
        {"GPT",
         GptDisk,
         true,
         {efiEnd, "Partition is: GPT / Is Active: No\r\nContents: none found",
          "Unallocated space\r\nLBA_START: 18432 / LBA_END: 40960\r\nNumber of Sectors: 22528\r\nSize: 11 MB", rootEnd},
         {"Unallocated space\r\nLBA_START: 18432 / LBA_END: 40960\r\nNumber of Sectors: 22528\r\nSize: 11 MB"}},
        {"MBR",
         MbrDisk,
         false,
         {"Partition is: Primary / Is Active: No\r\nContents: ext4 1.0 / Label: data",
          "Unallocated space\r\nLBA_START: 10240 / LBA_END: 30720\r\nNumber of Sectors: 20480\r\nSize: 10 MB",
          "Partition is: Primary / Is Active: No\r\nContents: none found",
          "Unallocated space\r\nLBA_START: 38912 / LBA_END: 65536\r\nNumber of Sectors: 26624\r\nSize: 13 MB"},
         {"Unallocated space\r\nLBA_START: 10240 / LBA_END: 30720\r\nNumber of Sectors: 20480\r\nSize: 10 MB",
          "Unallocated space\r\nLBA_START: 38912 / LBA_END: 65536\r\nNumber of Sectors: 26624\r\nSize: 13 MB"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Use(c.make);
        CSlicewatcherDlg::SetGptViewAtStart(c.gpt);
        CSlicewatcherDlg::SetContentsViewAtStart(true);
        RunMainDialog([&](HWND dlg) {
            const std::vector<std::string> shown = HoveredDetails(dlg);
            ASSERT_EQ(shown.size(), c.ends.size());
            std::vector<std::string> gaps;
            for (std::size_t k = 0; k < shown.size(); ++k) {
                EXPECT_TRUE(EndsWith(shown[k], c.ends[k])) << k << ":\n" << shown[k];
                if (shown[k].rfind("Unallocated space\r\n", 0) == 0)
                    gaps.push_back(shown[k]);
            }
            EXPECT_EQ(gaps, c.gaps);
            // The partitions' details start as they do without the view.
            EXPECT_EQ(shown[0].rfind(c.gpt ? "GPT_ENTRY: 1 of 128" : "CHS_START(", 0), 0u) << shown[0];
        });
    }
}

// Left, Right, Home and End walk the gaps among the partitions in disk
// order, showing what hovering shows; a screen reader hears a gap by its
// size and its details as its description.
TEST_F(ContentsView, TheKeysAndTheScreenReaderReachTheGaps)
{
    Use(GptDisk);
    CSlicewatcherDlg::SetGptViewAtStart(true);
    CSlicewatcherDlg::SetContentsViewAtStart(true);
    RunMainDialog([](HWND dlg) {
        const std::vector<std::string> hovered = HoveredDetails(dlg);
        ASSERT_EQ(hovered.size(), 4u);
        HWND bar = Item(dlg, IDC_DRAWBAR)->m_hWnd;
        const struct {
            UINT key;
            std::size_t shown;
        } kKeys[] = {{VK_HOME, 0}, {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 3}, {VK_LEFT, 2}, {VK_END, 3}};
        for (const auto& k : kKeys) {
            ASSERT_TRUE(uitest::Key(bar, k.key));
            uitest::PumpEvents();
            EXPECT_EQ(Details(dlg), hovered[k.shown]) << k.key << " to " << k.shown;
        }

        AccessibleDescription described;
        ASSERT_TRUE(ui::DescribeAccessible(bar, &described));
        ASSERT_EQ(described.items.size(), 4u);
        EXPECT_EQ(described.items[2].name, "Unallocated space, 11 MB");
        for (std::size_t k = 0; k < 4; ++k) {
            std::string details = hovered[k];
            details.erase(std::remove(details.begin(), details.end(), '\r'), details.end());
            EXPECT_EQ(described.items[k].description, details) << k;
            if (k != 2) {
                EXPECT_EQ(described.items[k].name.rfind("Partition " + std::to_string(k < 2 ? k + 1 : 3) + ": ", 0),
                          0u)
                    << described.items[k].name;
            }
        }
    });
}

// In the contents view a partition without a legend colour is light grey,
// the second of two such neighbours its second shade, and the gap white;
// without it, both partitions are white as before and no gap is drawn.
TEST_F(ContentsView, WhiteIsLeftToTheGaps)
{
    Use(GptDisk);
    CSlicewatcherDlg::SetGptViewAtStart(true);
    const struct {
        bool contents;
        std::vector<std::uint32_t> colors;  // of the segments in disk order
    } kCases[] = {
        // EF00, 2700 (its second shade: the colour doubled), the gap, 8300.
        {true, {0xC0C0C0, 0x1818180, 0xFFFFFF, 0x00C814}},
        {false, {0xFFFFFF, 0x1FFFFFE, 0x00C814}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.contents);
        CSlicewatcherDlg::SetContentsViewAtStart(c.contents);
        RunMainDialog([&](HWND dlg) {
            const std::vector<DrawBarItem>& items = DrawBar(dlg).Items();
            ASSERT_EQ(items.size(), c.colors.size());
            HWND bar = Item(dlg, IDC_DRAWBAR)->m_hWnd;
            CRect rect;
            Item(dlg, IDC_DRAWBAR)->GetClientRect(&rect);
            for (std::size_t k = 0; k < items.size(); ++k) {
                EXPECT_EQ(items[k].color, c.colors[k]) << k;
                // Only the low 24 bits reach the screen.
                EXPECT_EQ(PixelAt(bar, MiddleOf(items[k]), rect.Height() / 2), c.colors[k] & 0xFFFFFF) << k;
            }
        });
    }
}

}  // namespace
