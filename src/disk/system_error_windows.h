// Windows: a system error code (GetLastError) carried where the backends
// keep errno values, so that its text can be the system's own words
// (OpenErrorText). The values lie above every errno value and above
// kNotADiskError.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kSystemErrorBase = 0x10000;

// kSystemErrorBase + code; EIO for a code that does not fit (none of the
// system's error codes is that large).
int SystemErrorValue(std::uint32_t code);

// The system's message for a code, in the user's language, on one line and
// without its closing full stop; "system error N" where it has none.
std::string SystemErrorText(std::uint32_t code);
