#include "drive/drive_view.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/number_text.h"
#include "disk/disk_sector_access.h"
#include "drive/contents_texts.h"
#include "drive/drive_texts.h"
#include "drive/legend_table.h"
#include "partition/gpt_types.h"

namespace {

// The details text, made with LF breaks, as lines: no name in it holds a
// line break (DisplayedName replaces every control character).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    lines.reserve(8);  // a record's seven lines, or a GPT entry's first ones
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.emplace_back(text, from, at - from);
    lines.emplace_back(text, from);
    return lines;
}

// Whether the rows' builder should give up: asked every few hundred rows.
bool GivenUp(const std::atomic<bool>* giveUp, std::size_t k)
{
    return giveUp != nullptr && k % 256 == 0 && giveUp->load(std::memory_order_relaxed);
}

// The one row of a disk without a partition table whose contents were found.
DriveRow WholeDiskRow(const PartitionContents& contents, std::uint64_t sectors)
{
    DriveRow row;
    row.lbaStart = row.barStart = 0;
    row.lbaEnd = row.barEnd = sectors;
    row.typeName = "Whole disk";
    row.colour = kLegendOtherColor;
    row.details = WholeDiskLines(contents);
    row.spokenName = row.details.front();
    return row;
}

// The rows of the table shown, in table order, with the contents lines of
// the contents view; none once giveUp is set.
std::vector<DriveRow> PartitionRows(const DriveView& view, const std::atomic<bool>* giveUp = nullptr)
{
    std::vector<DriveRow> rows;
    const DriveTables& tables = view.tables;
    if (view.table == DriveTable::Gpt) {
        for (std::size_t k = 0; k < tables.gpt.partitions.size(); ++k) {
            if (GivenUp(giveUp, k))
                return {};
            rows.push_back(GptEntryRow(tables.gpt.partitions[k], tables.gpt, k, view.Sectors(), kLegendOtherColor));
        }
    } else if (view.table == DriveTable::None) {
        // A disk without a table, probed whole: one row for all of it.
        if (tables.wholeDisk && tables.wholeDisk->result == ContentsResult::Found)
            rows.push_back(WholeDiskRow(*tables.wholeDisk, view.Sectors()));
        return rows;
    } else {
        for (std::size_t k = 0; k < view.partitions.size(); ++k)
            rows.push_back(MbrRecordRow(view.partitions[k], k, view.sectorSize, kLegendOtherColor));
    }
    for (std::size_t k = 0; k < rows.size() && k < tables.contents.size(); ++k)
        if (tables.contents[k])
            for (const std::string& line : ContentsLines(*tables.contents[k]))
                rows[k].details.push_back(line);
    return rows;
}

// The partitions' rows with every gap before the first row that starts at or
// after its end, the rest after the last: disk order, as long as the table
// lists its partitions in that order.
std::vector<DriveRow> WithGaps(std::vector<DriveRow> partitions, const std::vector<FreeSpan>& free,
                               std::uint32_t sectorSize)
{
    std::vector<DriveRow> rows;
    std::size_t gap = 0;
    for (DriveRow& row : partitions) {
        for (; gap < free.size() && free[gap].lbaEnd <= row.lbaStart; ++gap)
            rows.push_back(GapRow(free[gap], sectorSize));
        rows.push_back(std::move(row));
    }
    for (; gap < free.size(); ++gap)
        rows.push_back(GapRow(free[gap], sectorSize));
    return rows;
}

// The view's findings grouped by the partition they name, each group in the
// view's order: findings[first[p]] up to findings[first[p + 1]] name
// partition p. Counted, then placed, so that a table with a finding for
// each of its thousands of entries costs a pass over each, not rows times
// findings.
struct FindingsByPartition {
    std::vector<std::size_t> first;
    std::vector<const Finding*> findings;
};

// The partitions below `partitions` that a finding names: its own and, for
// one about two (an overlap), the other's too, so that both rows show it.
template <typename Each>
void ForRowsNamed(const Finding& f, std::size_t partitions, Each each)
{
    if (f.partition && *f.partition < partitions)
        each(*f.partition);
    if (f.otherPartition && *f.otherPartition < partitions && f.otherPartition != f.partition)
        each(*f.otherPartition);
}

FindingsByPartition GroupFindings(const DriveView& view)
{
    std::size_t partitions = 0;
    for (const DriveRow& row : view.rows)
        if (row.partition)
            partitions = std::max(partitions, *row.partition + 1);
    FindingsByPartition byPartition;
    byPartition.first.assign(partitions + 1, 0);
    for (const Finding& f : view.findings)
        ForRowsNamed(f, partitions, [&](std::size_t p) { ++byPartition.first[p + 1]; });
    for (std::size_t p = 0; p < partitions; ++p)
        byPartition.first[p + 1] += byPartition.first[p];
    byPartition.findings.resize(byPartition.first[partitions]);
    std::vector<std::size_t> next(byPartition.first.begin(), byPartition.first.end() - 1);
    for (const Finding& f : view.findings)
        ForRowsNamed(f, partitions, [&](std::size_t p) { byPartition.findings[next[p]++] = &f; });
    return byPartition;
}

