// The words for why a read of a disk failed (DiskSectorRW::LastReadError),
// as the listing and the window put them in parentheses after what could
// not be read.
#pragma once

#include <string>

// "Input/output error" and the other texts of the C library for an errno
// value, "the disk ended early" for kReadEndedEarly, "a read came back
// short" for kReadCameShort, "no reason given" for 0.
std::string ReadErrorText(int readError);
