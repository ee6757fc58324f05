// The listing of slicewatcher-list: each drive's path, caption and partition
// details as the window shows them, as text or as JSON.
#include "cli/drive_listing.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "base/format_text.h"
#include "base/terminal_text.h"
#include "cli/console_text.h"
#include "cli/identity_json.h"
#include "cli/json_writer.h"
#include "cli/prometheus_writer.h"
#include "disk/drive_identity.h"
#include "disk/drive_map.h"
#include "disk/read_error.h"
#include "disk/udisks_open.h"
#include "drive/check_texts.h"
#include "drive/contents_texts.h"
#include "drive/disk_id_clones.h"
#include "drive/drive_texts.h"
#include "drive/drive_view.h"
#include "drive/identity_texts.h"
#include "partition/gpt_attributes.h"
#include "partition/gpt_types.h"

namespace {

// Raised whenever a key changes its meaning or goes away; added keys keep it.
constexpr int kListingSchemaVersion = 1;

// The whole reason a drive was not read: the window's message and, for a
// failed open, why it failed (what udisks2 answered included). Called right
// after the drive's failed read, so that the reason of a failed open is still
// at hand.
std::string ErrorText(const DriveView& view)
{
    std::string text = DriveErrorText(view);
    if (view.osError != 0)
        text += " (" + OpenFailureReason(view.osError) + ")";
    return text;
}

void ReportError(const DriveEntry& drive, const std::string& errorText)
{
    PrintText(stderr, "%s: %s\n", TerminalText(drive.path).c_str(), errorText.c_str());
}

// What the drive's tables could not give, or gave oddly: each on a line of
// its own. The drive's text and JSON still list what was read.
void ReportFindings(const DriveEntry& drive, const DriveView& view)
{
    const std::string path = TerminalText(drive.path);
    for (const std::string& text : UnreadTexts(view.tables.walk))
        PrintText(stderr, "%s: %s\n", path.c_str(), text.c_str());
    for (const std::string& text : view.tables.contentsUnread)
        PrintText(stderr, "%s: %s\n", path.c_str(), text.c_str());
    // The table's own faults say what they did ("was cut", "are missing");
    // a GPT copy that could not be read is only a warning beside the other.
    for (const std::string& text : ChainWarningTexts(view.tables.walk))
        PrintText(stderr, "%s: %s\n", path.c_str(), text.c_str());
    for (const std::string& text : view.tables.gpt.readWarnings)
        PrintText(stderr, "%s: warning: %s\n", path.c_str(), text.c_str());
    // The GPT behind the MBR view's 0xEE entry, read for the findings.
    if (view.tables.gptBehindMbrReadFailed)
        PrintText(stderr, "%s: no valid GUID partition table: %s\n", path.c_str(),
                  view.tables.gptBehindMbrError.c_str());
    for (const std::string& text : view.tables.gptBehindMbrReadWarnings)
        PrintText(stderr, "%s: warning: %s\n", path.c_str(), text.c_str());
}

// The GPT view could not use the disk's GPT: say why, and list its MBR.
void ReportGptError(const DriveEntry& drive, const DriveView& view)
{
    PrintText(stderr, "%s: no valid GUID partition table: %s\n", TerminalText(drive.path).c_str(),
              view.tables.gpt.error.c_str());
}

// The JSON listing's keys of a drive differ with its table; the texts do not.
bool ShowsGpt(const DriveView& view)
{
    return view.table == DriveTable::Gpt;
}

// Which disk the drive is, under its path (the contents view and a check);
// nothing for the sample disk, nor where the line is not asked for.
void AppendDriveLine(const std::string& driveLine, std::string& out)
{
    if (driveLine.empty())
        return;
    out += driveLine;
    out += '\n';
}

// Each drive starts with a line naming its path, so that several drives can
// be told apart. The caption and the partitions follow only for a drive whose
// length and table were both read: the window sets its caption only then.
void WriteText(const DriveEntry& drive, const DriveView& view, const std::string& driveLine, std::string& out)
{
    out += TerminalText(drive.path);
    out += '\n';
    AppendDriveLine(driveLine, out);
    if (view.caption.empty())
        return;
    out += view.caption;
    out += '\n';
    for (const DriveRow& row : view.rows) {
        out += '\n';
        out += DetailsText(row, "\n");
        out += '\n';
    }
    // A disk without a partition table whose probe found nothing: the
    // contents view says so (a found file system is its one row).
    if (view.tables.wholeDisk && view.rows.empty()) {
        out += '\n';
        for (const std::string& line : WholeDiskLines(*view.tables.wholeDisk))
            out += line + '\n';
    }
}

// A check: the drive's path with the counts of its findings, then each
// finding on a line of its own, in the order they are held.
void WriteCheckText(const DriveEntry& drive, const DriveView& view, const std::string& driveLine, std::string& out)
{
    out += TerminalText(drive.path);
    if (view.error != DriveError::None || !view.haveBytes) {
        out += ": could not be read\n";
        AppendDriveLine(driveLine, out);
        return;
    }
    out += ": " + FindingCountsText(view.findings) + "\n";
    AppendDriveLine(driveLine, out);
    for (const Finding& f : view.findings) {
        out += FindingLine(f) + "\n";
        // Quoted for a shell, which also keeps a control character in the
        // path from reaching the terminal raw.
        if (!f.fix.empty())
            out += "    to fix: " + FixCommandLine(f.fix, drive.path) + "\n";
    }
    for (const std::string& text : view.tables.unchecked)
        out += "  " + text + "\n";
}

void WriteChs(JsonWriter& w, const char* key, ChsAddress chs)
{
    w.Key(key);
    w.BeginObject();
    w.Key("cylinder");
    w.Int(chs.cylinder);
    w.Key("head");
    w.Int(chs.head);
    w.Key("sector");
    w.Int(chs.sector);
    w.EndObject();
}

void WriteStrings(JsonWriter& w, const char* key, const std::vector<std::string>& texts)
{
    w.Key(key);
    w.BeginArray();
    for (const std::string& text : texts)
        w.String(text);
    w.EndArray();
}

// The contents line's case as a word; null for an extended container,
// which has no contents of its own.
void WriteContentsState(JsonWriter& w, const PartitionContents* c)
{
    w.Key("contentsState");
    if (c == nullptr) {
        w.Null();
        return;
    }
    switch (c->result) {
    case ContentsResult::Found:
        w.String("found");
        break;
    case ContentsResult::None:
        w.String("none");
        break;
    case ContentsResult::Ambiguous:
        w.String("ambiguous");
        break;
    case ContentsResult::Unknown:
        w.String("unknown");
        break;
    case ContentsResult::Error:
        w.String("error");
        break;
    }
}

// In the contents view: a partition's contents (null where nothing was
// found, where this platform cannot tell, or for an extended container),
// why they could not be read, and, where several kinds claim it, which;
// then which of those cases it is and where the partition is mounted,
// whatever its contents. "contents" and what goes with it of one range
// probed, or null.
void WriteContentsOf(JsonWriter& w, const PartitionContents* c)
{
    auto stringOrNull = [&w](const std::string& text) { text.empty() ? w.Null() : w.String(text); };
    w.Key("contents");
    if (c == nullptr || c->result != ContentsResult::Found) {
        w.Null();
    } else {
        w.BeginObject();
        w.Key("type");
        stringOrNull(c->type);
        w.Key("usage");
        stringOrNull(c->usage);
        w.Key("version");
        stringOrNull(c->version);
        w.Key("label");
        stringOrNull(c->label);
        w.Key("uuid");
        stringOrNull(c->uuid);
        WriteStrings(w, "mounts", c->mounts);
        w.EndObject();
    }
    if (c != nullptr && c->result == ContentsResult::Error) {
        w.Key("contentsError");
        w.String(ReadErrorText(c->error));
    }
    if (c != nullptr && c->result == ContentsResult::Ambiguous)
        WriteStrings(w, "contentsAmbiguous", c->candidates);
    WriteContentsState(w, c);
    WriteStrings(w, "mounts", c != nullptr ? c->mounts : std::vector<std::string>{});
    if (c != nullptr && c->result == ContentsResult::None && !c->partitionTable.empty()) {
        w.Key("contentsPartitionTable");
        w.String(c->partitionTable);
    }
}

void WriteContents(JsonWriter& w, const DriveTables& tables, std::size_t k)
{
    WriteContentsOf(w, k < tables.contents.size() && tables.contents[k] ? &*tables.contents[k] : nullptr);
}

// The gaps of the table shown, in disk order.
void WriteFree(JsonWriter& w, const std::vector<FreeSpan>& free)
{
    w.Key("free");
    w.BeginArray();
    for (const FreeSpan& span : free) {
        w.BeginObject();
        w.Key("lbaStart");
        w.UInt(span.lbaStart);
        w.Key("lbaEnd");
        w.UInt(span.lbaEnd);
        w.Key("sectorCount");
        w.UInt(span.SectorCount());
        w.EndObject();
    }
    w.EndArray();
}

// The GPT view's account of the table behind a protective MBR.
void WriteGptTable(JsonWriter& w, const DriveTables& tables)
{
    const GptTable& gpt = tables.gpt;
    w.Key("gpt");
    w.BeginObject();
    if (tables.table != DriveTable::Gpt) {
        w.Key("error");
        w.String(gpt.error);
        w.EndObject();
        return;
    }
    w.Key("header");
    w.String(gpt.header == GptHeaderUsed::Backup ? "backup" : "primary");
    w.Key("mbr");
    w.String(tables.gptBesideMbr ? "none" : gpt.hybridMbr ? "hybrid" : "protective");
    w.Key("diskGuid");
    w.String(FormatGuid(gpt.diskGuid));
    w.Key("firstUsable");
    w.UInt(gpt.firstUsable);
    w.Key("lastUsable");
    w.UInt(gpt.lastUsable);
    w.Key("entryCount");
    w.UInt(gpt.entryCount);
    w.Key("entrySize");
    w.UInt(gpt.entrySize);
    WriteStrings(w, "warnings", gpt.warnings);
    w.EndObject();
}

// A GPT entry, with the keys of an MBR record where they mean the same.
void WriteGptPartition(JsonWriter& w, const DriveTables& tables, std::size_t k, bool contentsView)
{
    const GptTable& gpt = tables.gpt;
    const GptPartition& part = gpt.partitions[k];
    const std::uint64_t count = GptSectorCount(part);
    w.BeginObject();
    w.Key("index");
    w.UInt(part.index);
    w.Key("parentSlot");
    w.Int(0);
    w.Key("chsStart");
    w.Null();
    w.Key("chsEnd");
    w.Null();
    w.Key("type");
    w.Int(GptMbrType(part));
    w.Key("typeName");
    w.String(GptTypeName(part.typeGuid));
    w.Key("typeCode");
    w.String(GptTypeCode(part.typeGuid));
    w.Key("typeGuid");
    w.String(FormatGuid(part.typeGuid));
    w.Key("partGuid");
    w.String(FormatGuid(part.partGuid));
    w.Key("name");
    w.String(part.name);
    w.Key("attributes");
    w.String(FormatText("%016" PRIX64, part.attributes));
    if (part.attributes != 0)  // absent, as the details line is, when no bit is set
        WriteStrings(w, "attributeNames", GptAttributeNames(part.typeGuid, part.attributes));
    w.Key("active");
    w.Bool((part.attributes & 4) != 0);
    w.Key("sectorsBefore");
    w.UInt(part.firstLba);
    w.Key("sectorCount");
    w.UInt(count);
    w.Key("lbaStart");
    w.UInt(part.firstLba);
    w.Key("lbaEnd");
    w.UInt(part.firstLba + count);
    WriteStrings(w, "problems", part.problems);
    w.Key("details");
    w.String(FormatGptDetails(part, gpt));
    if (contentsView)
        WriteContents(w, tables, k);
    w.EndObject();
}

// An MBR record, as the window shows it.
void WriteMbrPartition(JsonWriter& w, std::size_t index, const PartitionInfo& rec, std::uint32_t sectorSize,
                       const DriveTables& tables, bool contentsView)
{
    w.BeginObject();
    w.Key("index");
    w.UInt(index);
    w.Key("parentSlot");
    w.Int(rec.parentSlot);
    WriteChs(w, "chsStart", rec.chsStart);
    WriteChs(w, "chsEnd", rec.chsEnd);
    w.Key("type");
    w.Int(rec.type);
    w.Key("typeName");
    w.String(rec.typeName);
    w.Key("active");
    w.Bool(rec.active != 0);
    w.Key("sectorsBefore");
    w.UInt(rec.sectorsBefore);
    w.Key("sectorCount");
    w.UInt(rec.sectorCount);
    w.Key("lbaStart");
    w.UInt(rec.lbaStart);
    w.Key("lbaEnd");
    w.UInt(rec.lbaEnd);
    w.Key("details");
    w.String(FormatDetails(rec, "\r\n", sectorSize));
    if (contentsView)
        WriteContents(w, tables, index);
    w.EndObject();
}

// The physical sector size, and what the readers found, in a listing's order.
void WriteFindings(JsonWriter& w, const DriveView& view, const std::string& path)
{
    w.Key("physicalSectorSize");
    view.haveBytes ? w.UInt(view.physicalSectorSize) : w.Null();
    w.Key("findings");
    w.BeginArray();
    for (const Finding& f : view.findings) {
        w.BeginObject();
        w.Key("code");
        w.String(FindingCodeName(f.code));
        w.Key("severity");
        w.String(FindingSeverityName(f.severity));
        w.Key("partition");
        f.partition ? w.UInt(*f.partition) : w.Null();
        // Only where the finding has them: a second partition, the sectors.
        if (f.otherPartition) {
            w.Key("otherPartition");
            w.UInt(*f.otherPartition);
        }
        if (f.lbaStart) {
            w.Key("lbaStart");
            w.UInt(*f.lbaStart);
            w.Key("lbaEnd");
            w.UInt(f.lbaEnd);
        }
        w.Key("text");
        w.String(f.text);
        if (!f.fix.empty()) {
            w.Key("fix");
            w.String(FixCommandLine(f.fix, path));
        }
        w.EndObject();
    }
    w.EndArray();
    // Only where a table could not be checked: what was left, and why.
    if (!view.tables.unchecked.empty()) {
        w.Key("unchecked");
        w.BeginArray();
        for (const std::string& text : view.tables.unchecked)
            w.String(text);
        w.EndArray();
    }
}

void WriteJson(const DriveEntry& drive, const DriveView& view, const DriveIdentity& identity,
               const std::string& errorText, bool gptView, bool contentsView, JsonWriter& w)
{
    std::string name = DriveEntryText(view.number);
    w.BeginObject();
    w.Key("number");
    w.Int(view.number);
    w.Key("path");
    w.String(drive.path);
    w.Key("name");
    w.String(name);
    w.Key("bytes");
    view.haveBytes ? w.UInt(view.bytes) : w.Null();
    w.Key("sectorSize");
    view.haveBytes ? w.UInt(view.sectorSize) : w.Null();
    // A caption only where the text listing and the window show one: for a
    // drive whose length and table were both read.
    const bool read = view.error == DriveError::None;
    w.Key("caption");
    view.caption.empty() ? w.Null() : w.String(view.caption);
    w.Key("error");
    // A drive read only in part keeps its caption and says what is missing.
    const std::string error = read ? DriveErrorText(view) : errorText;
    error.empty() ? w.Null() : w.String(error);
    w.Key("table");
    if (read && view.table == DriveTable::None)
        w.Null();
    else
        w.String(ShowsGpt(view) ? "gpt" : "mbr");
    if (gptView && (view.tables.protectiveMbr || view.tables.gptBesideMbr))
        WriteGptTable(w, view.tables);
    w.Key("partitions");
    w.BeginArray();
    if (ShowsGpt(view)) {
        for (std::size_t k = 0; k < view.tables.gpt.partitions.size(); ++k)
            WriteGptPartition(w, view.tables, k, contentsView);
    } else {
        for (std::size_t k = 0; k < view.partitions.size(); ++k)
            WriteMbrPartition(w, k, view.partitions[k], view.sectorSize, view.tables, contentsView);
    }
    w.EndArray();
    if (contentsView)
        WriteFree(w, view.tables.free);
    // A disk without a table, probed whole.
    if (view.tables.wholeDisk) {
        w.Key("wholeDisk");
        w.BeginObject();
        WriteContentsOf(w, &*view.tables.wholeDisk);
        w.EndObject();
    }
    std::vector<std::string> warnings = WarningTexts(view.tables.walk, view.tables.gpt);
    warnings.insert(warnings.end(), view.tables.gptBehindMbrReadWarnings.begin(),
                    view.tables.gptBehindMbrReadWarnings.end());
    WriteStrings(w, "warnings", warnings);
    WriteFindings(w, view, drive.path);
    WriteIdentity(w, identity, view.tables);
    w.EndObject();
}

// A drive's series for the Prometheus format.
PrometheusDrive PrometheusRecord(const DriveEntry& drive, const DriveView& view, const DriveIdentity& identity,
                                 double seconds)
{
    PrometheusDrive d;
    d.path = drive.path;
    const DriveTables& tables = view.tables;
    // The most durable name first; an MBR signature of zero names no disk.
    d.id = !identity.byId.empty()               ? identity.byId
           : tables.gptDiskGuid                 ? FormatGuid(*tables.gptDiskGuid)
           : tables.mbrSignature.value_or(0) != 0 ? FormatText("%08x", *tables.mbrSignature)
                                                  : drive.path;
    d.readable = view.error == DriveError::None && view.haveBytes;
    d.findings = view.findings;
    d.partitions = ShowsGpt(view) ? tables.gpt.partitions.size() : view.partitions.size();
    d.checkSeconds = seconds;
    if (!tables.free.empty() || !tables.contents.empty()) {
        std::uint64_t bytes = 0;
        for (const FreeSpan& span : tables.free)
            bytes += span.SectorCount() * view.sectorSize;
        d.unallocatedBytes = bytes;
    }
    // Only a block device has a kernel's view to agree with.
    if (!identity.path.empty() && identity.transport != "file") {
        bool agrees = true;
        for (const Finding& f : view.findings)
            // The partitions the kernel adds from a label in a slice are
            // its own reading of the same table.
            agrees = agrees && (f.code == FindingCode::KernelLabelPartitions ||
                                !std::string_view(FindingCodeName(f.code)).starts_with("kernel-"));
        d.kernelAgrees = agrees;
    }
    return d;
}

// A drive whose table identity an earlier drive of the run has too.
void AddCloneFindings(const DriveEntry& drive, const DriveIdentity& identity, DiskIdClones* clones, DriveView* view)
{
    DiskIdOf id;
    id.number = drive.number;
    id.path = TerminalText(drive.path);
    // Where the system tells no device or file, the path as given.
    id.device = identity.path.empty() ? drive.path : identity.path;
    id.backingFile = identity.backingFile;
    id.gptDiskGuid = view->tables.gptDiskGuid;
    id.mbrSignature = view->tables.mbrSignature;
    std::vector<Finding> found = clones->Add(id);
    if (found.empty())
        return;
    view->findings.insert(view->findings.end(), found.begin(), found.end());
    SortFindings(&view->findings);
}

}  // namespace

