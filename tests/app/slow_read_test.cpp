// A drive that is slow to read: the window says so over an empty bar,
// another drive can be chosen and shown meanwhile, and what the slow read
// finds later is dropped, as it is no longer the drive chosen.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/resources.h"
#include "app/window_drive_read.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "ui/background_work.h"
#include "ui/native.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kGiB = 1ull << 30;

// Holds back the reads of drive 0 while it is shut, and counts the times
// drive 0 was opened.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool shut = false;
    std::atomic<int> opensOfDrive0{0};
    void Pass()
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [this] { return !shut; });
    }
    void Set(bool to)
    {
        std::lock_guard<std::mutex> held(lock);
        shut = to;
        changed.notify_all();
    }
};

// The platform's backend, whose reads of drive 0 wait at the gate.
class GatedDisk : public DiskSectorRW {
public:
    explicit GatedDisk(Gate* gate) : gate(gate), inner(MakePlatformBackend()) {}
    bool OpenDrive(const DriveMap& drives, int driveNumber) override
    {
        number = driveNumber;
        if (driveNumber == 0)
            ++gate->opensOfDrive0;
        return inner->OpenDrive(drives, driveNumber);
    }
    bool OpenVolume(const char* drive) override { return inner->OpenVolume(drive); }
    void Close() override { inner->Close(); }
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override
    {
        if (number == 0)
            gate->Pass();
        return inner->ReadSector(sector, buffer, bytes);
    }
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }
    int LastReadError() const override { return inner->LastReadError(); }
    bool GetGeometry(DISK_GEOMETRY* out) override { return inner->GetGeometry(out); }
    bool GetLength(std::uint64_t* bytes) override { return inner->GetLength(bytes); }
    std::uint32_t GetSectorSize() const override { return inner->GetSectorSize(); }
    std::uint32_t GetPhysicalSectorSize() const override { return inner->GetPhysicalSectorSize(); }

private:
    Gate* gate;
    std::unique_ptr<DiskSectorRW> inner;
    int number = -1;
};

// Delivers events, without waiting for the read that is held back, until
// the condition holds; false if it never does (a broken window).
bool DeliverUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i) {
        native::ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

TEST(SlowRead, AnotherDriveIsShownWhileOneIsReadAndTheLateResultIsDropped)
{
    // Drive 0: one partition of a 1 GiB disk; drive 1: two of a 2 GiB one.
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB), DiskWith(2 * kGiB, {{.type = 0x07, .relativeSectors = 2048,
                                                                    .sectorCount = 2048},
                                                                   {.type = 0x83, .relativeSectors = 4096,
                                                                    .sectorCount = 2048}})}));
    const std::string kSecond = "Slicewatch 1.0.0: \"Physical Disk 1\" [2048 MB/2 GB]";
    Gate gate;
    SetBackendFactoryForTesting([&gate] { return std::make_unique<GatedDisk>(&gate); });
    DialogRun run = RunMainDialog([&](HWND dlg) {
        // Drive 0 shown as read at the start; read again, it hangs.
        ASSERT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 0\" [1024 MB/1 GB]");
        ASSERT_EQ(DrawBar(dlg).Items().size(), 1u);
        gate.Set(true);
        Item(dlg, IDC_REPRESENT)->SendMessage(BM_CLICK);
        native::ProcessPendingEvents();
        EXPECT_EQ(Details(dlg), "Reading Physical Disk 0...");
        EXPECT_EQ(DrawBar(dlg).Items().size(), 0u);
        EXPECT_EQ(ui::BackgroundWorkUnderWay(), 1);
        // What the empty bar reports under the pointer does not change what
        // the box says.
        CWnd::FromHandle(dlg)->SendMessage(WM_USER_HOVER, static_cast<WPARAM>(-1), 0);
        EXPECT_EQ(Details(dlg), "Reading Physical Disk 0...");

        // Drive 1 chosen meanwhile: shown, and the box has its text back.
        CComboBox& list = DriveList(dlg);
        list.SetCurSel(1);
        CWnd::FromHandle(dlg)->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DRIVES, CBN_SELCHANGE),
                                           reinterpret_cast<LPARAM>(list.m_hWnd));
        ASSERT_TRUE(DeliverUntil([&] { return DrawBar(dlg).Items().size() == 2u; }));
        EXPECT_EQ(Caption(dlg), kSecond);
        EXPECT_EQ(Details(dlg), "");

        // Drive 0's read ends at last: drive 1 stays shown.
        gate.Set(false);
        ui::WaitForBackgroundWork();
        EXPECT_EQ(Caption(dlg), kSecond);
        EXPECT_EQ(DrawBar(dlg).Items().size(), 2u);
        EXPECT_EQ(Details(dlg), "");
    });
    gate.Set(false);
    ui::WaitForBackgroundWork();
    SetBackendFactoryForTesting(nullptr);
    EXPECT_TRUE(run.boxes.empty());
}

void ChooseDrive(HWND dlg, int position)
{
    CComboBox& list = DriveList(dlg);
    list.SetCurSel(position);
    CWnd::FromHandle(dlg)->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DRIVES, CBN_SELCHANGE),
                                       reinterpret_cast<LPARAM>(list.m_hWnd));
}

