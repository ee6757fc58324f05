/*
 * Writes a drive's identity as one JSON object. Each key is written whether or not its value is
 * known, so the object has the same shape for every drive; the optional table values become text
 * first, and an absent one goes through the empty string to null.
 */
#include "cli/identity_json.h"

#include "base/format_text.h"
#include "partition/gpt_guid.h"

namespace {

void StringOrNull(JsonWriter& w, const char* key, const std::string& text)
{
    w.Key(key);
    text.empty() ? w.Null() : w.String(text);
}

// Keeps a known false apart from an unset value, which becomes null.
void BoolOrNull(JsonWriter& w, const char* key, std::optional<bool> value)
{
    w.Key(key);
    value ? w.Bool(*value) : w.Null();
}

}  // namespace

// Begins with a key, so the writer must be inside an open object.
void WriteIdentity(JsonWriter& w, const DriveIdentity& id, const DriveTables& tables)
{
    w.Key("identity");
    w.BeginObject();
    StringOrNull(w, "path", id.path);
    StringOrNull(w, "model", id.model);
    StringOrNull(w, "vendor", id.vendor);
    StringOrNull(w, "serial", id.serial);
    StringOrNull(w, "wwn", id.wwn);
    StringOrNull(w, "transport", id.transport);
    BoolOrNull(w, "removable", id.removable);
    BoolOrNull(w, "rotational", id.rotational);
    StringOrNull(w, "byId", id.byId);
    // As blkid writes an MBR disk's PTUUID: eight hex digits.
    StringOrNull(w, "mbrSignature", tables.mbrSignature ? FormatText("%08x", *tables.mbrSignature) : "");
    StringOrNull(w, "gptDiskGuid", tables.gptDiskGuid ? FormatGuid(*tables.gptDiskGuid) : "");
    StringOrNull(w, "backingFile", id.backingFile);
    w.Key("fileBytes");
    id.fileBytes ? w.UInt(*id.fileBytes) : w.Null();
    // RFC 3339 in UTC: "2027-01-03T14:11:44Z".
    StringOrNull(w, "modified", id.modified ? UtcTimeText(*id.modified, "%Y-%m-%dT%H:%M:%SZ") : "");
    w.EndObject();
}
