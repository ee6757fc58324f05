// The console tool's output on Linux: the bytes as they are.
#include "cli/console_text.h"

void WriteText(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }
