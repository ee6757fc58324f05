// A script reads the same findings from slicewatcher-list --json as from
// --check --json, in the MBR view too, where only the GPT behind the 0xEE
// entry can say what is wrong with it; the text listing, which shows no
// findings, stays what the MBR alone makes of the disk.
#include <gtest/gtest.h>

#include <string>

#include "cli/drive_listing.h"
#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"
#include "support/kept_listing.h"

namespace {

// Two partitions on a disk of 16384 sectors of 512 bytes. Their type is any
// that is not zero (an unused entry): none of the findings here depends on it.
GptImage TwoPartitions()
{
    const GuidBytes type = {0x0f, 0xc6, 0x3d, 0xaf};
    GptImageLayout layout;
    layout.diskSectors = 16384;
    layout.diskGuid = {0x5c, 0x0e, 0x1d, 0x5a};
    layout.entries = {
        {.slot = 0, .typeGuid = type, .firstLba = 2048, .lastLba = 4095, .name = u"a"},
        {.slot = 1, .typeGuid = type, .firstLba = 4096, .lastLba = 8191, .name = u"b"},
    };
    return MakeGptImage(layout);
}

struct Listing {
    bool ok = false;
    std::string out;
    std::string err;
};

Listing List(const DriveEntry& drive, const ListingOptions& options)
{
    DriveMap::Get().SetEntries({drive});
    Listing l;
    testing::internal::CaptureStderr();
    l.ok = ListDrives(options, &l.out);
    l.err = testing::internal::GetCapturedStderr();
    if (options.json)
        KeepListing(l.out);
    return l;
}

// The drive's findings and what follows them: they are the last member of
// the last drive, so this is the same text exactly when the findings are.
std::string FindingsOf(const std::string& json)
{
    const std::size_t at = json.rfind("\"findings\":");
    if (at == std::string::npos)
        return std::string();
    // The drive's identity follows its findings.
    const std::size_t end = json.find(",\"identity\":", at);
    return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(ListingFindings, TheJsonListingHasTheChecksFindingsAndTheTextTheMbrsListing)
{
    struct Case {
        const char* name;
        const char* code;  // a finding that only the GPT behind the MBR gives
        void (*change)(GptImage&);
        bool grown;  // the disk is twice the length the table was made for
    } cases[] = {
        {.name = "a disk that grew after it was partitioned", .code = "gpt-backup-misplaced", .change = nullptr,
         .grown = true},
        {.name = "an 0xEE entry with no GPT behind it",
         .code = "gpt-invalid",
         .change = [](GptImage& i) {
             i.primary.assign(i.primary.size(), 0);
             i.backup.assign(i.backup.size(), 0);
         },
         .grown = false},
        {.name = "a primary header that is not valid",
         .code = "gpt-primary-invalid",
         .change = [](GptImage& i) { MutableHeaderAt(i.primary).headerCrc[0] ^= 1; },
         .grown = false},
        {.name = "headers that describe different disks",
         .code = "gpt-headers-differ",
         .change = [](GptImage& i) {
             MutableHeaderAt(i.backup).diskGuid[0] ^= 1;
             SealGptHeader(i.backup, i.entries);
         },
         .grown = false},
        {.name = "a hybrid entry that matches no GPT partition",
         .code = "hybrid-mismatch",
         .change = [](GptImage& i) {
             WriteEntry(i.mbr, 1, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 1000, .absoluteStart = 2048});
         },
         .grown = false},
        {.name = "a revision other than 1.0",
         .code = "gpt-revision",
         .change = [](GptImage& i) {
             WriteLe32(MutableHeaderAt(i.primary).revision, 0x00010001);
             WriteLe32(MutableHeaderAt(i.backup).revision, 0x00010001);
             SealHeaderCrc(i.primary);
             SealHeaderCrc(i.backup);
         },
         .grown = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GptImage image = TwoPartitions();
        if (c.change != nullptr)
            c.change(image);
        MemoryDisk disk;
        WriteGptImage(image, disk);
        if (c.grown)
            disk.SetLength(disk.Length() * 2);
        MemoryDisk mbrOnly(disk.Length());  // the same MBR and length, nothing behind it
        mbrOnly.At(0) = image.mbr;
        DriveEntry drive, mbrDrive;
        ASSERT_TRUE(PublishMemoryDisk(disk, "disk.img", &drive));
        ASSERT_TRUE(PublishMemoryDisk(mbrOnly, "disk.img", &mbrDrive));

        const Listing json = List(drive, {.json = true});
        const Listing check = List(drive, {.json = true, .check = true});
        EXPECT_NE(FindingsOf(json.out).find(std::string("\"code\":\"") + c.code + "\""), std::string::npos)
            << json.out;
        EXPECT_EQ(FindingsOf(json.out), FindingsOf(check.out));

        // The text listing, its stderr and its status are what the MBR alone
        // gives, and so are the JSON listing's stderr and status.
        const Listing text = List(drive, {});
        const Listing mbrText = List(mbrDrive, {});
        EXPECT_EQ(text.out, mbrText.out);
        EXPECT_EQ(text.err, mbrText.err);
        EXPECT_EQ(text.ok, mbrText.ok);
        EXPECT_EQ(json.err, mbrText.err);
        EXPECT_EQ(json.ok, mbrText.ok);
    }
    DriveMap::Get().SetEntries({});
}

// A check looks at every table on the disk, whatever the view: in the MBR
// view of a GPT disk its entries are checked and named as GPT partitions,
// and in the GPT view the MBR's own faults still count, named as MBR
// partitions. Each row changes a sound two-partition GPT.
TEST(ListingFindings, ACheckLooksAtBothTablesInEitherView)
{
    const GuidBytes type = {0x0f, 0xc6, 0x3d, 0xaf};
    struct Case {
        const char* name;
        std::vector<GptEntryFields> entries;  // none: the two sound ones
        void (*change)(GptImage&);
        bool gptView;
        const char* line;  // the check's line for it
    } cases[] = {
        {"overlapping GPT entries",
         {{.slot = 0, .typeGuid = type, .firstLba = 2048, .lastLba = 4095},
          {.slot = 1, .typeGuid = type, .firstLba = 4000, .lastLba = 8191}},
         nullptr, false,
         "  error overlap: GPT partition 1 (LBA 2048..4095) overlaps GPT partition 2 (LBA 4000..8191)\n"},
        {"a reversed GPT entry",
         {{.slot = 0, .typeGuid = type, .firstLba = 2048, .lastLba = 4095},
          {.slot = 1, .typeGuid = type, .firstLba = 8191, .lastLba = 4096}},
         nullptr, false, "  error gpt-reversed: GPT partition 2 (LBA 8191..4096) ends before it starts\n"},
        {"a GPT entry past the disk's end",
         {{.slot = 0, .typeGuid = type, .firstLba = 2048, .lastLba = 4095},
          {.slot = 1, .typeGuid = type, .firstLba = 4096, .lastLba = 20000}},
         nullptr, false,
         "  error past-end: GPT partition 2 (LBA 4096..20000) ends at LBA 20000, past the disk's last sector "
         "16383\n"},
        {"a GPT entry outside the usable range",
         {{.slot = 0, .typeGuid = type, .firstLba = 2048, .lastLba = 4095},
          {.slot = 1, .typeGuid = type, .firstLba = 4096, .lastLba = 16383}},
         nullptr, false,
         "  error gpt-outside-usable: GPT partition 2 (LBA 4096..16383) lies outside the usable range "
         "34..16350\n"},
        {"GPT entries that share a partition GUID",
         {{.slot = 0, .typeGuid = type, .partGuid = {1, 2, 3}, .firstLba = 2048, .lastLba = 4095},
          {.slot = 1, .typeGuid = type, .partGuid = {1, 2, 3}, .firstLba = 4096, .lastLba = 8191}},
         nullptr, false,
         "  error duplicate-guid: GPT partition 1 (LBA 2048..4095) and GPT partition 2 (LBA 4096..8191) share "
         "the unique partition GUID 00030201-0000-0000-0000-000000000000\n"},
        {"a hybrid MBR's extended partition whose first EBR is blank",
         {},
         [](GptImage& i) {
             WriteEntry(i.mbr, 1,
                        {.type = 0x05, .relativeSectors = 10240, .sectorCount = 2048, .absoluteStart = 10240});
         },
         true,
         "  warning ebr-empty-unsigned: the first extended boot record of extended MBR partition 2, at LBA 10240, "
         "has no 55 AA signature: the extended partition is read as empty\n"},
        {"overlapping hybrid MBR entries",
         {},
         [](GptImage& i) {
             WriteEntry(i.mbr, 1, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
             WriteEntry(i.mbr, 2, {.type = 0x83, .relativeSectors = 4000, .sectorCount = 4192, .absoluteStart = 4000});
         },
         true,
         "  error overlap: MBR partition 2 (LBA 2048..4095) overlaps MBR partition 3 (LBA 4000..8191)\n"},
        {"an 0xEE entry with no GPT behind it",
         {},
         [](GptImage& i) {
             i.primary.assign(i.primary.size(), 0);
             i.backup.assign(i.backup.size(), 0);
         },
         false, "  GPT entries not checked: the GPT is not valid\n"},
        {"the GPT view of an 0xEE entry with no GPT behind it",
         {},
         [](GptImage& i) {
             i.primary.assign(i.primary.size(), 0);
             i.backup.assign(i.backup.size(), 0);
         },
         true, "  GPT entries not checked: the GPT is not valid\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GptImage image = TwoPartitions();
        if (!c.entries.empty()) {
            GptImageLayout layout;
            layout.diskSectors = 16384;
            layout.entries = c.entries;
            image = MakeGptImage(layout);
        }
        if (c.change != nullptr)
            c.change(image);
        MemoryDisk disk;
        WriteGptImage(image, disk);
        DriveEntry drive;
        ASSERT_TRUE(PublishMemoryDisk(disk, "disk.img", &drive));
        const Listing check = List(drive, {.gpt = c.gptView, .check = true});
        EXPECT_NE(check.out.find(c.line), std::string::npos) << check.out;
        EXPECT_EQ(check.out.find("no problems found"), std::string::npos) << check.out;
        // The JSON listing has the same findings, with their sectors.
        const Listing json = List(drive, {.json = true, .gpt = c.gptView});
        // or the same word of what was not checked.
        std::string line = std::string(c.line).substr(2);
        line.pop_back();
        const bool finding = line.starts_with("error ") || line.starts_with("warning ");
        const std::string said = finding ? line.substr(line.find(": ") + 2) : line;
        EXPECT_NE(FindingsOf(json.out).find("\"" + said + "\""), std::string::npos) << json.out;
    }
    DriveMap::Get().SetEntries({});
}

// A disk cloned with dd beside its original: the later drive of the run
// is told, in the check and in JSON; a drive listed twice is not.
TEST(ListingFindings, AClonedDiskIsToldOnTheLaterDrive)
{
    MemoryDisk mbr(4u << 20);
    WriteSignature(mbr.At(0));
    WriteLe32(&mbr.At(0)[440], 0x1234abcd);  // the MBR disk signature
    WriteEntry(mbr.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
    MemoryDisk gpt;
    WriteGptImage(TwoPartitions(), gpt);
    for (const MemoryDisk* disk : {&mbr, &gpt}) {
        DriveEntry original, clone;
        ASSERT_TRUE(PublishMemoryDisk(*disk, "a.img", &original));
        ASSERT_TRUE(PublishMemoryDisk(*disk, "b.img", &clone));
        clone.number = original.number + 1;
        for (bool json : {false, true}) {
            DriveMap::Get().SetEntries({original, clone});
            std::string out;
            int bits = 0;
            ListDrives({.json = json, .check = !json}, &out, &bits);
            const std::size_t at = out.find("duplicate-disk-id");
            ASSERT_NE(at, std::string::npos) << out;
            EXPECT_EQ(out.find("duplicate-disk-id", at + 1), std::string::npos) << out;
            EXPECT_GT(at, out.find(clone.path)) << "told on the later drive: " << out;
            EXPECT_EQ(bits, 8) << out;
            DriveMap::Get().SetEntries({original, original});
            ListDrives({.json = json, .check = !json}, &out, &bits);
            EXPECT_EQ(out.find("duplicate-disk-id"), std::string::npos) << out;
        }
    }
    DriveMap::Get().SetEntries({});
}

// A disk without an 0xEE entry, and one whose GPT is sound, have the same
// findings in both listings too: nothing is added that a check would not say.
TEST(ListingFindings, SoundTablesGainNothing)
{
    MemoryDisk mbr(4u << 20);
    WriteSignature(mbr.At(0));
    WriteEntry(mbr.At(0), 0, {.type = 0x83, .relativeSectors = 2048, .sectorCount = 2048, .absoluteStart = 2048});
    MemoryDisk gpt;
    WriteGptImage(TwoPartitions(), gpt);
    for (const MemoryDisk* disk : {&mbr, &gpt}) {
        DriveEntry drive;
        ASSERT_TRUE(PublishMemoryDisk(*disk, "sound.img", &drive));
        for (bool gptView : {false, true}) {
            const Listing json = List(drive, {.json = true, .gpt = gptView});
            const Listing check = List(drive, {.json = true, .gpt = gptView, .check = true});
            EXPECT_EQ(FindingsOf(json.out), "\"findings\":[]") << json.out;
            EXPECT_EQ(FindingsOf(json.out), FindingsOf(check.out));
        }
    }
    DriveMap::Get().SetEntries({});
}

}  // namespace
