#include "drive/drive_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string_view>

#include "base/format_text.h"
#include "disk/disk_sector_access.h"
#include "disk/drive_map.h"
#include "disk/read_error.h"
#include "drive/drive_contents.h"
#include "drive/drive_texts.h"
#include "drive/type_contents_checks.h"
#include "partition/boot_sector.h"
#include "partition/kernel_compare.h"
#include "partition/kernel_mbr_model.h"
#include "partition/mbr_checks.h"
#include "partition/sector_size_probe.h"

const char* DriveErrorMessage(DriveError error)
{
    switch (error) {
    case DriveError::None:
        return "";
    case DriveError::Open:
        return "Could not open physical disk for IO!";
    case DriveError::Capacity:
        return "Cannot determine the disk's capacity";
    case DriveError::Table:
        return "Could not read partition table of this physical disk!";
    }
    return "";
}

bool DriveOpens(int driveNumber)
{
    DiskSectorAccess probe(MakePlatformBackend());
    return probe.OpenPhysicalDrive(driveNumber);  // the destructor closes it
}

void ResolveImageSectorSize(int driveNumber)
{
    DriveMap& drives = DriveMap::Get();
    const DriveEntry* drive = drives.Find(driveNumber);
    if (!drives.ImageSectorSizeAuto() || drive == nullptr || drive->imageSectorSize != 0)
        return;
    // Read at the map's size first; a table written for another size tells
    // which, and 512 it stays where none does.
    const std::uint32_t found = TableSectorSizeOf(driveNumber);
    drives.SetImageSectorSizeOf(driveNumber, found != 0 ? found : drives.ImageSectorSize());
}

