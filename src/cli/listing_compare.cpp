// Reading a saved listing's drives, matching them with now's, and telling
// what moved between the two.
#include "cli/listing_compare.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "base/format_text.h"
#include "base/terminal_text.h"
#include "cli/json_writer.h"

namespace {

// The schema version this program writes and reads (drive_listing.cpp).
constexpr std::int64_t kListingSchemaVersion = 1;

// Used for GUIDs, so that a difference in letter case alone is no change. The cast to unsigned
// char is needed because toupper is undefined for negative values other than EOF.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A missing key, a null and a value of another kind all give the empty string, which the code
// below takes as "not known".
std::string Text(const JsonValue& object, std::string_view key)
{
    const JsonValue* v = object.Find(key);
    return v != nullptr ? std::string(v->StringOr()) : std::string();
}

// Reads one partition; false, with *error, where a key it needs is missing
// or of the wrong kind.
bool ReadPartition(const JsonValue& p, std::uint64_t sectorSize, ListedPartition* out, std::string* error)
{
    // The errors are the ends of sentences: ReadDrive puts "partition 2" before them and
    // ListedDrives "drive 0", which gives: drive 0 partition 2 has no whole number "type".
    if (p.kind != JsonValue::Kind::Object) {
        *error = "is not an object";
        return false;
    }
    // All four are checked before any is used, so the dereferences below need no test of their
    // own.
    for (const char* key : {"index", "lbaStart", "sectorCount", "type"}) {
        const JsonValue* v = p.Find(key);
        if (v == nullptr || !v->unsignedInteger) {
            *error = FormatText("has no whole number \"%s\"", key);
            return false;
        }
    }
    const std::uint64_t lba = *p.Find("lbaStart")->unsignedInteger;
    const std::uint64_t count = *p.Find("sectorCount")->unsignedInteger;
    // Dividing first keeps the test itself from overflowing. With 512-byte sectors the largest
    // start or count accepted is 36028797018963967 (2^55 - 1). sectorSize is not zero here, as
    // ReadDrive refuses a drive that has partitions and no sector size.
    if (lba > UINT64_MAX / sectorSize || count > UINT64_MAX / sectorSize) {
        *error = "lies past the bytes a number can hold";
        return false;
    }
    out->index = *p.Find("index")->unsignedInteger;
    out->startByte = lba * sectorSize;
    out->bytes = count * sectorSize;
    out->typeName = Text(p, "typeName");
    // A string in typeGuid marks a GPT partition; without one it is read as an MBR partition,
    // whose partGuid and name are not filled in.
    if (const JsonValue* guid = p.Find("typeGuid"); guid != nullptr && guid->kind == JsonValue::Kind::String) {
        out->type = Upper(guid->text);
        out->partGuid = Upper(Text(p, "partGuid"));
        out->name = Text(p, "name");
        out->flags = Text(p, "attributes");
        out->number = out->index;
    } else {
        // The number shown to people counts from one here, so index 0 is partition 1; a GPT
        // entry's index is shown as it is.
        out->number = out->index + 1;
        // At least two hex digits: type 7 becomes "0x07", type 131 "0x83".
        out->type = FormatText("0x%02llx", static_cast<unsigned long long>(*p.Find("type")->unsignedInteger));
        const JsonValue* active = p.Find("active");
        // A missing "active", or one that is not a boolean, counts as inactive.
        out->flags = active != nullptr && active->kind == JsonValue::Kind::Bool && active->boolean ? "active"
                                                                                                  : "inactive";
    }
    return true;
}

// Reads one drive. Only the path and the partitions array are required; table, error, identity and
// findings may be missing. On false, *out may be half filled, and the caller drops it.
bool ReadDrive(const JsonValue& d, ListedDrive* out, std::string* error)
{
    if (d.kind != JsonValue::Kind::Object) {
        *error = "is not an object";
        return false;
    }
    const JsonValue* path = d.Find("path");
    if (path == nullptr || path->kind != JsonValue::Kind::String) {
        *error = "has no \"path\"";
        return false;
    }
    out->path = path->text;
    out->table = Text(d, "table");
    out->error = Text(d, "error");
    // Without an identity these fields keep their defaults, and the drive can still be matched by
    // its path.
    if (const JsonValue* id = d.Find("identity"); id != nullptr && id->kind == JsonValue::Kind::Object) {
        out->byId = Text(*id, "byId");
        out->wwn = Text(*id, "wwn");
        out->serial = Text(*id, "serial");
        out->gptDiskGuid = Upper(Text(*id, "gptDiskGuid"));
        out->mbrSignature = Text(*id, "mbrSignature");
        // An all-zero signature tells no disk from another. Cleared, it is skipped as a key, so
        // two such disks are not taken for the same one.
        if (out->mbrSignature == "00000000")
            out->mbrSignature.clear();
        out->transport = Text(*id, "transport");
        out->identityPath = Text(*id, "path");
    }
    const JsonValue* parts = d.Find("partitions");
    if (parts == nullptr || parts->kind != JsonValue::Kind::Array) {
        *error = "has no \"partitions\" array";
        return false;
    }
    const JsonValue* sectorSize = d.Find("sectorSize");
    // A sector size that is missing or not a whole number becomes 0, which is accepted only for a
    // drive without partitions, where nothing is multiplied by it.
    const std::uint64_t size = sectorSize != nullptr && sectorSize->unsignedInteger ? *sectorSize->unsignedInteger : 0;
    if (size == 0 && !parts->items.empty()) {
        *error = "has partitions but no \"sectorSize\"";
        return false;
    }
    for (std::size_t k = 0; k < parts->items.size(); ++k) {
        ListedPartition p;
        std::string why;
        if (!ReadPartition(parts->items[k], size, &p, &why)) {
            *error = FormatText("partition %zu %s", k, why.c_str());
            return false;
        }
        // The order of the array must be kept, because findings name a partition by its position
        // in it and not by its index.
        out->partitions.push_back(std::move(p));
    }
    if (const JsonValue* findings = d.Find("findings"); findings != nullptr && findings->kind == JsonValue::Kind::Array) {
        for (const JsonValue& f : findings->items) {
            ListedFinding finding;
            finding.code = Text(f, "code");
            finding.severity = Text(f, "severity");
            finding.text = Text(f, "text");
            if (const JsonValue* part = f.Find("partition"); part != nullptr && part->unsignedInteger)
                finding.partition = *part->unsignedInteger;
            // An entry that is not an object ends here as well, since each lookup in it gives
            // nothing. The code is required because findings are matched by it.
            if (finding.code.empty()) {
                *error = "has a finding without a \"code\"";
                return false;
            }
            out->findings.push_back(std::move(finding));
        }
    }
    return true;
}

// The keys a drive is matched by, the most durable first. An image file
// has nothing but its path and its table's; a block device's path is only
// the name it has today.
using KeyOf = std::string (*)(const ListedDrive&);
// One way to recognize a drive: name is what the comparison reports as matchedBy, and key gives
// the drive's value, or an empty string where it has none to match by.
struct MatchKey {
    const char* name;
    KeyOf key;
};
// The order is the order of preference, as CompareListings tries one key on all drives before it
// goes on to the next.
const MatchKey kMatchKeys[] = {
    {"byId", [](const ListedDrive& d) { return d.byId; }},
    {"wwn", [](const ListedDrive& d) { return d.wwn; }},
    {"serial", [](const ListedDrive& d) { return d.serial; }},
    {"gptDiskGuid", [](const ListedDrive& d) { return d.gptDiskGuid; }},
    {"mbrSignature", [](const ListedDrive& d) { return d.mbrSignature; }},
    {"path",
     [](const ListedDrive& d) {
         // A drive with a known transport other than "file" gives no path key. One whose transport
         // is unknown still does, as it may have nothing better.
         if (d.transport != "file" && !d.transport.empty())
             return std::string();
         return d.identityPath.empty() ? d.path : d.identityPath;
     }},
    // The path as it was named, where the absolute one differs (a CI job's
    // checkout in another directory each run).
    {"path", [](const ListedDrive& d) { return d.transport == "file" ? d.path : std::string(); }},
};

// Starts a change about a partition with both of its names: index, which goes into the JSON, and
// number, which goes into the text.
Change PartitionChange(ChangeKind kind, const ListedPartition& p)
{
    Change c;
    c.kind = kind;
    c.partition = p.index;
    c.number = p.number;
    return c;
}

// A finding's change, naming its partition as the other changes do.
Change FindingChange(ChangeKind kind, const ListedFinding& f, const ListedDrive& drive)
{
    Change c;
    c.kind = kind;
    // The finding holds a position in the drive's partitions, so drive must be the one the finding
    // came from. A position past the end leaves the change without a partition instead of reading
    // outside the vector.
    if (f.partition && *f.partition < drive.partitions.size()) {
        c.partition = drive.partitions[*f.partition].index;
        c.number = drive.partitions[*f.partition].number;
    }
    c.finding = f;
    return c;
}

// Appends one change for each property that differs, so a partition that was both moved and
// resized gives two. Each change names the partition as it is now. A new index alone is not
// reported.
void ComparePartition(const ListedPartition& was, const ListedPartition& is, std::vector<Change>& out)
{
    if (was.startByte != is.startByte) {
        Change c = PartitionChange(ChangeKind::Moved, is);
        c.beforeNumber = was.startByte;
        c.afterNumber = is.startByte;
        out.push_back(c);
    }
    if (was.bytes != is.bytes) {
        Change c = PartitionChange(ChangeKind::Resized, is);
        c.beforeNumber = was.bytes;
        c.afterNumber = is.bytes;
        out.push_back(c);
    }
    // Only the type, name or flags text itself decides whether there is a change; the type's name
    // is carried along for display, and a difference in it alone counts for nothing.
    auto text = [&](ChangeKind kind, const std::string& before, const std::string& after) {
        if (before == after)
            return;
        Change c = PartitionChange(kind, is);
        c.before = before;
        c.after = after;
        if (kind == ChangeKind::Retyped) {
            c.typeNameBefore = was.typeName;
            c.typeNameAfter = is.typeName;
        }
        out.push_back(c);
    };
    text(ChangeKind::Retyped, was.type, is.type);
    text(ChangeKind::Renamed, was.name, is.name);
    text(ChangeKind::Flags, was.flags, is.flags);
}

// Pairs the saved partitions with now's: by GPT partition GUID, then by
// where they start, then by number; what is left was removed or added.
void CompareDrive(const ListedDrive& was, const ListedDrive& is, DriveComparison* out)
{
    std::vector<Change>& changes = out->changes;
    // Reported only when the drive could be read before, so a drive that failed in both listings
    // does not raise this again.
    if (!is.error.empty() && was.error.empty()) {
        Change c;
        c.kind = ChangeKind::DriveUnreadable;
        c.after = is.error;
        changes.push_back(c);
    }
    // An error on either side rules the table comparison out, since a drive that was not read
    // properly may differ in its table for that reason alone.
    if (was.table != is.table && was.error.empty() && is.error.empty()) {
        Change c;
        c.kind = ChangeKind::Table;
        c.before = was.table;
        c.after = is.table;
        changes.push_back(c);
    }
    const std::size_t none = SIZE_MAX;
    std::vector<std::size_t> pairOf(was.partitions.size(), none);  // saved -> now
    std::vector<bool> taken(is.partitions.size(), false);
    // Each call pairs only what the calls before it left over, so the order of the three calls
    // below is their priority. A partition now is taken at most once, and the inner loop ends as
    // soon as the saved one has its partner.
    auto pairBy = [&](auto same) {
        for (std::size_t s = 0; s < was.partitions.size(); ++s) {
            for (std::size_t n = 0; n < is.partitions.size() && pairOf[s] == none; ++n) {
                if (!taken[n] && same(was.partitions[s], is.partitions[n])) {
                    pairOf[s] = n;
                    taken[n] = true;
                }
            }
        }
    };
    // Empty GUIDs must not match, or MBR partitions would be paired here in mere array order.
    pairBy([](const ListedPartition& a, const ListedPartition& b) {
        return !a.partGuid.empty() && a.partGuid == b.partGuid;
    });
    // The start goes before the index because removing a partition can shift the others' indexes.
    // Say the saved partitions are index 0 at 1 MiB and index 1 at 100 MiB, and now there is only
    // index 0 at 100 MiB. The start pairs the second with it and the first is reported removed; by
    // index the first would have seemed to move.
    pairBy([](const ListedPartition& a, const ListedPartition& b) { return a.startByte == b.startByte; });
    // Catches a partition that kept its index but got another start, which is then reported as
    // moved.
    pairBy([](const ListedPartition& a, const ListedPartition& b) { return a.index == b.index; });
    for (std::size_t s = 0; s < was.partitions.size(); ++s) {
        if (pairOf[s] != none)
            ComparePartition(was.partitions[s], is.partitions[pairOf[s]], changes);
        else
            changes.push_back(PartitionChange(ChangeKind::PartitionRemoved, was.partitions[s]));
    }
    for (std::size_t n = 0; n < is.partitions.size(); ++n) {
        if (taken[n])
            continue;
        Change c = PartitionChange(ChangeKind::PartitionAdded, is.partitions[n]);
        c.beforeNumber = is.partitions[n].startByte;  // where and how large, for the text
        c.afterNumber = is.partitions[n].bytes;
        changes.push_back(c);
    }
    // A finding is the same one where its code is and it concerns the
    // partition paired with the one it concerned (its place in the array,
    // which the finding names).
    auto savedKey = [&](const ListedFinding& f) {
        std::optional<std::uint64_t> part;
        if (f.partition) {
            // Where size_t has 32 bits, a plain cast would turn 4294967296 into 0 and point at the
            // wrong partition. Clamped to SIZE_MAX, it fails the range test that follows.
            const std::size_t s = static_cast<std::size_t>(std::min<std::uint64_t>(*f.partition, SIZE_MAX));
            part = s < pairOf.size() && pairOf[s] != none ? pairOf[s] : UINT64_MAX;  // UINT64_MAX: now gone
        }
        return std::pair(f.code, part);
    };
    // Multisets, because one code may occur several times on the same partition. Two sets are
    // needed since each of the loops below uses up the entries it matches.
    std::multiset<std::pair<std::string, std::optional<std::uint64_t>>> savedKeys, nowKeys;
    for (const ListedFinding& f : was.findings)
        savedKeys.insert(savedKey(f));
    for (const ListedFinding& f : is.findings)
        nowKeys.insert(std::pair(f.code, f.partition));
    for (const ListedFinding& f : is.findings) {
        auto it = savedKeys.find(std::pair(f.code, f.partition));
        if (it != savedKeys.end()) {
            // Erasing by iterator removes a single entry, where erasing by key would remove all
            // equal ones. With two equal findings saved and three now, the third finds none left
            // and is reported as new.
            savedKeys.erase(it);
            continue;
        }
        changes.push_back(FindingChange(ChangeKind::FindingAppeared, f, is));
    }
    for (const ListedFinding& f : was.findings) {
        auto it = nowKeys.find(savedKey(f));
        if (it != nowKeys.end()) {
            nowKeys.erase(it);
            continue;
        }
        // The saved drive is passed because f.partition is a position in the saved array.
        changes.push_back(FindingChange(ChangeKind::FindingWent, f, was));
    }
}

std::string Bytes(std::uint64_t n)
{
    return FormatText("%llu", static_cast<unsigned long long>(n));
}

// Gives "0x83 (Linux)" for a type with a name, and the bare type where the name is empty.
std::string TypeText(const std::string& type, const std::string& name)
{
    return name.empty() ? type : type + " (" + name + ")";
}

// Words a change for people; both the text and the JSON output use it. It dereferences the
// optional fields without a test, so whoever creates a change must fill what its kind needs: both
// numbers for an added, moved or resized partition, and the finding for the two finding kinds.
std::string ChangeText(const Change& c)
{
    // Left empty for a change without a partition; the kinds that concern a whole drive or a
    // finding do not use it.
    const std::string part = c.number ? "partition " + Bytes(*c.number) : std::string();
    switch (c.kind) {
    case ChangeKind::DriveNew: return "new drive";
    case ChangeKind::DriveGone: return "drive gone";
    case ChangeKind::DriveUnreadable: return "can no longer be read: " + c.after;
    case ChangeKind::Table: return "table changed from " + c.before + " to " + c.after;
    case ChangeKind::PartitionAdded:
        return part + " added at byte " + Bytes(*c.beforeNumber) + ", " + Bytes(*c.afterNumber) + " bytes";
    case ChangeKind::PartitionRemoved: return part + " removed";
    case ChangeKind::Moved:
        return part + " moved from byte " + Bytes(*c.beforeNumber) + " to byte " + Bytes(*c.afterNumber);
    case ChangeKind::Resized:
        return part + " resized from " + Bytes(*c.beforeNumber) + " to " + Bytes(*c.afterNumber) + " bytes";
    case ChangeKind::Retyped:
        return part + " retyped from " + TypeText(c.before, c.typeNameBefore) + " to " +
               TypeText(c.after, c.typeNameAfter);
    case ChangeKind::Renamed: return part + " renamed from \"" + c.before + "\" to \"" + c.after + "\"";
    case ChangeKind::Flags: return part + " flags changed from " + c.before + " to " + c.after;
    case ChangeKind::FindingAppeared:
        return "new finding: " + c.finding->severity + " " + c.finding->code + ": " + c.finding->text;
    case ChangeKind::FindingWent:
        return "finding gone: " + c.finding->severity + " " + c.finding->code + ": " + c.finding->text;
    }
    // Reached only by a value that is none of the enumerators. With no default case in the switch,
    // compilers can warn when a new kind is not handled.
    return {};
}

// Writes a member whose empty value means "there is none" as null, so that a reader need not tell
// an empty string from a missing one.
void StringOrNull(JsonWriter& w, const char* key, const std::string& text)
{
    w.Key(key);
    text.empty() ? w.Null() : w.String(text);
}

}  // namespace