// What only the row's place in the view says: its caption on selection, its
// findings, whether its details run long.
void PlaceRows(DriveView* view)
{
    const FindingsByPartition byPartition = GroupFindings(*view);
    for (std::size_t k = 0; k < view->rows.size(); ++k) {
        DriveRow& row = view->rows[k];
        if (row.kind != DriveRowKind::Gap) {
            // "%d - %s - %d", without a format to parse: a row each.
            std::string& caption = row.selectCaption;
            AppendSigned(caption, static_cast<int>(k));
            caption += " - ";
            caption += row.typeName;
            caption += " - ";
            AppendSigned(caption, row.typeKey);
        }
        if (row.partition)
            for (std::size_t i = byPartition.first[*row.partition]; i < byPartition.first[*row.partition + 1]; ++i)
                row.findings.push_back(*byPartition.findings[i]);
        view->longDetails = view->longDetails || row.details.size() > 7;
    }
    // A GPT entry's details run longer than the box even where no entry is used.
    view->longDetails = view->longDetails || view->table == DriveTable::Gpt;
}

}  // namespace

DriveRow MbrRecordRow(const PartitionInfo& rec, std::size_t position, std::uint32_t sectorSize,
                      std::uint32_t otherColor)
{
    DriveRow row;
    row.kind = IsExtendedType(rec.type) ? DriveRowKind::Container : DriveRowKind::Partition;
    row.lbaStart = rec.lbaStart;  // copies: the record is packed
    row.lbaEnd = rec.lbaEnd;
    row.barStart = row.lbaStart;
    row.barEnd = row.lbaEnd;
    row.typeKey = rec.type;
    row.typeName = rec.typeName;
    row.colour = LegendColorFor(rec.type, otherColor);
    row.details = Lines(FormatDetails(rec, "\n", sectorSize));
    row.spokenName = MbrSegmentName(rec, position, sectorSize);
    row.partition = position;
    return row;
}

DriveRow GptEntryRow(const GptPartition& part, const GptTable& table, std::size_t position,
                     std::uint64_t diskSectors, std::uint32_t otherColor)
{
    DriveRow row;
    const std::uint64_t count = GptSectorCount(part);
    row.lbaStart = part.firstLba;
    row.lbaEnd = part.firstLba + count;
    row.barStart = std::min(part.firstLba, diskSectors);
    row.barEnd = row.barStart + std::min(count, diskSectors - row.barStart);
    const std::uint8_t type = GptMbrType(part);
    row.typeKey = type;
    row.typeName = GptTypeName(part.typeGuid);
    // Type 0 is no MBR type but the legend's free space: an unknown type.
    row.colour = type == 0 ? otherColor : LegendColorFor(type, otherColor);
    row.details = Lines(FormatGptDetails(part, table, "\n"));
    row.spokenName = GptSegmentName(part, table.sectorSize);
    row.partition = position;
    return row;
}

DriveRow GapRow(const FreeSpan& span, std::uint32_t sectorSize)
{
    DriveRow row;
    row.kind = DriveRowKind::Gap;
    row.lbaStart = span.lbaStart;
    row.lbaEnd = span.lbaEnd;
    row.barStart = span.lbaStart;
    row.barEnd = span.lbaEnd;
    row.colour = LegendColorFor(0, kLegendOtherColor);
    row.details = Lines(FormatFreeDetails(span, sectorSize, "\n"));
    row.spokenName = UnallocatedSegmentName(span, sectorSize);
    return row;
}

std::string DetailsText(const DriveRow& row, const char* lineBreak)
{
    std::size_t length = 0;
    for (const std::string& line : row.details)
        length += line.size() + std::strlen(lineBreak);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < row.details.size(); ++i) {
        if (i > 0)
            text += lineBreak;
        text += row.details[i];
    }
    return text;
}

std::string DriveCaption(const DriveView& view, int driveNumber)
{
    std::string caption = FormatCaption(DriveEntryText(driveNumber), view.bytes);
    if (view.table == DriveTable::Gpt)
        caption += GptCaptionSuffix(view.tables.gpt);
    return caption;
}

bool GptViewFellBack(const DriveView& view)
{
    return view.tables.protectiveMbr && view.table != DriveTable::Gpt;
}

DriveView ReadDriveView(DiskSectorRW& disk, const DriveReadOptions& options, int driveNumber)
{
    DriveView view;
    view.number = driveNumber;
    if (!disk.GetLength(&view.bytes)) {
        view.error = DriveError::Capacity;
        return view;
    }
    view.haveBytes = true;
    view.sectorSize = disk.GetSectorSize();
    view.physicalSectorSize = disk.GetPhysicalSectorSize();
    DISK_GEOMETRY geometry{};
    view.geometryRead = disk.GetGeometry(&geometry);
    view.error = view.geometryRead ? ReadDriveTables(disk, options, &view.partitions, &view.tables)
                                   : DriveError::Table;
    if (view.error != DriveError::None)
        return view;
    view.table = view.tables.table;
    view.findings = TableFindings(view.tables);
    view.caption = DriveCaption(view, driveNumber);
    if (!options.rows)
        return view;
    view.rows = WithGaps(PartitionRows(view), view.tables.free, view.sectorSize);
    PlaceRows(&view);
    return view;
}

bool BuildDriveRows(DriveView* view, const std::atomic<bool>* giveUp)
{
    if (view->error != DriveError::None)
        return true;
    std::vector<DriveRow> partitions = PartitionRows(*view, giveUp);
    if (giveUp != nullptr && giveUp->load())
        return false;
    view->rows = WithGaps(std::move(partitions), view->tables.free, view->sectorSize);
    PlaceRows(view);
    return true;
}

DriveView ReadDriveView(int driveNumber, const DriveReadOptions& options)
{
    ResolveImageSectorSize(driveNumber);
    DiskSectorAccess disk;
    errno = 0;  // not every backend says why it failed
    if (!disk.OpenPhysicalDrive(driveNumber)) {
        DriveView view;
        view.number = driveNumber;
        view.error = DriveError::Open;
        view.osError = errno;
        return view;
    }
    return ReadDriveView(disk.Device(), options, driveNumber);  // the holder closes it
}
