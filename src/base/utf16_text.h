// UTF-16 to UTF-8 and back, for Windows file names (and the UTF-8 encoder
// that GPT partition names use too): the program keeps every text in UTF-8,
// and Windows hands out and takes names in UTF-16. A lone
// surrogate, which Windows allows in a name, is kept as its own three-byte
// form (WTF-8), so that every name comes back to the same UTF-16.
#pragma once

#include <string>
#include <string_view>

std::string Utf16ToUtf8(std::u16string_view text);

// Appends one code point in UTF-8. Surrogate code points are written as
// their own three-byte form; the callers decide what reaches here.
void AppendUtf8(std::string& out, char32_t codePoint);

// The reverse. A byte that starts no sequence of the form above becomes
// U+FFFD, so a name that never came from UTF-16 opens nothing by accident.
std::u16string Utf8ToUtf16(std::string_view text);
