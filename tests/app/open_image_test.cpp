// Images the user opens or drops on the window, offscreen on drives built
// in memory and image files; and drives named by the user, which stay
// whatever disks come and go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/drive_map.h"
#include "support/temp_path.h"
#include "ui/test_input.h"
#include "ui/window_tools.h"

namespace {

using namespace apptest;

constexpr std::uint64_t kMiB = 1ull << 20;

// An image file of `mib` MiB in dir, so that the caption tells the drives apart.
std::string Image(const TempDir& dir, const std::string& name, std::uint64_t mib)
{
    const std::string path = dir.File(name);
    EXPECT_TRUE(WriteImageFile(*LinuxDisk(mib * kMiB), path));
    return path;
}

// The Open Image item opens the file dialog; the file chosen becomes the
// next drive and is shown at once. Cancelling changes nothing.
TEST(OpenImage, TheChosenFileBecomesTheNextDriveShownAtOnce)
{
    TempDir dir;
    // The file dialog answers with the platform's own separators.
    const std::string image = std::filesystem::path(Image(dir, "chosen.img", 5)).make_preferred().string();
    ASSERT_TRUE(UseDrives({LinuxDisk(3 * kMiB)}));
    DialogRun run = RunMainDialog([&](HWND dlg) {
        ASSERT_EQ(Caption(dlg), CaptionOf("Physical Disk 0", 3));
        bool answered = false;
        uitest::WhenFileDialogOpens([&] { answered = uitest::AnswerFileDialog(""); });
        ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, IDM_OPENIMAGE));
        uitest::PumpEvents();
        EXPECT_TRUE(answered) << "no file dialog";
        EXPECT_EQ(DriveList(dlg).GetCount(), 1) << "cancelled";

        answered = false;
        uitest::WhenFileDialogOpens([&] { answered = uitest::AnswerFileDialog(image); });
        ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, IDM_OPENIMAGE));
        uitest::PumpEvents();
        EXPECT_TRUE(answered) << "no file dialog";
        EXPECT_EQ(DriveList(dlg).GetCount(), 2);
        EXPECT_EQ(ShownPath(dlg), image);
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk 1", 5));
    });
    EXPECT_TRUE(run.boxes.empty());
}

// Each file dropped becomes a drive, the last one is shown; a file that does
// not open is named in an "Error" box and left out; past 32 drives one
// "Error" box names the rest, which are left out.
TEST(OpenImage, DroppedFilesBecomeDrivesUpToThirtyTwo)
{
    TempDir dir;
    const std::string first = Image(dir, "first.img", 4);
    const std::string second = Image(dir, "second.img", 6);
    const std::string missing = dir.File("missing.img");
    ASSERT_TRUE(UseDrives({LinuxDisk(3 * kMiB)}));
    DialogRun run = RunMainDialog([&](HWND dlg) {
        ASSERT_TRUE(uitest::DropFiles(dlg, 20, 20, {first, missing, second}));
        uitest::PumpEvents();
        EXPECT_EQ(DriveList(dlg).GetCount(), 3);
        EXPECT_EQ(ShownPath(dlg), second);
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk 2", 6));
        ASSERT_EQ(BoxesSoFar().size(), 1u);
        EXPECT_EQ(BoxesSoFar()[0].caption, "Error");
        EXPECT_EQ(BoxesSoFar()[0].text.rfind(missing + ": ", 0), 0u) << BoxesSoFar()[0].text;
        EXPECT_EQ(DriveMap::Get().Count(), 3) << "the file that did not open takes no place";

        // Dropped again, on the details box this time, a file keeps its
        // one drive and is shown.
        ASSERT_TRUE(uitest::DropFiles(Item(dlg, IDC_PARTINFO)->m_hWnd, 5, 5, {first}));
        uitest::PumpEvents();
        EXPECT_EQ(DriveList(dlg).GetCount(), 3);
        EXPECT_EQ(ShownPath(dlg), first);
    });
    EXPECT_EQ(run.boxes.size(), 1u);

    std::vector<DiskPtr> disks;
    for (int n = 0; n < kMaxDrives - 1; ++n)
        disks.push_back(LinuxDisk(3 * kMiB));
    ASSERT_TRUE(UseDrives(disks));
    const std::string third = Image(dir, "third.img", 7);
    run = RunMainDialog([&](HWND dlg) {
        ASSERT_TRUE(uitest::DropFiles(dlg, 20, 20, {first, second, third}));
        uitest::PumpEvents();
        EXPECT_EQ(DriveList(dlg).GetCount(), kMaxDrives);
        EXPECT_EQ(ShownPath(dlg), first);
    });
    // One box for all that were left out.
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Error");
    EXPECT_EQ(run.boxes[0].text, "2 files not opened, at most 32 drives are shown:\n" + second + "\n" + third);
}

