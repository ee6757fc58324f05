/*
 * Makes a text fit to print on a terminal in two passes. The first only looks for control
 * characters, and a text without them is copied as it is. Otherwise the second walks the text one
 * UTF-8 sequence at a time and rebuilds it inside $'...', escaping what the shell would have to
 * decode.
 */
#include "base/terminal_text.h"

#include <cstddef>
#include <cstdint>

#include "base/utf8_sequence.h"

namespace {

// A C1 control (U+0080 to U+009F): C2 80 to C2 9F.
bool IsC1At(std::string_view text, std::size_t at)
{
    return static_cast<std::uint8_t>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<std::uint8_t>(text[at + 1]) <= 0x9F;
}

bool IsControl(std::uint8_t byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// Bytes that are not UTF-8 stay as they are in a name without controls:
// the terminal shows them as it shows any such name, and they forge nothing.
bool NeedsQuoting(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at)
        if (IsControl(static_cast<std::uint8_t>(text[at])) || IsC1At(text, at))
            return true;
    return false;
}

// Always three digits, so that a digit following in the text is not read as part of the escape:
// 0x1B gives 0, 3, 3, written \033.
void AppendOctal(std::string& out, std::uint8_t byte)
{
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string TerminalText(std::string_view text)
{
    if (!NeedsQuoting(text))
        return std::string(text);
    std::string out = "$'";
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        const std::size_t length = Utf8SequenceAt(text, at);
        // Only one byte is consumed, so the byte after it is tested afresh and may start a valid
        // sequence.
        if (length == 0) {
            AppendOctal(out, byte);
            ++at;
            continue;
        }
        // The sequence is known to be valid here, so C2 A9 (U+00A9) falls through and is copied
        // whole, while C2 9B becomes \302\233.
        if (IsC1At(text, at)) {
            AppendOctal(out, byte);
            AppendOctal(out, static_cast<std::uint8_t>(text[at + 1]));
            at += 2;
            continue;
        }
        switch (byte) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        // A backslash or quote does not cause quoting by itself; it needs its escape only inside
        // the quotes.
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        default:
            if (IsControl(byte))
                AppendOctal(out, byte);
            else
                out.append(text, at, length);
        }
        at += length;
    }
    out += '\'';
    return out;
}
