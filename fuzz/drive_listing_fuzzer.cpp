// libFuzzer target: a whole drive as slicewatcher-list lists it. The input
// (drive_fuzz_input.h) gives a disk's sectors, the kernel's view of it and
// what its partitions hold; the drive is read into its view and listed as
// text, JSON, a check and a check in JSON, so that the findings, the kernel
// comparison, the sector-size probe, the contents and the free space all
// run. Besides what the sanitizers catch, every run must keep these rules:
//
//   - a finding names a partition that the view lists, and each row holds
//     exactly the view's findings of its partition, in their order;
//   - the gaps of free space are in disk order, on the disk, and clear of
//     every partition;
//   - every JSON listing is valid JSON, every text listing and stderr valid
//     UTF-8;
//   - with one of the reads the sound listing made failing (EIO), each
//     listing either stays as it was or says, in itself or on stderr, that
//     a read failed ("Input/output error").
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/drive_listing.h"
#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "drive/drive_view.h"
#include "drive_fuzz_input.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "drive listing broke a rule: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A disk whose system answers come from the input, which notes each sector
// it is asked for.
class FuzzDisk : public MemoryDisk {
public:
    explicit FuzzDisk(const DriveFuzzInput& in) : answers(in.answers) {}
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override
    {
        if (reads != nullptr)
            reads->push_back(sector);
        return MemoryDisk::ReadSector(sector, buffer, bytes);
    }
    void ProbeContents(std::uint64_t offset, std::uint64_t length, PartitionContents* out) override
    {
        *out = length == 0 ? PartitionContents{.result = ContentsResult::None}
                           : answers[(offset / SectorSize()) % answers.size()];
    }
    bool GetMountPoints(std::uint64_t offset, std::uint64_t, std::vector<std::string>* out) override
    {
        *out = answers[(offset / SectorSize()) % answers.size()].mounts;
        return kernelPartitions.has_value();
    }
    std::vector<std::uint64_t>* reads = nullptr;

private:
    std::array<PartitionContents, 4> answers;
};

// The input being run, and what the next disk opened is to do.
const std::uint8_t* gData = nullptr;
std::size_t gSize = 0;
std::vector<std::uint64_t>* gReads = nullptr;
std::optional<std::uint64_t> gFailing;

std::unique_ptr<FuzzDisk> MakeDisk()
{
    DriveFuzzInput in;
    DecodeDriveFuzzInput(gData, gSize, &in);
    auto disk = std::make_unique<FuzzDisk>(in);
    disk->SetSectorSize(in.disk.SectorSize());
    disk->SetLength(in.disk.Length());
    for (const auto& [sector, bytes] : in.disk.Sectors())
        disk->At(sector) = bytes;
    disk->SetPhysicalSectorSize(in.physicalSectorSize);
    if (in.flags & kDriveFuzzKernelView)
        disk->kernelPartitions = in.kernel;
    disk->reads = gReads;
    if (gFailing)
        disk->readErrors[*gFailing] = EIO;
    return disk;
}

bool IsValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t more = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 9;
        if (more > s.size() - 1 - i)
            return false;
        std::uint32_t value = more == 0 ? c : c & (0x3F >> more);
        for (std::size_t k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (b & 0x3F);
        }
        static constexpr std::uint32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
        if (value < kLowest[more] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += 1 + more;
    }
    return true;
}

// A strict reader of one JSON value (RFC 8259), whitespace around it allowed.
class JsonCheck {
public:
    explicit JsonCheck(std::string_view text) : s(text) {}
    bool Document()
    {
        Space();
        if (!Value(0))
            return false;
        Space();
        return at == s.size();
    }

private:
    bool Value(int depth)
    {
        if (depth > 64 || at >= s.size())
            return false;
        switch (s[at]) {
        case '{': return Container(depth, '}', true);
        case '[': return Container(depth, ']', false);
        case '"': return String();
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        default: return Number();
        }
    }
    bool Container(int depth, char close, bool object)
    {
        ++at;
        Space();
        if (Peek(close))
            return ++at, true;
        for (;;) {
            if (object) {
                if (!String())
                    return false;
                Space();
                if (!Peek(':'))
                    return false;
                ++at;
                Space();
            }
            if (!Value(depth + 1))
                return false;
            Space();
            if (Peek(close))
                return ++at, true;
            if (!Peek(','))
                return false;
            ++at;
            Space();
        }
    }
    bool String()
    {
        if (!Peek('"'))
            return false;
        const std::size_t from = ++at;
        while (at < s.size() && s[at] != '"') {
            const auto c = static_cast<unsigned char>(s[at]);
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++at >= s.size())
                    return false;
                if (s[at] == 'u') {
                    for (int k = 0; k < 4; ++k)
                        if (++at >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[at])))
                            return false;
                } else if (std::string_view("\"\\/bfnrt").find(s[at]) == std::string_view::npos) {
                    return false;
                }
            }
            ++at;
        }
        if (at >= s.size() || !IsValidUtf8(s.substr(from, at - from)))
            return false;
        return ++at, true;
    }
    bool Number()
    {
        const std::size_t from = at;
        if (Peek('-'))
            ++at;
        if (Peek('0')) {
            ++at;
        } else if (!Digits()) {
            return false;
        }
        if (Peek('.') && (++at, !Digits()))
            return false;
        if (Peek('e') || Peek('E')) {
            ++at;
            if (Peek('+') || Peek('-'))
                ++at;
            if (!Digits())
                return false;
        }
        return at > from;
    }
    bool Digits()
    {
        const std::size_t from = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            ++at;
        return at > from;
    }
    bool Word(std::string_view word)
    {
        if (s.substr(at, word.size()) != word)
            return false;
        return at += word.size(), true;
    }
    bool Peek(char c) const { return at < s.size() && s[at] == c; }
    void Space()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
            ++at;
    }
    std::string_view s;
    std::size_t at = 0;
};