// A file that opens but is no disk becomes a drive, and its box names it
// and says what it lacks; Close Image takes it out of the list again and
// shows the first drive. The machine's own drives are not closed.
TEST(OpenImage, AFileThatIsNoDiskIsNamedWithWhyAndClosedAgain)
{
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty.img", "", "shorter than one sector"},
        {"six.img", "abcdef", "shorter than one sector"},
        {"blank.img", std::string(4096, '\0'), "no partition table"},
    };
    ASSERT_TRUE(UseDrives({LinuxDisk(3 * kMiB)}));
    DialogRun run = RunMainDialog([&](HWND dlg) {
        const std::string firstCaption = Caption(dlg);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = dir.File(c.name);
            std::ofstream(path, std::ios::binary) << c.bytes;
            const std::size_t boxes = BoxesSoFar().size();
            ASSERT_TRUE(uitest::DropFiles(dlg, 20, 20, {path}));
            uitest::PumpEvents();
            EXPECT_EQ(DriveList(dlg).GetCount(), 2);
            EXPECT_EQ(ShownPath(dlg), path);
            ASSERT_EQ(BoxesSoFar().size(), boxes + 1);
            EXPECT_EQ(BoxesSoFar().back().caption, "Error");
            EXPECT_EQ(BoxesSoFar().back().text,
                      std::string("Could not read partition table of this physical disk!\n") + path + ": " + c.reason);

            ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, IDM_CLOSEIMAGE));
            uitest::PumpEvents();
            EXPECT_EQ(DriveList(dlg).GetCount(), 1);
            EXPECT_EQ(DriveMap::Get().Count(), 1);
            EXPECT_EQ(ShownPath(dlg), DriveMap::Get().Find(0)->path);
            EXPECT_EQ(Caption(dlg), firstCaption);
            EXPECT_EQ(BoxesSoFar().size(), boxes + 1) << "the first drive reads";
        }
        ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, IDM_CLOSEIMAGE));
        uitest::PumpEvents();
        EXPECT_EQ(DriveList(dlg).GetCount(), 1) << "a drive the user did not open was closed";
        ASSERT_FALSE(BoxesSoFar().empty());
        EXPECT_EQ(BoxesSoFar().back().text, "Physical Disk 0 was not opened as an image: it stays in the list");
    });
    EXPECT_EQ(run.boxes.size(), std::size(cases) + 1);

    // The last image closed leaves an empty window.
    const std::string image = Image(dir, "only.img", 4);
    ASSERT_TRUE(DriveMap::Get().SetPaths({image}));
    run = RunMainDialog([&](HWND dlg) {
        ASSERT_EQ(ShownPath(dlg), image);
        ASSERT_TRUE(uitest::ChooseSystemMenuItem(dlg, IDM_CLOSEIMAGE));
        uitest::PumpEvents();
        EXPECT_EQ(DriveList(dlg).GetCount(), 0);
        EXPECT_EQ(Caption(dlg), "Slicewatcher");
        EXPECT_TRUE(DrawBar(dlg).Items().empty());
    });
    EXPECT_TRUE(run.boxes.empty());
}

// A drive of the map that did not open, dropped as a file, says why and
// keeps its entry: it was not the drop's to add, so not its to take away.
TEST(OpenImage, ADroppedDriveOfTheMapThatDoesNotOpenKeepsItsEntry)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(3 * kMiB)}));
    TempDir dir;
    const std::string gone = dir.File("gone.img");
    std::vector<DriveEntry> entries = {*DriveMap::Get().Find(0), {gone, gone}};
    DriveMap::Get().SetEntries(entries);
    DialogRun run = RunMainDialog([&](HWND dlg) {
        ASSERT_TRUE(uitest::DropFiles(dlg, 20, 20, {gone}));
        uitest::PumpEvents();
        EXPECT_EQ(DriveList(dlg).GetCount(), 1);
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk 0", 3)) << "the drive shown stays";
    });
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text.rfind(gone + ": ", 0), 0u) << run.boxes[0].text;
    ASSERT_EQ(DriveMap::Get().Count(), 2);
    EXPECT_EQ(DriveMap::Get().Find(1)->path, gone);
}

// Drives named on the command line are what the user asked for: notices
// change nothing then.
TEST(DisksThatComeAndGo, DrivesNamedByTheUserStay)
{
    ASSERT_TRUE(UseDrives({LinuxDisk(3 * kMiB), LinuxDisk(5 * kMiB)}));
    DialogRun run = RunMainDialog([&](HWND dlg) {
        CWnd::FromHandle(dlg)->SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        EXPECT_EQ(DriveList(dlg).GetCount(), 2);
        EXPECT_EQ(Caption(dlg), CaptionOf("Physical Disk 0", 3));
    });
    EXPECT_TRUE(run.boxes.empty());
}

}  // namespace
