// slicewatcher-list on image files whose reads fail for real: the read
// fault module (read_fault_shim.cpp) is preloaded into the program and
// fails its pread calls at chosen bytes, as a failing disk does. Whatever
// could not be read is said on stderr with the path and the reason, the
// exit status says whether the drive was read whole, and what was read is
// still listed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "child_process.h"
#include "fault_images.h"
#include "support/image_file.h"
#include "support/temp_path.h"
#include "support/text_lines.h"

namespace {

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct Listed {
    ChildResult text;
    ChildResult json;
};

// The listing of one image, as text and as JSON, with these faults.
Listed ListWithFaults(const std::string& image, const std::string& faults, std::vector<std::string> options = {},
                      const std::string& refresh = {})
{
    Listed listed;
    for (bool json : {false, true}) {
        if (!refresh.empty()) {
            // A rule that changes the file (shrink) needs a fresh copy per run.
            EXPECT_EQ(std::system(("cp --sparse=always '" + refresh + "' '" + image + "'").c_str()), 0);
        }
        ChildOptions child;
        child.argv = {SLICEWATCHER_LIST_BIN};
        child.argv.insert(child.argv.end(), options.begin(), options.end());
        if (json)
            child.argv.push_back("--json");
        child.argv.push_back(image);
        const char* asan = std::getenv("ASAN_OPTIONS");
        // The module comes before the sanitizer's runtime in a sanitized build.
        child.env = {"LD_PRELOAD=" READ_FAULT_SHIM, "SLICEWATCHER_FAULT_FILE=" + image, "SLICEWATCHER_FAULTS=" + faults,
                     std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
        ChildResult& r = json ? listed.json : listed.text;
        EXPECT_TRUE(RunChild(child, &r));
        EXPECT_FALSE(r.timedOut);
    }
    return listed;
}

class ShimFaults : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path.empty());
        MemoryDisk seven;
        WriteSevenPartitions(seven);
        ASSERT_TRUE(WriteImageFile(seven, sevenImage));
        MemoryDisk gpt;
        WriteGptDisk(gpt);
        ASSERT_TRUE(WriteImageFile(gpt, gptImage));
    }

    TempDir dir;
    std::string sevenImage = dir.File("seven.img");
    std::string gptImage = dir.File("gpt.img");
};

const std::string kUnreadThirdEbr = "the extended boot record at LBA 16384 could not be read (";
const std::string kMissing = "); the partitions after it are missing";

