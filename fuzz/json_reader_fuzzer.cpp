// libFuzzer target: any bytes as a saved listing for --compare. The reader
// must refuse or accept them without a crash, within its limits; what it
// accepts must read back the same once written again, and its drives must
// compare with themselves as unchanged and with nothing as gone.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/json_reader.h"
#include "cli/json_writer.h"
#include "cli/listing_compare.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "JSON reader broke a rule: %s\n", what);
    // The abort is what libFuzzer notices: it reports a crash and keeps the input that led here.
    std::abort();
}

// Recurses once per nesting level, so the depth of the parsed value sets the stack use. Members go
// out in stored order, which Same relies on.
void Write(const JsonValue& v, JsonWriter& w)
{
    switch (v.kind) {
    case JsonValue::Kind::Null: w.Null(); break;
    case JsonValue::Kind::Bool: w.Bool(v.boolean); break;
    // The unsigned form is tried first, so a number holding both forms goes through UInt. One
    // holding neither becomes null.
    case JsonValue::Kind::Number:
        // Whole numbers exactly; the others are left out of the round trip.
        v.unsignedInteger ? w.UInt(*v.unsignedInteger) : v.integer ? w.Int(*v.integer) : w.Null();
        break;
    case JsonValue::Kind::String: w.String(v.text); break;
    case JsonValue::Kind::Array:
        w.BeginArray();
        for (const JsonValue& item : v.items)
            Write(item, w);
        w.EndArray();
        break;
    case JsonValue::Kind::Object:
        w.BeginObject();
        for (const auto& [key, value] : v.members) {
            w.Key(key);
            Write(value, w);
        }
        w.EndObject();
        break;
    }
}

// Not symmetric: a is the value first read, b the one read back from Write's output.
bool Same(const JsonValue& a, const JsonValue& b)
{
    // Must come before the kinds are compared, since Write turned such a number into null and the
    // kinds then differ rightly.
    if (a.kind == JsonValue::Kind::Number && !a.integer && !a.unsignedInteger)
        return b.kind == JsonValue::Kind::Null;
    // Equal sizes here keep the index k within b in both loops below.
    if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text || a.integer != b.integer ||
        a.unsignedInteger != b.unsignedInteger || a.items.size() != b.items.size() ||
        a.members.size() != b.members.size())
        return false;
    for (std::size_t k = 0; k < a.items.size(); ++k)
        if (!Same(a.items[k], b.items[k]))
            return false;
    for (std::size_t k = 0; k < a.members.size(); ++k)
        if (a.members[k].key != b.members[k].key || !Same(a.members[k].value, b.members[k].value))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    JsonLimits limits;
    // 65536 bytes and 16384 values bound the work of one run.
    limits.maxBytes = 1 << 16;
    limits.maxValues = 1 << 14;
    JsonValue v;
    std::string error;
    if (!ParseJson(in, &v, &error, limits)) {
        if (error.empty())
            Fail("a refusal without a reason");
        return 0;
    }
    JsonWriter w;
    Write(v, w);
    JsonValue again;
    // The rewritten text may be longer than the input, so the size and value limits are lifted;
    // whatever else limits holds stays the same.
    JsonLimits roomy = limits;
    roomy.maxBytes = SIZE_MAX;
    roomy.maxValues = SIZE_MAX;
    if (!ParseJson(w.Text(), &again, &error, roomy))
        Fail("what it read, written again, does not read");
    if (!Same(v, again))
        Fail("what it read, written again, reads otherwise");
    std::vector<ListedDrive> drives;
    // Well-formed JSON need not be a listing of drives, so a refusal here ends the run without a
    // failure.
    if (!ListedDrives(v, &drives, &error))
        return 0;
    const Comparison self = CompareListings(drives, drives);
    if (self.changed)
        Fail("a listing differs from itself");
    const Comparison gone = CompareListings(drives, {});
    // Three drives must give three entries and a change; an empty listing must give none, and its
    // changed flag is not checked.
    if (gone.drives.size() != drives.size() || (!drives.empty() && !gone.changed))
        Fail("drives compared with none are not all gone");
    (void)ComparisonText(gone);
    (void)ComparisonJson(self, "saved.json");
    return 0;
}
