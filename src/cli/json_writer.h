// A small JSON writer for slicewatcher-list: values are written as they come
// (and may be taken away in pieces as they are written),
// and every string is escaped so that the output stays valid JSON whatever
// bytes it holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A JSON string literal, quotes included. Valid UTF-8 passes unchanged;
// each byte that is not part of valid UTF-8 becomes the escape \udcXX (XX
// the byte), the convention by which Python's surrogateescape and similar
// decoders carry file names that are not UTF-8, so they can be recovered.
std::string JsonString(std::string_view bytes);

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void String(std::string_view value);
    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    void Bool(bool value);
    void Null();

    const std::string& Text() const { return out; }
    // Hands over what was written since the last call and forgets it: a
    // document written piece by piece. The next value still knows whether
    // it needs a comma before it.
    std::string TakeText();

private:
    void Separate();
    std::string out;
    bool needComma = false;
};
