// The program's one UTF-8 decoder and encoder. Texts are kept in UTF-8;
// what differs between callers is only whether the three-byte forms of the
// surrogate code points U+D800 to U+DFFF count as a sequence, so each caller
// says which it wants.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class Utf8Surrogates {
    Refuse,  // UTF-8 as RFC 3629 has it: a surrogate's form is no sequence
    Accept,  // WTF-8: the form a lone surrogate of a Windows name travels in
};

// The length of the sequence that starts at text[i] (i < text.size()), with
// its code point in *codePoint; 0, leaving *codePoint undefined, where none
// starts there: a continuation byte or one that starts nothing (0xF8 to
// 0xFF), a sequence cut short by the text's end or by a byte that continues
// nothing, an overlong form, a value past U+10FFFF, or a surrogate under
// Utf8Surrogates::Refuse. What a caller makes of such a byte is its own
// policy: the UTF-16 conversion writes U+FFFD for it, JSON an escape.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, Utf8Surrogates surrogates, char32_t* codePoint);

// Appends one code point (at most U+10FFFF) in UTF-8. Surrogate code points
// are written as their own three-byte form; the callers decide what reaches
// here.
void AppendUtf8(std::string& out, char32_t codePoint);