namespace {

// What the kernel uses for the open disk against the table it reads: the GPT
// wherever the disk has a valid one, whichever view is shown. In the MBR view
// of a disk with an 0xEE entry the GPT is read for this alone; where there
// is no kernel view (an image file) nothing more is read.
void CompareKernelView(DiskSectorRW& disk, DriveTables* tables)
{
    std::vector<KernelPartition> kernel;
    if (!disk.GetKernelPartitions(&kernel))
        return;
    KernelRules rules;
    disk.GetKernelRules(&rules);
    tables->kernelRules = rules;
    KernelTableFacts facts{.sectorBytes = disk.GetSectorSize()};
    std::uint64_t length = 0;
    if (disk.GetLength(&length))
        facts.diskUnits = length / 512;
    std::vector<TablePartition> table;
    std::vector<Finding> ebrRules;
    const bool protective = std::any_of(tables->walk.extents.begin(), tables->walk.extents.end(),
                                        [](const MbrExtent& e) { return e.type == kTypeEfiGpt; });
    std::uint64_t bytes = 0;
    GptTable gpt;
    if (tables->table == DriveTable::Gpt) {
        table = GptTablePartitions(tables->gpt, true);
    } else if (tables->protectiveMbr) {
        // The GPT view found no valid GPT: the kernel takes no partition.
        // Where read errors may hide a valid one, there is no table to hold
        // the kernel to.
        if (tables->gpt.readFailed)
            return;
    } else if (protective) {
        if (!disk.GetLength(&bytes))
            return;
        if (ReadGptTable(disk, nullptr, bytes, &gpt))
            table = GptTablePartitions(gpt, false);
        else if (gpt.readFailed)
            return;
    } else {
        table = MbrTablePartitions(tables->walk.extents, disk.GetSectorSize(), true);
        // Held to what the kernel's own reader takes from the chains, where
        // the disk gives it; the walk's partitions that it does not reach
        // are one finding.
        std::vector<TablePartition> model;
        if (KernelMbrPartitions(disk, rules.partitionLimit, &model))
            table = KernelReadsOfMbr(table, model, rules.partitionLimit, &ebrRules);
        for (const TablePartition& p : table)
            for (const MbrExtent& e : tables->walk.extents)
                if (e.kind == MbrExtent::Kind::Primary && e.number == p.number && HoldsSubpartitionLabel(e.type))
                    facts.labelSlices.push_back(p);
    }
    tables->kernel = CompareWithKernel(table, kernel, rules, facts);
    // Only where the kernel reads tables on the device at all.
    if (rules.scansTables || !kernel.empty())
        tables->kernel.insert(tables->kernel.end(), ebrRules.begin(), ebrRules.end());
}

// Whether the tables read at the disk's own sector size look written for
// another: a GPT behind the MBR that is not valid, or an MBR with an entry
// past the end, a link to a sector that is no table, or an extended
// partition that gave nothing. Only then is the other size looked at.
bool MayBeWrittenForAnotherSize(const DriveTables& tables)
{
    if (tables.table != DriveTable::Mbr)
        return false;
    if (tables.protectiveMbr)
        return true;
    auto odd = [](const Finding& f) {
        return f.code == FindingCode::PastEnd || f.code == FindingCode::EbrNoSignature;
    };
    const MbrWalkFindings& walk = tables.walk;
    if (std::any_of(walk.breaks.begin(), walk.breaks.end(), [&](const ChainBreak& b) { return odd(b.finding); }) ||
        std::any_of(walk.findings.begin(), walk.findings.end(), odd))
        return true;
    for (const MbrExtent& e : walk.extents) {
        if (e.type == kTypeEfiGpt)
            return true;
        if (e.kind == MbrExtent::Kind::Container &&
            std::none_of(walk.extents.begin(), walk.extents.end(), [&](const MbrExtent& l) {
                return l.kind == MbrExtent::Kind::Logical && l.slot == e.slot;
            }))
            return true;
    }
    return false;
}

// Whether a finding of the table not shown is taken into the view's own:
// the other table's reader made it, and the shown table's did not make
// the same (the 0xEE entry's findings come from both).
bool MadeByTheOtherTable(const Finding& f, FindingTable other)
{
    const FindingTable made = TableOf(f.code);
    return made == other || made == FindingTable::Either;
}

// A finding of the table not shown, as the view tells it: "partition 3"
// becomes "GPT partition 3" (or "MBR partition 3"), as its rows are not
// the view's; it keeps its sectors and names no row.
Finding FromTheOtherTable(Finding f, const char* table)
{
    static constexpr std::string_view kPartition = "partition ";
    std::string named;
    std::size_t from = 0;
    for (std::size_t at = f.text.find(kPartition); at != std::string::npos; at = f.text.find(kPartition, at + 1)) {
        const std::size_t digit = at + kPartition.size();
        if (digit < f.text.size() && f.text[digit] >= '0' && f.text[digit] <= '9') {
            named.append(f.text, from, at - from);
            named += table;
            named += ' ';
            from = at;
        }
    }
    named.append(f.text, from, std::string::npos);
    f.text = std::move(named);
    f.partition.reset();
    f.otherPartition.reset();
    return f;
}

// In the MBR view of a check: the GPT behind an 0xEE entry, read for its
// findings, its entries' as well as its headers'.
void CheckGptBehindMbr(DiskSectorRW& disk, DriveTables* tables)
{
    const bool protective = std::any_of(tables->walk.extents.begin(), tables->walk.extents.end(),
                                        [](const MbrExtent& e) { return e.type == kTypeEfiGpt; });
    std::uint64_t bytes = 0;
    std::vector<std::uint8_t> sector0(disk.GetSectorSize());
    if (!protective || !disk.GetLength(&bytes) || sector0.size() < kSectorSize ||
        !disk.ReadSector(0, sector0.data(), static_cast<std::uint32_t>(sector0.size())))
        return;
    GptTable gpt;
    if (ReadGptTable(disk, sector0.data(), bytes, &gpt))
        tables->gptDiskGuid = gpt.diskGuid;
    else
        tables->unchecked.push_back(gpt.readFailed ? "GPT entries not checked: the GPT could not be read"
                                                   : "GPT entries not checked: the GPT is not valid");
    for (const Finding& f : gpt.findings)
        if (MadeByTheOtherTable(f, FindingTable::Gpt))
            tables->gptBehindMbr.push_back(FromTheOtherTable(f, "GPT"));
    tables->gptBehindMbrReadFailed = gpt.readFailed;
    if (gpt.readFailed)
        tables->gptBehindMbrError = gpt.error;
    tables->gptBehindMbrReadWarnings = gpt.readWarnings;
}

// In the GPT view of a disk whose MBR has no 0xEE entry: a GPT whose header
// and array are both valid is listed all the same (as gdisk does, saying it
// found a valid MBR and GPT). A hybrid ISO image holds one at LBA 1 beside
// an MBR whose entry covers the image. The MBR's own findings do not apply
// to it, so they are not made.
// On a hybrid ISO image the MBR entry that is the image itself holds the
// other entries by design: the overlaps are told again without it, and a
// note says what the disk is.
void RecogniseIsoImage(DiskSectorRW& disk, DriveTables* tables)
{
    MbrWalkFindings& walk = tables->walk;
    const int slot = FindIsoImageSlot(disk, walk.extents);
    if (slot < 0)
        return;
    std::erase_if(walk.findings, [](const Finding& f) { return f.code == FindingCode::Overlap; });
    std::vector<MbrExtent> inside;
    for (const MbrExtent& e : walk.extents)
        if (e.kind != MbrExtent::Kind::Primary || e.slot != slot)
            inside.push_back(e);
    FindMbrOverlaps(inside, &walk.findings);
    std::string text = FormatText("entry %d is the ISO 9660 image itself", slot + 1);
    std::vector<std::uint8_t> sector(disk.GetSectorSize());
    if (disk.ReadSector(1, sector.data(), static_cast<std::uint32_t>(sector.size())) &&
        std::memcmp(sector.data(), "EFI PART", 8) == 0)
        text += "; the GPT at LBA 1 describes the same image";
    walk.findings.push_back(MakeFinding(FindingCode::IsoHybrid, std::nullopt, std::move(text)));
}

// The GPT of a hybrid ISO image starts its first entry at LBA 0 too: that
// entry is the image itself, holding the GPT and the other entries, so it
// overlaps none of them and is not held to the usable range.
void ExcuseIsoImageEntry(GptTable* gpt, std::uint64_t imageStart)
{
    std::vector<GptPartition>& parts = gpt->partitions;
    auto image =
        std::find_if(parts.begin(), parts.end(), [&](const GptPartition& p) { return p.firstLba == imageStart; });
    if (image == parts.end())
        return;
    const auto k = static_cast<std::size_t>(image - parts.begin());
    std::erase_if(gpt->findings, [&](const Finding& f) {
        return (f.code == FindingCode::Overlap || f.code == FindingCode::GptOutsideUsable) &&
               (f.partition == k || f.otherPartition == k);
    });
    const std::string overlapsImage = FormatText("overlaps partition %" PRIu32, image->index);
    for (GptPartition& p : parts)
        std::erase_if(p.problems, [&](const std::string& problem) {
            return &p == &*image ? problem.starts_with("overlaps partition ") ||
                                       problem.starts_with("outside the usable range")
                                 : problem == overlapsImage;
        });
}

bool ReadGptBesideMbr(DiskSectorRW& disk, const std::uint8_t* mbr, std::uint64_t bytes, DriveTables* tables)
{
    GptTable gpt;
    if (!ReadGptTable(disk, nullptr, bytes, &gpt) || gpt.header != GptHeaderUsed::Primary)
        return false;
    const int isoSlot = FindIsoImageSlot(disk, PrimaryExtents(mbr));
    if (isoSlot >= 0)
        ExcuseIsoImageEntry(&gpt, RelativeSectors(EntryAt(mbr, isoSlot)));
    tables->gpt = std::move(gpt);
    tables->table = DriveTable::Gpt;
    tables->gptBesideMbr = true;
    tables->gptDiskGuid = tables->gpt.diskGuid;
    tables->gpt.findings.push_back(MakeFinding(FindingCode::MbrAndGpt, std::nullopt,
                                               "found a valid MBR and GPT: the MBR has no 0xEE entry, the GPT at "
                                               "LBA 1 is listed"));
    if (isoSlot >= 0)
        tables->gpt.findings.push_back(MakeFinding(
            FindingCode::IsoHybrid, std::nullopt,
            FormatText("entry %d is the ISO 9660 image itself; the GPT at LBA 1 describes the same image",
                       isoSlot + 1)));
    return true;
}

// A disk long enough to hold a table whose sector 0 holds none: a blank
// disk, or a file system made on the whole disk. Its boot sector tells a
// FAT, NTFS or exFAT one; with options.contents the system's probe is asked
// of the whole disk too (ext4, LUKS, XFS and ISO 9660 have no boot sector
// that ends in 55 AA). False where the disk is shorter than one sector.
bool ReadWithoutTable(DiskSectorRW& disk, const DriveReadOptions& options, DriveTables* tables)
{
    std::uint64_t bytes = 0;
    if (!disk.GetLength(&bytes) || bytes < disk.GetSectorSize())
        return false;
    tables->table = DriveTable::None;
    const char* bootSector = tables->walk.wholeDiskFileSystem;
    if (options.contents) {
        tables->wholeDisk = ReadWholeDiskContents(disk, bytes);
        if (tables->wholeDisk->result == ContentsResult::Error)
            tables->contentsUnread.push_back("the contents of the whole disk could not be read (" +
                                             ReadErrorText(tables->wholeDisk->error) + ")");
    }
    const bool probed = tables->wholeDisk && tables->wholeDisk->result == ContentsResult::Found;
    std::string text;
    if (probed) {
        const PartitionContents& c = *tables->wholeDisk;
        text = "the whole disk holds " + DisplayedName(c.type) + (c.version.empty() ? "" : " ") +
               DisplayedName(c.version) + ", no partition table";
    }
    else if (bootSector != nullptr)
        text = std::string("sector 0 is a ") + bootSector +
               " boot sector: a file system on the whole disk, not a partition table";
    if (!text.empty())
        tables->walk.findings.push_back(MakeFinding(FindingCode::WholeDiskFilesystem, std::nullopt, text));
    else
        tables->walk.findings.push_back(MakeFinding(FindingCode::NoTable, std::nullopt,
                                                    "the disk holds no partition table: sector 0 has no 55 AA "
                                                    "signature"));
    return true;
}

// In the GPT view of a check: the MBR's own findings, from a walk whose
// records are not shown. A walk that fails leaves them unchecked.
void CheckMbrBesideGpt(DiskSectorRW& disk, const DriveReadOptions& options, DriveTables* tables)
{
    std::vector<PartitionInfo> records;
    MbrWalkFindings walk;
    if (!ReadMbrTables(disk, options.showContainers, &records, &walk)) {
        tables->unchecked.push_back("MBR entries not checked: the MBR could not be read");
        return;
    }
    auto take = [&](const Finding& f) {
        if (MadeByTheOtherTable(f, FindingTable::Mbr))
            tables->mbrBesideGpt.push_back(FromTheOtherTable(f, "MBR"));
    };
    for (const ChainBreak& b : walk.breaks)
        take(b.finding);
    for (const Finding& f : walk.findings)
        take(f);
}

// Whether a finding follows only from reading a table at a sector size it
// was not written for: every place it names is off by the ratio of the two,
// so its EBRs, its GPT and its ends are looked for in the wrong sectors.
// What the entries say whatever the unit (their types and boot indicators,
// an 0xEE entry at 1, which of them overlap) and what the kernel uses still
// hold.
bool FollowsFromTheSectorSize(FindingCode code)
{
    switch (code) {
    case FindingCode::PastEnd:
    case FindingCode::LogicalOutsideExtended:
    case FindingCode::EbrLinkOutside:
    case FindingCode::EbrLoop:
    case FindingCode::EbrNoSignature:
    case FindingCode::EbrSelf:
    case FindingCode::EbrEmptyUnsigned:
    case FindingCode::Misaligned:
    case FindingCode::NotMibAligned:
    case FindingCode::HybridMismatch:
    case FindingCode::PmbrSize:
    case FindingCode::GptPrimaryInvalid:
    case FindingCode::GptBackupInvalid:
    case FindingCode::GptBackupMisplaced:
    case FindingCode::DiskShrunk:
    case FindingCode::GptHeadersDiffer:
    case FindingCode::GptInvalid:
    case FindingCode::GptReversed:
    case FindingCode::GptOutsideUsable:
        return true;
    default:
        return false;
    }
}

// Beside sector-size-mismatch, the findings that follow from the wrong size
// alone are left out, and its text says how many.
void LeaveOutWhatTheSizeMade(Finding mismatch, std::vector<Finding>* found)
{
    const auto kept = std::remove_if(found->begin(), found->end(),
                                     [](const Finding& f) { return FollowsFromTheSectorSize(f.code); });
    const std::size_t left = static_cast<std::size_t>(found->end() - kept);
    found->erase(kept, found->end());
    if (left != 0)
        mismatch.text += FormatText(" (%zu %s that follow%s only from reading it at the wrong size %s left out)", left,
                                    left == 1 ? "finding" : "findings", left == 1 ? "s" : "",
                                    left == 1 ? "is" : "are");
    found->push_back(std::move(mismatch));
}

}  // namespace

