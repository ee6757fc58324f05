// The window on image files whose reads fail for real: the read fault
// module is linked into this program, so that the window's own reads fail
// at the chosen bytes. The window says once what could not be read, in an
// "Error" box, and draws what was read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/slicewatcher_dlg.h"
#include "app_test_support.h"
#include "disk/drive_map.h"
#include "fault_images.h"
#include "support/image_file.h"
#include "support/temp_path.h"

namespace {

using namespace apptest;

// The module's rules for one file, for as long as the object lives.
class Faults {
public:
    Faults(const std::string& file, const std::string& rules)
    {
        setenv("SLICEWATCHER_FAULT_FILE", file.c_str(), 1);
        setenv("SLICEWATCHER_FAULTS", rules.c_str(), 1);
    }
    ~Faults()
    {
        unsetenv("SLICEWATCHER_FAULT_FILE");
        unsetenv("SLICEWATCHER_FAULTS");
    }
};

class WindowFaults : public testing::Test {
protected:
    void TearDown() override { CSlicewatcherDlg::SetGptViewAtStart(false); }
    TempDir dir;
};

TEST_F(WindowFaults, AnUnreadableEbrIsToldOnceAndWhatWasReadIsDrawn)
{
    const std::string image = dir.File("seven.img");
    MemoryDisk disk;
    WriteSevenPartitions(disk);
    ASSERT_TRUE(WriteImageFile(disk, image));
    ASSERT_TRUE(DriveMap::Get().SetPaths({image}));
    Faults faults(image, "eio@" + std::to_string(EbrSector(2) * 512) + "+512");
    std::size_t segments = 0;
    DialogRun run = RunMainDialog([&](HWND dlg) { segments = DrawBar(dlg).Items().size(); });
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "the extended boot record at LBA 16384 could not be read (Input/output error); the "
                                 "partitions after it are missing");
    EXPECT_EQ(run.boxes[0].caption, "Error");
    EXPECT_EQ(segments, 3u) << "the primary partition and the two logical ones before the EBR";
}

// In the GPT view: a primary array that cannot be read leaves the backup,
// which the caption names, and no box; a backup array that cannot be read
// is told in a box; with both arrays unreadable the box gives the read
// errors as the reason for the MBR view.
TEST_F(WindowFaults, GptArraysThatCannotBeRead)
{
    const std::string image = dir.File("gpt.img");
    MemoryDisk disk;
    WriteGptDisk(disk);
    ASSERT_TRUE(WriteImageFile(disk, image));
    ASSERT_TRUE(DriveMap::Get().SetPaths({image}));
    CSlicewatcherDlg::SetGptViewAtStart(true);
    const std::string primary = "eio@" + std::to_string(kPrimaryArrayByte) + "+" + std::to_string(kArrayBytes);
    const std::string backup = "eio@" + std::to_string(kBackupArrayByte) + "+" + std::to_string(kArrayBytes);
    {
        Faults faults(image, primary);
        std::string caption;
        std::size_t segments = 0;
        DialogRun run = RunMainDialog([&](HWND dlg) {
            caption = Caption(dlg);
            segments = DrawBar(dlg).Items().size();
        });
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_EQ(caption, "Slicewatch 1.0.0: \"Physical Disk 0\" [2 MB/0 GB] - GPT (backup header)");
        EXPECT_EQ(segments, 2u);
    }
    {
        Faults faults(image, backup);
        std::size_t segments = 0;
        DialogRun run = RunMainDialog([&](HWND dlg) { segments = DrawBar(dlg).Items().size(); });
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text, "backup header: entry array cannot be read (Input/output error)");
        EXPECT_EQ(segments, 2u);
    }
    {
        Faults faults(image, primary + "," + backup);
        DialogRun run = RunMainDialog([](HWND) {});
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text,
                  "No valid GUID partition table on this disk (primary header: entry array cannot be read "
                  "(Input/output error); backup header: entry array cannot be read (Input/output error)); showing "
                  "its MBR.");
    }
}

}  // namespace