// These words are the "kind" values of the JSON output, so programs that read it depend on their
// spelling; the wording in ChangeText can change without touching them.
const char* ChangeKindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::DriveNew: return "drive-new";
    case ChangeKind::DriveGone: return "drive-gone";
    case ChangeKind::DriveUnreadable: return "drive-unreadable";
    case ChangeKind::Table: return "table";
    case ChangeKind::PartitionAdded: return "partition-added";
    case ChangeKind::PartitionRemoved: return "partition-removed";
    case ChangeKind::Moved: return "moved";
    case ChangeKind::Resized: return "resized";
    case ChangeKind::Retyped: return "retyped";
    case ChangeKind::Renamed: return "renamed";
    case ChangeKind::Flags: return "flags";
    case ChangeKind::FindingAppeared: return "finding-appeared";
    case ChangeKind::FindingWent: return "finding-went";
    }
    return "";
}

// Reads all drives or none: *drives is emptied at the start and again when a drive fails, so a
// caller never sees part of a listing.
bool ListedDrives(const JsonValue& document, std::vector<ListedDrive>* drives, std::string* error)
{
    drives->clear();
    const JsonValue* version = document.Find("schemaVersion");
    const JsonValue* list = document.Find("drives");
    // Find gives null on anything but an object, so a document that is an array or a plain value
    // is refused here too.
    if (version == nullptr || !version->integer || list == nullptr || list->kind != JsonValue::Kind::Array) {
        *error = "not a listing of slicewatcher-list --json (no schemaVersion and drives)";
        return false;
    }
    // Only the exact version is accepted, older and newer ones alike being refused, because the
    // meaning of the keys is known for this one alone.
    if (*version->integer != kListingSchemaVersion) {
        *error = FormatText("a listing of schema version %lld, which this slicewatcher-list does not read",
                            static_cast<long long>(*version->integer));
        return false;
    }
    for (std::size_t k = 0; k < list->items.size(); ++k) {
        ListedDrive drive;
        std::string why;
        if (!ReadDrive(list->items[k], &drive, &why)) {
            *error = FormatText("drive %zu %s", k, why.c_str());
            drives->clear();
            return false;
        }
        drives->push_back(std::move(drive));
    }
    return true;
}