std::uint32_t TableSectorSizeOf(int driveNumber)
{
    DiskSectorAccess disk;
    if (!disk.OpenPhysicalDrive(driveNumber))
        return 0;
    return FindTableSectorSize(disk.Device());  // the destructor closes it
}

DriveError ReadDriveTables(DiskSectorRW& disk, const DriveReadOptions& options, std::vector<PartitionInfo>* records,
                           DriveTables* tables)
{
    *tables = DriveTables{};
    records->clear();
    // The GPT view reads sector 0 itself: on a disk whose GPT is valid it
    // needs no MBR walk, so the listing reads the MBR, the header, the entry
    // array and the backup header with its array, and no more (a block
    // device's kernel view reads /sys beside).
    bool ok = false;
    std::uint64_t bytes = 0;
    std::vector<std::uint8_t> sector0(disk.GetSectorSize());
    if (!options.gpt) {
        ok = ReadMbrTables(disk, options.showContainers, records, &tables->walk);
        if (ok)
            RecogniseIsoImage(disk, tables);
        if (ok)
            CompareKernelView(disk, tables);
        if (ok && options.checkGpt)
            CheckGptBehindMbr(disk, tables);
        tables->mbrSignature = tables->walk.diskSignature;
    } else if (!disk.GetLength(&bytes) || sector0.size() < kSectorSize) {
        // Nothing read: no reason to give beyond the message.
    } else if (!disk.ReadSector(0, sector0.data(), static_cast<std::uint32_t>(sector0.size()))) {
        // A disk shorter than one sector holds no table; one that is long
        // enough failed to give it.
        tables->walk.mbrReadFailed = bytes >= sector0.size();
        tables->walk.mbrReadError = disk.LastReadError();
    } else if (HasTableSignature(sector0.data()) && WholeDiskFileSystemName(sector0.data()) == nullptr) {
        tables->mbrSignature = MbrDiskSignature(sector0.data());
        tables->protectiveMbr = HasProtectiveEntry(sector0.data());
        if (tables->protectiveMbr && ReadGptTable(disk, sector0.data(), bytes, &tables->gpt)) {
            tables->table = DriveTable::Gpt;
            tables->gptDiskGuid = tables->gpt.diskGuid;
            ok = true;
            if (options.checkGpt)
                CheckMbrBesideGpt(disk, options, tables);
        } else if (!tables->protectiveMbr && ReadGptBesideMbr(disk, sector0.data(), bytes, tables)) {
            ok = true;
        } else {
            ok = ReadMbrTables(disk, options.showContainers, records, &tables->walk);
            if (ok)
                RecogniseIsoImage(disk, tables);
            if (ok && options.checkGpt && tables->protectiveMbr)
                tables->unchecked.push_back(tables->gpt.readFailed
                                                ? "GPT entries not checked: the GPT could not be read"
                                                : "GPT entries not checked: the GPT is not valid");
        }
        if (ok)
            CompareKernelView(disk, tables);
    } else {
        // No table in sector 0: the walk says whether a file system's boot
        // sector stands there instead.
        ReadMbrTables(disk, options.showContainers, records, &tables->walk);
    }
    if (!ok && options.tableless && !tables->walk.mbrReadFailed && ReadWithoutTable(disk, options, tables)) {
        ok = true;
        CompareKernelView(disk, tables);
    }
    if (ok && options.contents && tables->table != DriveTable::None) {
        ReadDriveContents(disk, *records, tables);
        tables->contentsFindings = TypeContentsFindings(*records, *tables);
    }
    if (ok && MayBeWrittenForAnotherSize(*tables))
        tables->writtenFor = FindTableSectorSize(disk, &tables->writtenForReadError);
    // A GPT looked for at the wrong size is not there to check: say why.
    if (tables->writtenFor != 0)
        for (std::string& text : tables->unchecked)
            if (text.starts_with("GPT entries not checked"))
                text = FormatText("GPT entries not checked: the table was written for %" PRIu32 "-byte sectors",
                                  tables->writtenFor);
    return ok ? DriveError::None : DriveError::Table;
}

