// Proof that the programs never write to a disk: each runs under strace on an
// image file and on a loop device over it, no open of either asks for
// writing, and the image's bytes and modification time stay as they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "open_trace.h"
#include "partition/image/table_image.h"
#include "support/image_file.h"
#include "support/skip_or_fail.h"
#include "support/temp_path.h"

namespace {

// A 16 MiB image: a primary partition and an extended one with three
// logical partitions.
bool MakeImage(const std::string& path)
{
    MemoryDisk disk(16 << 20);
    WriteEntry(disk.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096,
                               .active = true, .absoluteStart = 2048});
    static constexpr std::uint8_t kTypes[] = {0x07, 0x0B, 0x82};
    static constexpr std::uint32_t kSizes[] = {2048, 2048, 2048};
    WriteLogicalChain(disk, 1, kTypeExtendedLba, 6144, 32768 - 6144, kTypes, kSizes, 3);
    return WriteImageFile(disk, path);
}

// One way of running a program on a disk.
struct Run {
    const char* name;
    std::vector<std::string> (*args)(const std::string& disk, const std::string& scratch);
};

const Run kRuns[] = {
    {"list_text", [](const std::string& disk, const std::string&) {
         return std::vector<std::string>{SLICEWATCHER_LIST_BIN, disk};
     }},
    {"list_json_containers", [](const std::string& disk, const std::string&) {
         return std::vector<std::string>{SLICEWATCHER_LIST_BIN, "--json", "--containers", disk};
     }},
#ifdef SLICEWATCHER_WINDOW_BIN
    {"window_screenshot", [](const std::string& disk, const std::string& scratch) {
         return std::vector<std::string>{SLICEWATCHER_WINDOW_BIN, "--screenshot", scratch + "/window.png", disk};
     }},
#endif
};

void PrintTo(const Run& run, std::ostream* os)
{
    *os << run.name;
}

std::string Describe(const std::vector<OpenCall>& calls)
{
    std::string out;
    for (const OpenCall& c : calls)
        out += c.syscall + "(\"" + c.path + "\"," + c.flags + "\n";
    return out;
}

// Runs argv offscreen under strace. False, with the reason, where strace
// cannot trace here.
bool TraceRun(std::vector<std::string> argv, std::vector<OpenCall>* opens, ChildResult* result,
              std::string* why)
{
    ChildOptions child;
    child.argv = std::move(argv);
    child.env = {"QT_QPA_PLATFORM=offscreen"};
    child.timeoutSeconds = 60;
    return TraceOpens(child, opens, result, why);
}

// Runs the program on `disk` under strace and checks every open of it.
void ExpectReadOnlyRun(const Run& run, const std::string& disk, const std::string& scratch)
{
    std::vector<OpenCall> opens;
    ChildResult result;
    std::string why;
    if (!TraceRun(run.args(disk, scratch), &opens, &result, &why))
        SKIP_OR_FAIL_IN_CI() << why;
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    std::vector<OpenCall> ofDisk = OpensOf(opens, disk);
    ASSERT_FALSE(ofDisk.empty()) << run.name << " never opened " << disk;
    for (const OpenCall& call : ofDisk)
        EXPECT_FALSE(call.writes) << call.syscall << " of " << disk << " with " << call.flags;
    EXPECT_TRUE(WritingReopens(opens).empty()) << Describe(WritingReopens(opens));
}

class ReadOnly : public testing::TestWithParam<Run> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path.empty());
        image = dir.File("disk.img");
        ASSERT_TRUE(MakeImage(image));
        ASSERT_TRUE(ReadFileState(image, &before));
    }

    TempDir dir;
    std::string image;
    FileState before;
};

TEST_P(ReadOnly, OnAnImageFile)
{
    ExpectReadOnlyRun(GetParam(), image, dir.path);
    FileState after;
    ASSERT_TRUE(ReadFileState(image, &after));
    EXPECT_TRUE(after == before) << "the image changed";
}

// A loop device attached for reading and writing, so that a write would
// succeed if anything tried one.
class LoopDevice {
public:
    explicit LoopDevice(const std::string& image)
    {
        ChildOptions attach;
        // Attaching one needs root, whatever losetup would say about it.
        if (geteuid() != 0) {
            why = "needs root to attach a loop device";
            return;
        }
        attach.argv = {"losetup", "--find", "--show", image};
        ChildResult r;
        if (!RunChild(attach, &r) || r.exitStatus == 127) {
            why = "losetup could not be started (is the Debian package mount installed?)";
            return;
        }
        if (r.exitStatus != 0 || r.out.empty()) {
            why = "losetup cannot attach a loop device here: " +
                  (r.err.empty() ? "exit status " + std::to_string(r.exitStatus) : r.err);
            return;
        }
        device = r.out.substr(0, r.out.find('\n'));
    }
    ~LoopDevice()
    {
        if (device.empty())
            return;
        ChildOptions detach;
        detach.argv = {"losetup", "--detach", device};
        ChildResult r;
        RunChild(detach, &r);
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    std::string device;  // empty when attaching failed
    std::string why;
};

TEST_P(ReadOnly, OnALoopDevice)
{
    FileState deviceBefore, deviceAfter, after;
    {
        LoopDevice loop(image);
        if (loop.device.empty())
            SKIP_OR_FAIL_IN_CI() << loop.why;
        ASSERT_TRUE(ReadFileState(loop.device, &deviceBefore));
        ExpectReadOnlyRun(GetParam(), loop.device, dir.path);
        ASSERT_TRUE(ReadFileState(loop.device, &deviceAfter));
        EXPECT_EQ(deviceAfter.bytes, deviceBefore.bytes) << "the device's content changed";
    }
    ASSERT_TRUE(ReadFileState(image, &after));
    EXPECT_TRUE(after == before) << "the image behind the loop device changed";
}

INSTANTIATE_TEST_SUITE_P(Programs, ReadOnly, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

// The trace must see a write when there is one, or the tests above prove
// nothing.
TEST(OpenTrace, SeesAProgramThatOpensTheImageForWriting)
{
    TempDir dir;
    const std::string image = dir.File("disk.img");
    ASSERT_TRUE(MakeImage(image));
    ChildOptions child;
    child.argv = {"sh", "-c", "printf x >> \"$0\"", image};
    std::vector<OpenCall> opens;
    ChildResult result;
    std::string why;
    if (!TraceOpens(child, &opens, &result, &why))
        SKIP_OR_FAIL_IN_CI() << why;
    std::vector<OpenCall> ofImage = OpensOf(opens, image);
    ASSERT_EQ(ofImage.size(), 1u);
    EXPECT_TRUE(ofImage[0].writes) << ofImage[0].flags;
}

}  // namespace

// Opening a character device can act on it (a watchdog starts, a tape
// rewinds), so what is no disk is refused before any open reaches it.
TEST(NoDisk, CharacterDevicesAndFifosAreNeverOpened)
{
    TempDir dir;
    std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& run : kRuns) {
        std::vector<std::string> argv = run.args("/dev/zero", dir.path);
        argv.push_back("/dev/null");
        argv.push_back(fifo);
        std::vector<OpenCall> opens;
        ChildResult result;
        std::string why;
        if (!TraceRun(argv, &opens, &result, &why))
            SKIP_OR_FAIL_IN_CI() << why;
        ASSERT_FALSE(result.timedOut) << run.name;
        for (const std::string& target : {std::string("/dev/zero"), std::string("/dev/null"), fifo})
            EXPECT_TRUE(OpensOf(opens, target).empty()) << run.name << " opened " << target << ":\n"
                                                        << Describe(OpensOf(opens, target));
    }
}