// A drive whose read hangs is read once, however often it is chosen or
// represented meanwhile: every later request joins the read under way, so
// no thread (nor reader child) piles up behind it. Once it answers, the
// drive chosen last is shown.
TEST(SlowRead, AHangingDriveIsReadOnceHoweverOftenItIsChosen)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB), DiskWith(2 * kGiB, {{.type = 0x07, .relativeSectors = 2048,
                                                                    .sectorCount = 2048}})}));
    Gate gate;
    SetBackendFactoryForTesting([&gate] { return std::make_unique<GatedDisk>(&gate); });
    DialogRun run = RunMainDialog([&](HWND dlg) {
        ASSERT_EQ(DrawBar(dlg).Items().size(), 1u);
        gate.Set(true);
        const int opensBefore = gate.opensOfDrive0;
        for (int i = 0; i < 10; ++i) {
            Item(dlg, IDC_REPRESENT)->SendMessage(BM_CLICK);
            native::ProcessPendingEvents();
        }
        // The open is the worker's: it comes soon after the first click.
        ASSERT_TRUE(DeliverUntil([&] { return gate.opensOfDrive0 - opensBefore >= 1; }));
        EXPECT_EQ(ui::BackgroundWorkUnderWay(), 1);
        // Down and Up: drive 1 is read and shown each time, drive 0 joins.
        for (int i = 0; i < 5; ++i) {
            ChooseDrive(dlg, 1);
            ASSERT_TRUE(DeliverUntil([&] { return ui::BackgroundWorkUnderWay() == 1; }));
            EXPECT_EQ(DrawBar(dlg).Items().size(), 1u);
            ChooseDrive(dlg, 0);
            native::ProcessPendingEvents();
            EXPECT_EQ(Details(dlg), "Reading Physical Disk 0...");
            EXPECT_EQ(ui::BackgroundWorkUnderWay(), 1);
        }
        EXPECT_EQ(gate.opensOfDrive0 - opensBefore, 1);
        gate.Set(false);
        ui::WaitForBackgroundWork();
        EXPECT_EQ(Caption(dlg), "Slicewatch 1.0.0: \"Physical Disk 0\" [1024 MB/1 GB]");
        EXPECT_EQ(Details(dlg), "");
        EXPECT_EQ(DrawBar(dlg).Items().size(), 1u);
        EXPECT_EQ(gate.opensOfDrive0 - opensBefore, 1);
    });
    gate.Set(false);
    ui::WaitForBackgroundWork();
    SetBackendFactoryForTesting(nullptr);
    EXPECT_TRUE(run.boxes.empty());
}

// A read joined with other options than it was started with (the GPT view
// turned on meanwhile) is not shown as it is: the drive is read again once
// it has answered, and shown in the view asked for last.
TEST(SlowRead, ARequestWithOtherOptionsIsReadAfterTheReadUnderWay)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    Gate gate;
    SetBackendFactoryForTesting([&gate] { return std::make_unique<GatedDisk>(&gate); });
    DialogRun run = RunMainDialog([&](HWND dlg) {
        gate.Set(true);
        const int opensBefore = gate.opensOfDrive0;
        Item(dlg, IDC_REPRESENT)->SendMessage(BM_CLICK);
        CWnd::FromHandle(dlg)->SendMessage(WM_SYSCOMMAND, IDM_CONTENTSVIEW, 0);
        native::ProcessPendingEvents();
        EXPECT_EQ(ui::BackgroundWorkUnderWay(), 1);
        ASSERT_TRUE(DeliverUntil([&] { return gate.opensOfDrive0 - opensBefore >= 1; }));
        EXPECT_EQ(gate.opensOfDrive0 - opensBefore, 1);
        gate.Set(false);
        ui::WaitForBackgroundWork();
        EXPECT_EQ(gate.opensOfDrive0 - opensBefore, 2);
        // The contents view: the partition and the unallocated space after it.
        EXPECT_GT(DrawBar(dlg).Items().size(), 1u);
    });
    gate.Set(false);
    ui::WaitForBackgroundWork();
    SetBackendFactoryForTesting(nullptr);
    EXPECT_TRUE(run.boxes.empty());
}

// A read nobody wants any more builds no rows: another drive was chosen
// while its tables were read. One that is wanted builds them.
TEST(SlowRead, ASupersededReadBuildsNoRows)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    for (const bool dropped : {false, true}) {
        WindowDriveRequest request;
        request.drive = 0;
        request.drives = DriveMap::Get();
        for (std::size_t k = 0; k < kWindowDriveOpens; ++k)
            request.backends.push_back(MakeDefaultBackend());
        request.dropped = std::make_shared<std::atomic<bool>>(dropped);
        const WindowDriveRead read = ReadDriveForWindow(std::move(request));
        EXPECT_EQ(read.dropped, dropped);
        EXPECT_EQ(read.view.rows.size(), dropped ? 0u : 1u);
        EXPECT_EQ(read.view.caption.empty(), dropped);
    }
}

// Check Disk reads the drive in the background as well: the window goes on
// while it is read, and the box comes with the result.
TEST(SlowRead, CheckDiskShowsItsBoxOnceTheDriveIsRead)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(kGiB)}));
    Gate gate;
    SetBackendFactoryForTesting([&gate] { return std::make_unique<GatedDisk>(&gate); });
    std::size_t boxesWhileRead = 0;
    DialogRun run = RunMainDialog([&](HWND dlg) {
        gate.Set(true);
        CWnd::FromHandle(dlg)->SendMessage(WM_SYSCOMMAND, IDM_CHECKDISK, 0);
        native::ProcessPendingEvents();
        boxesWhileRead = BoxesSoFar().size();
        EXPECT_EQ(ui::BackgroundWorkUnderWay(), 1);
        gate.Set(false);
        ui::WaitForBackgroundWork();
    });
    gate.Set(false);
    ui::WaitForBackgroundWork();
    SetBackendFactoryForTesting(nullptr);
    EXPECT_EQ(boxesWhileRead, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Checks of Physical Disk 0");
}

}  // namespace
