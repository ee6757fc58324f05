// Decodes the UTF-16LE names that GPT entries carry into UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The UTF-8 text of `units` UTF-16LE code units at `bytes`, up to the first
// NUL unit. Surrogate pairs become one code point; a surrogate without its
// partner becomes U+FFFD, so the result is always valid UTF-8.
std::string DecodeUtf16Le(const std::uint8_t* bytes, std::size_t units);
