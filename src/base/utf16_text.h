// The program's one conversion between UTF-16 and UTF-8. Texts are kept in
// UTF-8; UTF-16 is what Windows hands out and takes for names, and what GPT
// entries store their names in. The two sources differ in what a lone
// surrogate (one without its partner) is, so the caller says which policy
// it wants.
#pragma once

#include <string>
#include <string_view>

enum class LoneSurrogates {
    // Kept as its own three-byte form (WTF-8): Windows allows one in a name,
    // and the name must come back to the same UTF-16 to open the same file.
    Keep,
    // Written as U+FFFD, so that the result is always valid UTF-8: for text
    // read from a disk, which only names something.
    Replace,
};

// A surrogate pair becomes one code point, every other unit its own.
std::string Utf16ToUtf8(std::u16string_view text, LoneSurrogates lone);

// The reverse, reading WTF-8 (so that a name kept above comes back as it
// was). Each byte that starts no sequence (utf8_text.h) becomes one U+FFFD,
// so a name that never came from UTF-16 opens nothing by accident.
std::u16string Utf8ToUtf16(std::string_view text);
