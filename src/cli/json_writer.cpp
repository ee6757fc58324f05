/*
 * Writes JSON straight into a text buffer, with no tree behind it. Every value and key passes
 * through one comma rule, and keys and strings also through the escaper, which checks UTF-8
 * strictly. The caller must balance the begin and end calls and follow each key with exactly one
 * value, as the writer keeps no record of nesting.
 */
#include "cli/json_writer.h"

#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    std::size_t len;
    std::uint32_t min;
    std::uint32_t cp;
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0) {
        len = 2, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    // Tested first so that the loop below stays inside the text.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return len;
}

void AppendEscape(std::string& out, unsigned code)
{
    char buf[8];
    // Six characters and the terminator fit the buffer for codes up to 0xFFFF.
    std::snprintf(buf, sizeof buf, "\\u%04x", code);
    out += buf;
}

}  // namespace

std::string JsonString(std::string_view s)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = Utf8SequenceLength(s, i);
        if (len == 0) {
            AppendEscape(out, 0xDC00 + c);
            ++i;
            continue;
        }
        if (len > 1) {
            out.append(s.substr(i, len));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            // JSON forbids raw control characters below 0x20. 0x7F is allowed raw but is escaped
            // as well.
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
        i += len;
    }
    out += '"';
    return out;
}

std::string JsonWriter::TakeText()
{
    std::string piece;
    // The swap empties the buffer but leaves needComma alone, so pieces joined in order form one
    // document.
    piece.swap(out);
    return piece;
}

void JsonWriter::Separate()
{
    // One flag serves every depth: opening a container clears it, and closing one sets it because
    // the container was itself a value in its parent. Key a, Int 1, key b, Null inside an object
    // gives {"a":1,"b":null}.
    if (needComma)
        out += ',';
    needComma = true;
}

void JsonWriter::BeginObject()
{
    Separate();
    out += '{';
    needComma = false;
}

void JsonWriter::EndObject()
{
    out += '}';
    // Set here too because an empty object leaves the flag cleared.
    needComma = true;
}

void JsonWriter::BeginArray()
{
    Separate();
    out += '[';
    needComma = false;
}

void JsonWriter::EndArray()
{
    out += ']';
    needComma = true;
}

void JsonWriter::Key(std::string_view key)
{
    Separate();
    out += JsonString(key);
    out += ':';
    // Keeps the value after the colon from getting a comma.
    needComma = false;
}

void JsonWriter::String(std::string_view value)
{
    Separate();
    out += JsonString(value);
}

void JsonWriter::Int(std::int64_t value)
{
    Separate();
    out += std::to_string(value);
}

void JsonWriter::UInt(std::uint64_t value)
{
    // Separate from Int so that values above the signed 64-bit maximum are not written as
    // negative.
    Separate();
    out += std::to_string(value);
}

void JsonWriter::Bool(bool value)
{
    Separate();
    out += value ? "true" : "false";
}

void JsonWriter::Null()
{
    Separate();
    out += "null";
}
