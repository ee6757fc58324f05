// What a Windows path names, decided from its text alone before anything is
// opened: the reserved device names and the pipes that must never be opened
// as a disk, and the raw device paths whose length the disk driver reports.
// Plain text rules, so both builds test them.
#pragma once

#include <string>
#include <string_view>

// CON, NUL, PRN, AUX, COM1-9, LPT1-9, CONIN$ and CONOUT$ as the last part of
// a path, in any case, with or without an extension, trailing spaces or dots,
// a colon ("CON:", "COM1:"), or a "\\.\" or "\\?\" prefix: Windows opens the
// device for all of these.
bool IsReservedDeviceName(std::string_view path);

// A named pipe or mailslot: "\\.\pipe\...", "\\?\pipe\...", "\\server\pipe\...",
// "\\?\UNC\server\pipe\...", "\\.\GLOBALROOT\Device\NamedPipe\...".
bool IsPipePath(std::string_view path);

// A raw device path: "\\.\PhysicalDrive0", "\\.\C:", "\\?\GLOBALROOT\...":
// the device-namespace prefix and then a device name, not a file below it.
bool IsDevicePath(std::string_view path);

// A whole drive or a volume by its usual name: "\\.\PhysicalDriveN" or
// "\\.\X:" (either prefix, any case).
bool IsDriveOrVolumePath(std::string_view path);

// A full path (as GetFullPathNameW makes it) that is MAX_PATH characters or
// longer, in the form that has no length limit: "\\?\C:\..." or
// "\\?\UNC\server\share\...", its separators backslashes. Shorter paths,
// paths already in the device namespace and relative ones come back as
// they are.
std::u16string ExtendedLengthPath(std::u16string_view fullPath);