bool TablesReadWhole(const DriveTables& tables)
{
    for (const ChainBreak& b : tables.walk.breaks)
        if (b.finding.code == FindingCode::EbrUnreadable)
            return false;
    return !(tables.protectiveMbr && tables.table != DriveTable::Gpt && tables.gpt.readFailed) &&
           !tables.gptBehindMbrReadFailed && tables.contentsUnread.empty();
}

std::vector<Finding> TableFindings(const DriveTables& tables)
{
    std::vector<Finding> found;
    if (tables.table == DriveTable::None) {
        found = tables.walk.findings;
    } else if (tables.table == DriveTable::Gpt) {
        found = tables.gpt.findings;
        found.insert(found.end(), tables.mbrBesideGpt.begin(), tables.mbrBesideGpt.end());
    } else {
        for (const ChainBreak& b : tables.walk.breaks)
            found.push_back(b.finding);
        found.insert(found.end(), tables.walk.findings.begin(), tables.walk.findings.end());
        // The MBR's own checks already said what its 0xEE entry looks like;
        // of the GPT only why it is not used is told.
        for (const Finding& f : tables.gpt.findings)
            if (f.code == FindingCode::GptInvalid || f.code == FindingCode::GptUnreadable ||
                f.code == FindingCode::DiskShrunk)
                found.push_back(f);
        found.insert(found.end(), tables.gptBehindMbr.begin(), tables.gptBehindMbr.end());
    }
    found.insert(found.end(), tables.kernel.begin(), tables.kernel.end());
    found.insert(found.end(), tables.contentsFindings.begin(), tables.contentsFindings.end());
    if (tables.writtenFor != 0)
        LeaveOutWhatTheSizeMade(SectorSizeMismatch(tables.writtenFor, tables.kernelRules.has_value()), &found);
    if (tables.writtenForReadError != 0)
        found.push_back(SectorSizeUnreadable(tables.writtenForReadError));
    SortFindings(&found);
    return found;
}
