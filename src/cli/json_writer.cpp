/*
 * Builds JSON text by appending to one string, with no tree and no check of the nesting. Each
 * value and key first passes through Separate, which writes a comma where the flag needComma asks
 * for one; opening a container or writing a key clears the flag, and closing a container sets it
 * again. Callers must therefore pair each Begin with its End and write a Key before each member's
 * value. Strings and keys share the escaping in JsonString.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "base/utf8_text.h"

namespace {

void AppendEscape(std::string& out, unsigned code)
{
    // Six characters and the terminator fit as long as code is at most 0xFFFF.
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", code);
    out += buf;
}

}  // namespace

std::string JsonString(std::string_view s)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Strict UTF-8: a byte of anything else, a surrogate's form included,
        // is escaped on its own below.
        char32_t cp = 0;
        std::size_t len = DecodeUtf8(s, i, Utf8Surrogates::Refuse, &cp);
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
    // The swap leaves out empty, while needComma keeps its state for the next piece.
    piece.swap(out);
    return piece;
}

void JsonWriter::Separate()
{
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
    // Set here too because an empty object leaves the flag cleared, and a sibling after it needs
    // its comma.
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
