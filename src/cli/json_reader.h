// A small, strict JSON reader for the listings slicewatcher-list saved
// before (--compare): RFC 8259 and nothing more (no comments, no trailing
// commas, no duplicate keys, strings of valid UTF-8), within limits of size
// and depth, so that a hostile file gives an error, never a crash or a walk
// without end. A \udcXX escape gives back the byte XX, as JsonString wrote
// it for a byte that was not UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    // A number as written, and its value where it is a whole number that
    // fits (a listing's offsets and sizes need all 64 bits, which a double
    // does not hold).
    std::optional<std::int64_t> integer;
    std::optional<std::uint64_t> unsignedInteger;
    double number = 0;
    std::string text;  // a string's bytes
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // in the file's order

    // The member of that name of an object; null for any other value.
    const JsonValue* Find(std::string_view key) const;
    bool IsNull() const { return kind == Kind::Null; }
    // A string's text; empty for any other value.
    std::string_view StringOr(std::string_view fallback = {}) const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

struct JsonLimits {
    std::size_t maxBytes = 16u << 20;  // far above the listing of hundreds of drives
    int maxDepth = 32;                 // a listing nests six deep
    // Values in all, which bounds the memory (about 128 bytes each): a
    // listing holds some thirty per partition.
    std::size_t maxValues = 1u << 20;
};

// Parses text whole into *out. False, with *error saying where and what
// ("line 3, column 7: expected ':'"), for anything that is not one JSON
// value, or that breaks a limit.
bool ParseJson(std::string_view text, JsonValue* out, std::string* error, const JsonLimits& limits = {});

// Reads the file at path (at most limits.maxBytes and one byte more) and
// parses it. False with *error for a file that cannot be read or parsed.
bool ReadJsonFile(const std::string& path, JsonValue* out, std::string* error, const JsonLimits& limits = {});