bool ListDrives(const ListingOptions& opt, const ListingSink& write, int* findingBits)
{
    bool allRead = true;
    JsonWriter json;
    if (opt.json) {
        json.BeginObject();
        // The version of docs/slicewatcher-list.schema.json this output follows.
        json.Key("schemaVersion");
        json.Int(kListingSchemaVersion);
        json.Key("drives");
        json.BeginArray();
        if (!write(json.TakeText()))
            return false;
    }
    bool first = true;
    std::vector<PrometheusDrive> prometheus;
    DiskIdClones clones;
    // Each drive under its own number, which on Windows is its
    // PhysicalDrive number: gaps stay gaps.
    for (const DriveEntry& drive : DriveMap::Get().Entries()) {
        DriveReadOptions options;
        options.showContainers = opt.containers;
        options.gpt = opt.gpt;
        // A script reads the same findings from every JSON listing as from
        // a check; the text listing shows none, so it does not read for them.
        options.checkGpt = opt.check || opt.json || opt.prometheus;
        options.contents = opt.contents;
        options.rows = !opt.json && !opt.check && !opt.prometheus;
        options.tableless = true;
        const auto started = std::chrono::steady_clock::now();
        DriveView view = ReadDriveView(drive.number, options);
        std::string errorText;
        if (view.error != DriveError::None) {
            allRead = false;
            errorText = ErrorText(view);
            ReportError(drive, errorText);
        } else {
            // A check tells the findings on stdout instead.
            if (!opt.check && GptViewFellBack(view))
                ReportGptError(drive, view);
            if (!opt.check)
                ReportFindings(drive, view);
            allRead = allRead && TablesReadWhole(view.tables);
        }
        // The default text listing stays as it always was: no identity.
        const bool wantsIdentity = opt.json || opt.check || opt.contents || opt.prometheus;
        const DriveIdentity identity = wantsIdentity ? LookUpDriveIdentity(drive) : DriveIdentity{};
        if (options.checkGpt && view.error == DriveError::None)
            AddCloneFindings(drive, identity, &clones, &view);
        if (findingBits != nullptr)
            *findingBits |= CheckStatusBits(view.findings);
        if (opt.prometheus) {
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            prometheus.push_back(PrometheusRecord(drive, view, identity, took.count()));
            continue;
        }
        const std::string driveLine =
            wantsIdentity ? DriveIdentityLine(identity, view.haveBytes ? std::optional(view.bytes) : std::nullopt)
                          : std::string();
        std::string text;
        if (opt.json) {
            WriteJson(drive, view, identity, errorText, opt.gpt, opt.contents, json);
            text = json.TakeText();
        } else if (opt.check) {
            WriteCheckText(drive, view, driveLine, text);
        } else {
            // A blank line between the drives.
            if (!first)
                text += '\n';
            WriteText(drive, view, driveLine, text);
        }
        first = false;
        if (!write(text))
            return false;
    }
    if (opt.prometheus && !write(PrometheusText(prometheus)))
        return false;
    if (opt.json) {
        json.EndArray();
        json.EndObject();
        if (!write(json.TakeText() + "\n"))
            return false;
    }
    return allRead;
}

bool ListDrives(const ListingOptions& opt, std::string* out, int* findingBits)
{
    out->clear();
    return ListDrives(
        opt,
        [out](std::string_view piece) {
            out->append(piece);
            return true;
        },
        findingBits);
}
