// Texts that FAT keeps in a DOS ("OEM") code page, such as a volume label,
// in UTF-8 as Windows shows them.
#pragma once

#include <string>
#include <string_view>

// The bytes of a text in IBM's and Microsoft's code page 437 (the original
// IBM PC character set, which Windows uses as the OEM code page of its US
// edition), in UTF-8. A FAT volume does not record which code page its
// labels were written in, so 437 stands for all. Bytes below 0x80 are
// ASCII and stay as they are.
std::string CodePage437ToUtf8(std::string_view bytes);