// Pairs the drives one to one, compares each pair, and lists the results in the order of now's
// drives, followed by the saved drives that found no partner.
Comparison CompareListings(const std::vector<ListedDrive>& saved, const std::vector<ListedDrive>& now)
{
    const std::size_t none = SIZE_MAX;
    std::vector<std::size_t> savedOf(now.size(), none);
    std::vector<const char*> matchedBy(now.size(), "");
    std::vector<bool> used(saved.size(), false);
    // The keys are the outer loop so that a stronger key wins across all drives: a drive matched
    // by serial gets its saved partner before another can claim that one by path.
    for (const MatchKey& key : kMatchKeys) {
        for (std::size_t n = 0; n < now.size(); ++n) {
            const std::string mine = key.key(now[n]);
            // An empty key matches nothing, and a drive paired by an earlier key is passed over.
            // Where several saved drives share a key, the first unused one is taken.
            for (std::size_t s = 0; s < saved.size() && savedOf[n] == none && !mine.empty(); ++s) {
                if (!used[s] && key.key(saved[s]) == mine) {
                    savedOf[n] = s;
                    matchedBy[n] = key.name;
                    used[s] = true;
                }
            }
        }
    }
    Comparison result;
    for (std::size_t n = 0; n < now.size(); ++n) {
        DriveComparison d;
        d.path = now[n].path;
        // A new drive has nothing to be compared with and carries this one change only; savedPath
        // and matchedBy stay unset.
        if (savedOf[n] == none) {
            Change c;
            c.kind = ChangeKind::DriveNew;
            d.changes.push_back(c);
        } else {
            d.savedPath = saved[savedOf[n]].path;
            d.matchedBy = matchedBy[n];
            CompareDrive(saved[savedOf[n]], now[n], &d);
        }
        result.drives.push_back(std::move(d));
    }
    for (std::size_t s = 0; s < saved.size(); ++s) {
        if (used[s])
            continue;
        // path stays empty here, which ComparisonText takes as the sign to show savedPath.
        DriveComparison d;
        d.savedPath = saved[s].path;
        Change c;
        c.kind = ChangeKind::DriveGone;
        d.changes.push_back(c);
        result.drives.push_back(std::move(d));
    }
    // The two flags are derived from the finished changes, so they cannot disagree with what is
    // listed. A drive that can no longer be read counts as a new error even without a finding.
    for (const DriveComparison& d : result.drives) {
        for (const Change& c : d.changes) {
            result.changed = true;
            if (c.kind == ChangeKind::DriveUnreadable ||
                (c.kind == ChangeKind::FindingAppeared && c.finding->severity == "error"))
                result.newErrors = true;
        }
    }
    return result;
}

