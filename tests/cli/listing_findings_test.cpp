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
