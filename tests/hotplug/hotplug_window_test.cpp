// The window while loop devices are attached and detached, with udevd's
// real notices (hotplug_test.py starts udevd and runs this as root): the
// drive list follows the machine's disks. A loop device's attaching and
// detaching reach udev's monitors as "change" of the whole disk.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/drive_map.h"
#include "support/skip_or_fail.h"
#include "support/temp_path.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kMiB = 1ull << 20;

// The command's first line of output; empty when it failed.
std::string FirstLineOf(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        if (fgets(line, sizeof line, pipe) != nullptr)
            out = line;
        if (pclose(pipe) != 0)
            out.clear();
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

bool Listed(HWND dlg, const std::string& device)
{
    CComboBox& list = DriveList(dlg);
    for (int pos = 0; pos < list.GetCount(); ++pos) {
        const DriveEntry* drive = DriveMap::Get().Find(static_cast<int>(list.GetItemData(pos)));
        if (drive != nullptr && drive->path == device)
            return true;
    }
    return false;
}

// Lets the window's loop run until the list holds the device (or no
// longer does), at most ten seconds: udevd handles the device first.
bool WaitUntilListed(HWND dlg, const std::string& device, bool listed)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Listed(dlg, device) != listed) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        uitest::PumpEvents();
    }
    return true;
}

TEST(HotPlug, LoopDevicesAttachedAndDetachedWhileTheWindowRuns)
{
    if (std::getenv("SLICEWATCHER_UDEVD") == nullptr)
        SKIP_OR_FAIL_IN_CI() << "needs udevd running: run through hotplug_test.py";
    TempDir dir;
    const std::string image = dir.File("plugged.img");
    ASSERT_TRUE(WriteImageFile(*DiskWith(7 * kMiB, {{.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096}}),
                               image));
    const std::string opened = dir.File("opened.img");
    ASSERT_TRUE(WriteImageFile(*DiskWith(3 * kMiB, {}), opened));
    DriveMap::Get().ScanSystemDrives();

    std::string device;
    DialogRun run = RunMainDialog([&](HWND dlg) {
        // The image the user opened stays whatever disks come and go.
        ASSERT_TRUE(uitest::DropFiles(dlg, 20, 20, {opened}));
        uitest::PumpEvents();
        device = FirstLineOf("losetup --read-only --find --show " + image);
        ASSERT_FALSE(device.empty()) << "losetup could not attach " << image;
        ASSERT_TRUE(WaitUntilListed(dlg, device, true)) << device << " did not appear";
        EXPECT_TRUE(Listed(dlg, opened));

        // Shown, then gone: the first drive is shown instead.
        CComboBox& list = DriveList(dlg);
        for (int pos = 0; pos < list.GetCount(); ++pos) {
            if (DriveMap::Get().Find(static_cast<int>(list.GetItemData(pos)))->path == device)
                list.SetCurSel(pos);
        }
        Item(dlg, IDC_REPRESENT)->SendMessage(BM_CLICK);
        uitest::PumpEvents();  // the drive is read in the background
        EXPECT_NE(Caption(dlg).find("[7 MB/0 GB]"), std::string::npos) << Caption(dlg);

        ASSERT_EQ(std::system(("losetup --detach " + device).c_str()), 0);
        EXPECT_TRUE(WaitUntilListed(dlg, device, false)) << device << " did not go";
        device.clear();
        EXPECT_TRUE(Listed(dlg, opened));
        EXPECT_EQ(list.GetCurSel(), 0) << "the first drive is shown";
        EXPECT_EQ(Caption(dlg).find("[7 MB/0 GB]"), std::string::npos) << Caption(dlg);
    });
    // Detached again if an assertion above left the device attached.
    if (!device.empty()) {
        EXPECT_EQ(std::system(("losetup --detach " + device).c_str()), 0) << device;
    }
    // A disk of the machine that does not read (an empty loop device of
    // another test, say) may have had its say; nothing else.
    for (const MessageBoxRequest& box : run.boxes)
        EXPECT_EQ(box.caption, "Error");
}

}  // namespace
