// Disks that come and go while the window runs: a machine of image files
// behind a /sys/block of its own, and the disk layer's notices from a pipe
// (udev's own are the hot-plug test's, tests/hotplug).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/disk_events.h"
#include "disk/drive_map.h"
#include "support/temp_path.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kMiB = 1ull << 20;

// Notices of the disk layer, written into a pipe by the test as udev would
// write them into its socket: 'd' for a whole disk, 'p' for a partition.
class FakeDiskEvents : public DiskEventSource {
public:
    explicit FakeDiskEvents(int readEnd) : readEnd_(readEnd) {}
    ~FakeDiskEvents() override { close(readEnd_); }
    int Descriptor() const override { return readEnd_; }
    bool TakeWholeDiskEvents() override
    {
        char notices[64];
        const ssize_t got = read(readEnd_, notices, sizeof notices);
        return got > 0 && std::string(notices, got).find('d') != std::string::npos;
    }

private:
    int readEnd_;
};

// A machine whose disks live in a directory of its own: /sys/block
// entries with a device link, and image files where /dev would hold them.
struct FakeMachine {
    TempDir sys, dev;
    void Attach(const std::string& name, std::uint64_t mib)
    {
        std::filesystem::create_directories(sys.File(name + "/device"));
        EXPECT_TRUE(WriteImageFile(*LinuxDisk(mib * kMiB), dev.File(name)));
    }
    void Detach(const std::string& name)
    {
        std::filesystem::remove_all(sys.File(name));
        std::filesystem::remove(dev.File(name));
    }
};

// A disk that comes or goes is seen at once: the drive shown stays shown
// while it is there, the first drive is shown once it has gone, and the
// image the user opened stays. A notice about a partition changes nothing.
TEST(DisksThatComeAndGo, TheListFollowsTheMachinesDisks)
{
    FakeMachine machine;
    machine.Attach("sdb", 2);
    machine.Attach("sdd", 4);
    ASSERT_EQ(DriveMap::Get().ScanSystemDrives(machine.sys.path, machine.dev.path), 2);
    TempDir dir;
    const std::string image = dir.File("opened.img");
    ASSERT_TRUE(WriteImageFile(*LinuxDisk(9 * kMiB), image));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    SetDiskEventSourceFactory([&] { return std::make_unique<FakeDiskEvents>(pipeEnds[0]); });
    auto notice = [&](char kind) { ASSERT_EQ(write(pipeEnds[1], &kind, 1), 1); };

    DialogRun run = RunMainDialog([&](HWND dlg) {
        ASSERT_TRUE(uitest::DropFiles(dlg, 20, 20, {image}));
        uitest::PumpEvents();
        CComboBox& list = DriveList(dlg);
        list.SetCurSel(1);  // sdd, the second disk
        Item(dlg, IDC_REPRESENT)->SendMessage(BM_CLICK);
        uitest::PumpEvents();  // the drive is read in the background
        ASSERT_EQ(ShownPath(dlg), machine.dev.File("sdd"));
        const std::string sddCaption = Caption(dlg);
        EXPECT_EQ(sddCaption, CaptionOf("Physical Disk 1", 4));

        machine.Attach("sda", 1);  // comes first in the list
        notice('p');
        uitest::PumpEvents();
        EXPECT_EQ(list.GetCount(), 3) << "a partition's notice is no reason to look";
        notice('d');
        uitest::PumpEvents();
        EXPECT_EQ(list.GetCount(), 4);
        EXPECT_EQ(ShownPath(dlg), machine.dev.File("sdd")) << "the drive shown stays shown";
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk 2", 4)) << "under the number the list gives it";

        machine.Detach("sdd");
        notice('d');
        uitest::PumpEvents();
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(ShownPath(dlg), machine.dev.File("sda")) << "gone: the first drive is shown";
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk 0", 1));
        std::vector<std::string> paths;
        for (const DriveEntry& drive : DriveMap::Get().Entries())
            paths.push_back(drive.path);
        EXPECT_EQ(paths, (std::vector<std::string>{machine.dev.File("sda"), machine.dev.File("sdb"), image}));

        // A disk listed before is not opened again when another comes: it
        // may have been asked of udisks2, which asks the user. Its device
        // taken away (the disk still in /sys/block), it keeps its place.
        std::filesystem::remove(machine.dev.File("sdb"));
        machine.Attach("sde", 5);
        notice('d');
        uitest::PumpEvents();
        EXPECT_EQ(list.GetCount(), 4) << "sdb was opened again";
        machine.Detach("sde");
        notice('d');
        uitest::PumpEvents();
        ASSERT_EQ(list.GetCount(), 3);

        // The window system's notice (WM_DEVICECHANGE) makes it look too.
        machine.Attach("sdc", 3);
        CWnd::FromHandle(dlg)->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        EXPECT_EQ(list.GetCount(), 4);
        EXPECT_EQ(ShownPath(dlg), machine.dev.File("sda"));

        // A disk before the one shown goes: the caption follows the list,
        // which now numbers sdc 1.
        for (int pos = 0; pos < list.GetCount(); ++pos)
            if (list.GetItemData(pos) == 2)
                list.SetCurSel(pos);
        Item(dlg, IDC_REPRESENT)->SendMessage(BM_CLICK);
        uitest::PumpEvents();
        ASSERT_EQ(ShownPath(dlg), machine.dev.File("sdc"));
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk 2", 3));
        machine.Detach("sda");
        notice('d');
        uitest::PumpEvents();
        EXPECT_EQ(ShownPath(dlg), machine.dev.File("sdc"));
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk 1", 3));
        std::string entry;
        list.GetLBText(list.GetCurSel(), entry);
        EXPECT_EQ(entry, "Physical Disk 1");
    });
    SetDiskEventSourceFactory({});
    close(pipeEnds[1]);
    EXPECT_TRUE(run.boxes.empty());
}

}  // namespace