std::string ComparisonText(const Comparison& comparison)
{
    std::string out;
    for (const DriveComparison& d : comparison.drives) {
        const std::string path = TerminalText(d.path.empty() ? d.savedPath : d.path);
        if (d.changes.empty())
            out += path + ": no change\n";
        // The line break is added after TerminalText has run, so each change ends its line
        // whatever strings from the saved file its text contains.
        for (const Change& c : d.changes)
            out += path + ": " + TerminalText(ChangeText(c)) + "\n";
    }
    return out;
}

std::string ComparisonJson(const Comparison& comparison, const std::string& savedFile)
{
    JsonWriter w;
    w.BeginObject();
    w.Key("schemaVersion");
    // The version of this comparison document, separate from kListingSchemaVersion, which belongs
    // to the listings it compares.
    w.Int(1);
    w.Key("saved");
    w.String(savedFile);
    w.Key("changed");
    w.Bool(comparison.changed);
    w.Key("newErrors");
    w.Bool(comparison.newErrors);
    w.Key("drives");
    w.BeginArray();
    for (const DriveComparison& d : comparison.drives) {
        w.BeginObject();
        StringOrNull(w, "path", d.path);
        StringOrNull(w, "savedPath", d.savedPath);
        StringOrNull(w, "matchedBy", d.matchedBy);
        w.Key("changes");
        w.BeginArray();
        for (const Change& c : d.changes) {
            w.BeginObject();
            w.Key("kind");
            w.String(ChangeKindName(c.kind));
            w.Key("partition");
            // This is the index and not the number in the text: the first MBR partition has 0 here
            // and "partition 1" in "text".
            c.partition ? w.UInt(*c.partition) : w.Null();
            // Must be tested before the general case: an added partition keeps its start and size
            // in beforeNumber and afterNumber, which would otherwise come out as "before" and
            // "after".
            if (c.kind == ChangeKind::PartitionAdded) {
                w.Key("startByte");
                w.UInt(*c.beforeNumber);
                w.Key("bytes");
                w.UInt(*c.afterNumber);
            } else if (c.beforeNumber) {
                w.Key("before");
                w.UInt(*c.beforeNumber);
                w.Key("after");
                w.UInt(*c.afterNumber);
            } else if (!c.before.empty() || !c.after.empty()) {
                // One side being filled is enough to write both, so a partition that was given its
                // first name shows "before" as an empty string.
                w.Key("before");
                w.String(c.before);
                w.Key("after");
                w.String(c.after);
            }
            if (c.finding) {
                w.Key("code");
                w.String(c.finding->code);
                w.Key("severity");
                w.String(c.finding->severity);
                w.Key("findingText");
                w.String(c.finding->text);
            }
            w.Key("text");
            w.String(ChangeText(c));
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return w.Text() + "\n";
}
