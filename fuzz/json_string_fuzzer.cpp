// libFuzzer target: any bytes, a path name that is not UTF-8 among them,
// become a JSON string literal that is valid UTF-8 and decodes back to
// exactly those bytes when each \udcXX escape is read as the byte XX.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/json_writer.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "JSON string broke a rule: %s\n", what);
    std::abort();
}

// Length of the strict UTF-8 sequence at s[i], or 0 when none starts there.
std::size_t Utf8Length(std::string_view s, std::size_t i)
{
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len <= 1 || i + len > s.size())
        return len == 1 ? 1 : 0;
    std::uint32_t cp = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return len;
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads the literal back as a reader that maps \udcXX to the byte XX does.
std::string Decode(std::string_view literal)
{
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
        Fail("not enclosed in quotes");
    std::string out;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        char c = literal[i];
        if (static_cast<unsigned char>(c) < 0x20)
            Fail("a raw control character");
        if (c == '"')
            Fail("an unescaped quote");
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 2 >= literal.size())
            Fail("an escape cut short");
        char e = literal[++i];
        switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            if (i + 5 >= literal.size())
                Fail("a \\u escape cut short");
            std::uint32_t cp = static_cast<std::uint32_t>(std::strtoul(std::string(literal.substr(i + 1, 4)).c_str(), nullptr, 16));
            i += 4;
            if (cp >= 0xDC80 && cp <= 0xDCFF)
                out += static_cast<char>(cp - 0xDC00);
            else if (cp >= 0xD800 && cp <= 0xDFFF)
                Fail("a surrogate escape other than \\udc80-\\udcff");
            else
                AppendUtf8(out, cp);
            break;
        }
        default:
            Fail("an unknown escape");
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string literal = JsonString(in);
    for (std::size_t i = 0; i < literal.size();) {
        std::size_t len = Utf8Length(literal, i);
        if (len == 0)
            Fail("the literal is not valid UTF-8");
        i += len;
    }
    if (Decode(literal) != in)
        Fail("the literal does not decode to the input");
    return 0;
}
