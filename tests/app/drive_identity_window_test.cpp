// Which disk each entry of the drive list is: its tooltip and accessible
// description carry the drive's line, and the contents view's details box
// names the drive shown (its path and line) until a segment is pointed at.
// Two image files of one size and one modification time differ only by
// their paths, as two disks of one size differ only by their serials.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/drive_map.h"
#include "support/temp_path.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kImageBytes = 4u << 20;

// An image of 4 MiB last modified at 2026-01-02 03:04:05 UTC, named with
// the platform's own separators, as its identity names it.
std::string Image(const TempDir& dir, const std::string& name)
{
    const std::string path = std::filesystem::path(dir.File(name)).make_preferred().string();
    EXPECT_TRUE(WriteImageFile(*LinuxDisk(kImageBytes), path));
    std::error_code ec;
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1767323045))), ec);
    EXPECT_FALSE(ec) << ec.message();
    return path;
}

std::string LineOf(const std::string& path)
{
    return "Drive: image file " + path + ", modified 2026-01-02 03:04:05 UTC, 4.0 MiB";
}

void UseImages(const std::vector<std::string>& paths)
{
    std::vector<DriveEntry> entries;
    for (const std::string& path : paths)
        entries.push_back(DriveEntry{.path = path, .openPath = path});
    DriveMap::Get().SetEntries(entries);
}

class DriveIdentityWindow : public ::testing::Test {
protected:
    void TearDown() override { CSlicewatcherDlg::SetContentsViewAtStart(false); }
    TempDir dir;
};

// Each entry keeps its text and gets its own line as its tip; the box
// describes itself by the selected entry's line, and follows the selection.
TEST_F(DriveIdentityWindow, EachEntryHasItsDrivesLineAsTipAndDescription)
{
    const std::string first = Image(dir, "first.img");
    const std::string second = Image(dir, "second.img");
    UseImages({first, second});
    DialogRun run = RunMainDialog([&](HWND dlg) {
        CComboBox& list = DriveList(dlg);
        ASSERT_EQ(list.GetCount(), 2);
        std::string text;
        list.GetLBText(0, text);
        EXPECT_EQ(text, "Physical Disk 0");
        list.GetLBText(1, text);
        EXPECT_EQ(text, "Physical Disk 1");
        EXPECT_EQ(list.GetItemTip(0), LineOf(first));
        EXPECT_EQ(list.GetItemTip(1), LineOf(second));
        EXPECT_EQ(list.GetItemTip(2), "");

        uitest::AccessibleNode node;
        ASSERT_TRUE(uitest::PlatformAccessible(list, &node));
        EXPECT_EQ(node.description, LineOf(first));
        ASSERT_TRUE(uitest::Key(list, VK_DOWN));
        uitest::PumpEvents();
        EXPECT_EQ(ShownPath(dlg), second);
        ASSERT_TRUE(uitest::PlatformAccessible(list, &node));
        EXPECT_EQ(node.description, LineOf(second));
    });
    EXPECT_TRUE(run.boxes.empty());
}

// Tips move with their entries when the sorted list puts a new one first,
// and go with the entries when the list is emptied.
TEST(ComboItemTips, FollowTheirEntriesAndGoWithThem)
{
    UseImages({});
    DialogRun run = RunMainDialog([&](HWND dlg) {
        CComboBox& list = DriveList(dlg);
        list.ResetContent();
        list.AddString("b");
        EXPECT_EQ(list.SetItemTip(0, "tip of b"), 0);
        EXPECT_EQ(list.SetItemTip(1, "out of range"), CB_ERR);
        EXPECT_EQ(list.AddString("a"), 0);
        EXPECT_EQ(list.GetItemTip(0), "");
        EXPECT_EQ(list.GetItemTip(1), "tip of b");
        list.ResetContent();
        list.AddString("c");
        EXPECT_EQ(list.GetItemTip(0), "");
    });
}

// The contents view's details box names the drive shown; the default
// view's stays empty until a segment is pointed at, as it always was.
TEST_F(DriveIdentityWindow, TheContentsViewsDetailsNameTheDriveShown)
{
    const std::string image = Image(dir, "disk.img");
    UseImages({image});
    for (const bool contents : {false, true}) {
        CSlicewatcherDlg::SetContentsViewAtStart(contents);
        DialogRun run = RunMainDialog([&](HWND dlg) {
            ASSERT_EQ(ShownPath(dlg), image);
            EXPECT_EQ(Details(dlg), contents ? image + "\r\n" + LineOf(image) : "");
            // A segment pointed at shows its own details instead.
            HoverBar(dlg, 200);
            EXPECT_EQ(Details(dlg).rfind("CHS_START", 0), 0u) << Details(dlg);
        });
        EXPECT_TRUE(run.boxes.empty()) << contents;
    }
}

}  // namespace
