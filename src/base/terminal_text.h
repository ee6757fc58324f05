// Text from outside the program (a path, an argument) as a terminal is
// given it: a name with a line break or an escape sequence in it would
// otherwise forge lines or colours of its own. Such a name is written in
// the shell's $'...' quoting, as ls writes it; every other name, UTF-8 ones
// and ones that are not UTF-8 included, is written as it is.
#pragma once

#include <string>
#include <string_view>

// text unchanged when it holds no control character (C0, DEL, or C1 as
// UTF-8 encodes it); else $'...' with \a \b \t \n \v \f \r for those
// controls, \NNN (three octal digits) for every other control byte and
// every byte that is not UTF-8, \\ and \' for a backslash and a quote, and
// the rest as it is: pasted into a shell, it names the same file.
std::string TerminalText(std::string_view text);