// An EBR that the disk cannot give cuts the listing short no more silently:
// the partitions before it are listed, the line says which EBR and why, and
// the drive counts as not read whole. A read that ends early (a disk smaller
// than it says, a file that shrinks while it is read) is one such failure.
TEST_F(ShimFaults, AnUnreadableEbrIsSaidAndWhatWasReadIsListed)
{
    const std::uint64_t third = EbrSector(2) * 512;
    struct Case {
        const char* faults;
        const char* reason;
        bool shrinks;
    } cases[] = {
        {"eio@8388608+512", "Input/output error", false},
        {"end@8388608", "the disk ended early", false},
        {"shrink@8388608", "the disk ended early", true},
    };
    ASSERT_EQ(third, 8388608u);
    const std::string pristine = dir.File("pristine.img");
    ASSERT_EQ(std::system(("cp --sparse=always '" + sevenImage + "' '" + pristine + "'").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Listed l = ListWithFaults(sevenImage, c.faults, {}, c.shrinks ? pristine : "");
        const std::string line = sevenImage + ": " + kUnreadThirdEbr + c.reason + kMissing;
        EXPECT_EQ(l.text.exitStatus, 1);
        EXPECT_EQ(Lines(l.text.err), std::vector<std::string>{line});
        EXPECT_EQ(Count(l.text.out, "CHS_START"), 3) << l.text.out;
        EXPECT_NE(l.text.out.find("LBA_START: 14336 / LBA_END: 16384"), std::string::npos) << l.text.out;

        EXPECT_EQ(l.json.exitStatus, 1);
        EXPECT_EQ(Lines(l.json.err), std::vector<std::string>{line});
        EXPECT_NE(l.json.out.find("\"error\":\"" + kUnreadThirdEbr + c.reason + kMissing + "\""), std::string::npos)
            << l.json.out;
        EXPECT_EQ(Count(l.json.out, "\"details\""), 3) << l.json.out;
        EXPECT_NE(l.json.out.find("\"warnings\":[]"), std::string::npos) << l.json.out;
        if (c.shrinks) {
            struct stat st {};
            ASSERT_EQ(stat(sevenImage.c_str(), &st), 0);
            EXPECT_EQ(st.st_size, static_cast<off_t>(third)) << "the file really shrank";
        }
    }
}

// Sector 0 that cannot be read keeps the window's message, and the listing
// adds the reason.
TEST_F(ShimFaults, AnUnreadableMbrGivesTheReason)
{
    Listed l = ListWithFaults(sevenImage, "eio@0+512");
    const std::string message = "Could not read partition table of this physical disk! (Input/output error)";
    EXPECT_EQ(l.text.exitStatus, 1);
    EXPECT_EQ(Lines(l.text.err), std::vector<std::string>{sevenImage + ": " + message});
    EXPECT_EQ(l.text.out, sevenImage + "\n");
    EXPECT_EQ(l.json.exitStatus, 1);
    EXPECT_NE(l.json.out.find("\"error\":\"" + message + "\""), std::string::npos) << l.json.out;
}

// Reads that the system interrupts or answers in pieces are read on to the
// end: the listing is the same as without them.
TEST_F(ShimFaults, InterruptedAndPartialReadsAreReadOnToTheEnd)
{
    Listed plain = ListWithFaults(sevenImage, "");
    Listed broken = ListWithFaults(sevenImage, "partial,eintr");
    EXPECT_EQ(plain.text.exitStatus, 0);
    EXPECT_EQ(Count(plain.text.out, "CHS_START"), 7);
    for (const ChildResult* r : {&broken.text, &broken.json}) {
        EXPECT_EQ(r->exitStatus, 0) << r->err;
        EXPECT_EQ(r->err, "");
    }
    EXPECT_EQ(broken.text.out, plain.text.out);
    EXPECT_EQ(broken.json.out, plain.json.out);
}

// A GPT whose primary array cannot be read is read from its backup, and the
// listing says so on stderr as well as in JSON; when neither array can be
// read there is no GPT for an I/O error, which is a failure, not a table
// that is not valid.
TEST_F(ShimFaults, GptArraysThatCannotBeReadAreSaidSo)
{
    const std::string primary = "eio@" + std::to_string(kPrimaryArrayByte) + "+" + std::to_string(kArrayBytes);
    const std::string backup = "eio@" + std::to_string(kBackupArrayByte) + "+" + std::to_string(kArrayBytes);

    Listed one = ListWithFaults(gptImage, primary, {"--gpt"});
    const std::string warning = "primary header: entry array cannot be read (Input/output error); using the backup "
                                "header";
    EXPECT_EQ(one.text.exitStatus, 0);
    EXPECT_EQ(Lines(one.text.err), std::vector<std::string>{gptImage + ": warning: " + warning});
    EXPECT_NE(one.text.out.find(" - GPT (backup header)\n"), std::string::npos) << one.text.out;
    EXPECT_EQ(Count(one.text.out, "Type GUID"), 2) << one.text.out;
    EXPECT_EQ(one.json.exitStatus, 0);
    EXPECT_NE(one.json.out.find("\"error\":null"), std::string::npos) << one.json.out;
    EXPECT_EQ(Count(one.json.out, "\"" + warning + "\""), 3) << "the GPT's warnings, the drive's and its findings";
    EXPECT_NE(one.json.out.find("{\"code\":\"gpt-unreadable\",\"severity\":\"error\",\"partition\":null,\"text\":\"" +
                                warning + "\"}"),
              std::string::npos)
        << one.json.out;

    Listed both = ListWithFaults(gptImage, primary + "," + backup, {"--gpt"});
    const std::string why = "no valid GUID partition table: primary header: entry array cannot be read "
                            "(Input/output error); backup header: entry array cannot be read (Input/output error)";
    EXPECT_EQ(both.text.exitStatus, 1);
    EXPECT_EQ(Lines(both.text.err), std::vector<std::string>{gptImage + ": " + why});
    EXPECT_EQ(both.json.exitStatus, 1);
    EXPECT_NE(both.json.out.find("\"error\":\"" + why + "\""), std::string::npos) << both.json.out;
    EXPECT_NE(both.json.out.find("\"table\":\"mbr\""), std::string::npos) << "the MBR view stays";
}

// In the MBR view the GPT behind the 0xEE entry is read for its findings
// alone, by the JSON listing and the check, not by the text listing. What the
// disk could not give of it is said as in the GPT view: a copy read in place
// of the other is a warning, no copy at all for read errors leaves the
// drive not read whole (exit 1, the check's bit 1).
TEST_F(ShimFaults, TheMbrViewTellsAnUnreadableGptAsTheGptViewDoes)
{
    const std::string primary = "eio@" + std::to_string(kPrimaryArrayByte) + "+" + std::to_string(kArrayBytes);
    const std::string backup = "eio@" + std::to_string(kBackupArrayByte) + "+" + std::to_string(kArrayBytes);
    const std::string warning = "primary header: entry array cannot be read (Input/output error); using the backup "
                                "header";
    const std::string why = "no valid GUID partition table: primary header: entry array cannot be read "
                            "(Input/output error); backup header: entry array cannot be read (Input/output error)";
    const Listed sound = ListWithFaults(gptImage, "");
    const struct {
        std::string faults;
        std::vector<std::string> jsonErr;
        int jsonStatus;
        int checkStatus;
    } kCases[] = {
        {primary, {gptImage + ": warning: " + warning}, 0, 4},
        {primary + "," + backup, {gptImage + ": " + why}, 1, 1 | 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.faults);
        const Listed l = ListWithFaults(gptImage, c.faults);
        const Listed check = ListWithFaults(gptImage, c.faults, {"--check"});
        EXPECT_EQ(l.text.out, sound.text.out);
        EXPECT_EQ(l.text.err, "");
        EXPECT_EQ(l.text.exitStatus, 0);
        EXPECT_EQ(Lines(l.json.err), c.jsonErr);
        EXPECT_EQ(l.json.exitStatus, c.jsonStatus);
        EXPECT_EQ(check.text.exitStatus, c.checkStatus);
        EXPECT_EQ(check.json.exitStatus, c.checkStatus);
        const std::size_t findings = l.json.out.rfind("\"findings\":");
        ASSERT_NE(findings, std::string::npos) << l.json.out;
        EXPECT_NE(l.json.out.find("\"code\":\"gpt-unreadable\"", findings), std::string::npos) << l.json.out;
        EXPECT_EQ(l.json.out.substr(findings), check.json.out.substr(check.json.out.rfind("\"findings\":")));
    }
    const Listed both = ListWithFaults(gptImage, primary + "," + backup);
    EXPECT_NE(both.json.out.find("\"error\":\"" + why + "\""), std::string::npos) << both.json.out;
    EXPECT_NE(both.json.out.find("\"table\":\"mbr\""), std::string::npos);
}

// A chain longer than the walk follows is cut, and the listing says so; it
// is the table's fault, not a read failure.
TEST_F(ShimFaults, AChainCutAtTheCapIsSaid)
{
    MemoryDisk disk;
    WriteChainPastTheCap(disk);
    const std::string image = dir.File("long.img");
    ASSERT_TRUE(WriteImageFile(disk, image));
    Listed l = ListWithFaults(image, "");
    const std::string text = "the chain of extended boot records is longer than 1024 and was cut";
    EXPECT_EQ(l.text.exitStatus, 0);
    EXPECT_EQ(Lines(l.text.err), std::vector<std::string>{image + ": " + text});
    EXPECT_EQ(Count(l.text.out, "CHS_START"), 1024);
    EXPECT_EQ(l.json.exitStatus, 0);
    EXPECT_NE(l.json.out.find("\"error\":null"), std::string::npos);
    EXPECT_NE(l.json.out.find("\"warnings\":[\"" + text + "\"]"), std::string::npos);
}

}  // namespace