struct Listing {
    std::string out;
    std::string err;
};

// ListDrives with stderr caught in a memory file.
Listing List(const ListingOptions& options)
{
    static const int caught = memfd_create("stderr", MFD_CLOEXEC);
    static const int saved = dup(2);
    if (caught < 0 || saved < 0)
        Fail("no memory file for stderr");
    std::fflush(stderr);
    if (ftruncate(caught, 0) != 0 || lseek(caught, 0, SEEK_SET) != 0 || dup2(caught, 2) < 0)
        Fail("stderr could not be caught");
    Listing l;
    ListDrives(options, &l.out);
    std::fflush(stderr);
    dup2(saved, 2);
    const off_t size = lseek(caught, 0, SEEK_END);
    l.err.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    if (!l.err.empty() && pread(caught, l.err.data(), l.err.size(), 0) != static_cast<ssize_t>(l.err.size()))
        Fail("stderr could not be read back");
    return l;
}

constexpr int kFormats = 4;  // text, JSON, check, check in JSON

void ListEveryFormat(const DriveFuzzInput& in, Listing (&out)[kFormats])
{
    for (int f = 0; f < kFormats; ++f) {
        ListingOptions options{.json = (f & 1) != 0,
                               .containers = (in.flags & kDriveFuzzContainers) != 0,
                               .gpt = (in.flags & kDriveFuzzGptView) != 0,
                               .contents = (in.flags & kDriveFuzzContents) != 0,
                               .check = (f & 2) != 0};
        out[f] = List(options);
        const bool json = options.json;
        if (json ? !JsonCheck(out[f].out).Document() : !IsValidUtf8(out[f].out))
            Fail(json ? "a JSON listing that is not valid JSON" : "a text listing that is not UTF-8", out[f].out);
        if (!IsValidUtf8(out[f].err))
            Fail("stderr that is not UTF-8", out[f].err);
    }
}

void CheckView(const DriveView& view)
{
    if (view.error != DriveError::None)
        return;
    const std::size_t partitions =
        view.table == DriveTable::Gpt ? view.tables.gpt.partitions.size() : view.partitions.size();
    for (const Finding& f : view.findings)
        if (f.partition && *f.partition >= partitions)
            Fail("a finding names a partition that is not listed", f.text);
    for (const DriveRow& row : view.rows) {
        std::vector<const Finding*> own;
        // A finding about two partitions (an overlap) is on both rows.
        for (const Finding& f : view.findings)
            if (row.partition && (f.partition == row.partition || f.otherPartition == row.partition))
                own.push_back(&f);
        bool same = own.size() == row.findings.size();
        for (std::size_t k = 0; same && k < own.size(); ++k)
            same = own[k]->code == row.findings[k].code && own[k]->text == row.findings[k].text;
        if (!same)
            Fail("a row does not hold its partition's findings");
    }
    const std::vector<FreeSpan>& free = view.tables.free;
    for (std::size_t k = 0; k < free.size(); ++k) {
        if (free[k].lbaEnd <= free[k].lbaStart || free[k].lbaEnd > view.Sectors())
            Fail("a gap that is empty or off the disk");
        if (k > 0 && free[k].lbaStart < free[k - 1].lbaEnd)
            Fail("gaps out of order or overlapping");
        for (const DriveRow& row : view.rows)
            if (row.kind == DriveRowKind::Partition && row.lbaStart < row.lbaEnd && row.lbaStart < free[k].lbaEnd &&
                free[k].lbaStart < row.lbaEnd)
                Fail("a gap covers a partition", "gap " + std::to_string(free[k].lbaStart) + "-" +
                                                     std::to_string(free[k].lbaEnd) + " over " + DetailsText(row, "\n"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DriveEntry entry;
    entry.number = 0;
    entry.path = entry.openPath = "fuzz";
    DriveMap::Get().SetNumberedEntries({entry});
    SetBackendFactoryForTesting([]() -> std::unique_ptr<DiskSectorRW> { return MakeDisk(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DriveFuzzInput in;
    if (!DecodeDriveFuzzInput(data, size, &in))
        return 0;
    gData = data;
    gSize = size;
    gFailing.reset();

    // The view the window and the text listing show, contents included.
    {
        std::unique_ptr<FuzzDisk> disk = MakeDisk();
        if (disk->OpenPhysicalDrive(0)) {
            const DriveReadOptions options{.showContainers = (in.flags & kDriveFuzzContainers) != 0,
                                           .gpt = (in.flags & kDriveFuzzGptView) != 0,
                                           .checkGpt = true,
                                           .contents = true};
            CheckView(ReadDriveView(*disk, options, 0));
        }
    }

    std::vector<std::uint64_t> reads;
    gReads = &reads;
    Listing sound[kFormats];
    ListEveryFormat(in, sound);
    gReads = nullptr;
    if (reads.empty())
        return 0;
    gFailing = reads[in.failingRead % reads.size()];
    Listing failed[kFormats];
    ListEveryFormat(in, failed);
    gFailing.reset();
    for (int f = 0; f < kFormats; ++f) {
        if (failed[f].out == sound[f].out)
            continue;
        if (failed[f].out.find("Input/output error") == std::string::npos &&
            failed[f].err.find("Input/output error") == std::string::npos)
            Fail("a read failed and the listing changed without saying so",
                 "sector " + std::to_string(*gFailing) + ", format " + std::to_string(f) + "\n--- sound:\n" +
                     sound[f].out + "\n--- with the read failing:\n" + failed[f].out + failed[f].err);
    }
    return 0;
}