// The contents view on the seven partitions, the first of them a swap area:
// a superblock the disk cannot give is a read failure as an EBR's is (a line
// on stderr, exit 1, the check's bit 1, the JSON's contentsError and
// error); an interrupted read is read again; reads that come back short are
// no "none found".
TEST_F(ShimFaults, ContentsThatCannotBeReadAreSaidSo)
{
    MemoryDisk disk;
    WriteSevenPartitions(disk);
    // A version 1 swap header: the version at byte 1024, the signature at
    // the end of its 4 KiB page.
    disk.At(2048 + 2)[0] = 1;
    disk.At(2048 + 2)[4] = 255;
    std::memcpy(disk.At(2048 + 7).data() + 502, "SWAPSPACE2", 10);
    const std::string image = dir.File("swap.img");
    ASSERT_TRUE(WriteImageFile(disk, image));
    const std::string header = std::to_string(2048 * 512 + 1024) + "+512";
    const std::string unread = "the contents of the partition at LBA 2048 could not be read (";
    const Listed sound = ListWithFaults(image, "", {"--contents"});
    EXPECT_NE(sound.text.out.find("\nContents: swap 1\n"), std::string::npos) << sound.text.out;
    EXPECT_EQ(sound.text.err, "");
    EXPECT_EQ(sound.text.exitStatus, 0);

    const Listed interrupted = ListWithFaults(image, "eintr@" + header, {"--contents"});
    EXPECT_EQ(interrupted.text.out, sound.text.out);
    EXPECT_EQ(interrupted.json.out, sound.json.out);
    EXPECT_EQ(interrupted.text.exitStatus, 0) << interrupted.text.err;

    const Listed failed = ListWithFaults(image, "eio@" + header, {"--contents"});
    const Listed check = ListWithFaults(image, "eio@" + header, {"--contents", "--check"});
    const std::string line = image + ": " + unread + "Input/output error)";
    for (const ChildResult* r : {&failed.text, &failed.json}) {
        EXPECT_EQ(Lines(r->err), std::vector<std::string>{line});
        EXPECT_EQ(r->exitStatus, 1);
    }
    EXPECT_NE(failed.text.out.find("\nContents: could not be read (Input/output error)\n"), std::string::npos)
        << failed.text.out;
    EXPECT_NE(failed.json.out.find("\"contentsError\":\"Input/output error\""), std::string::npos) << failed.json.out;
    EXPECT_NE(failed.json.out.find("\"error\":\"" + unread + "Input/output error)\""), std::string::npos)
        << failed.json.out;
    EXPECT_EQ(check.text.exitStatus & 1, 1);
    EXPECT_EQ(check.json.exitStatus & 1, 1);

    const Listed partial = ListWithFaults(image, "partial", {"--contents"});
    EXPECT_EQ(partial.text.exitStatus, 1);
    EXPECT_EQ(Count(partial.text.out, "Contents: none found"), 0) << partial.text.out;
    EXPECT_EQ(Count(partial.text.out, "Contents: could not be read (a read came back short)"), 7)
        << partial.text.out;
    EXPECT_EQ(Count(partial.text.err, "could not be read (a read came back short)"), 7) << partial.text.err;
}
