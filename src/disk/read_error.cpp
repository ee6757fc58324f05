#include "disk/read_error.h"

#include "disk/disk_sector_rw.h"
#include "disk/open_error.h"

std::string ReadErrorText(int readError)
{
    if (readError == kReadEndedEarly)
        return "the disk ended early";
    if (readError == kReadCameShort)
        return "a read came back short";
    if (readError == 0)
        return "no reason given";
    // The disk is not to blame: what read it for the program went away.
    if (readError == kReaderEnded)
        return "the reader process ended";
    if (readError < kReaderKilledBy && readError >= kReaderKilledBy - kMaxSignalNumber)
        return "the reader process was killed by signal " + std::to_string(kReaderKilledBy - readError);
    // The platform's own words for an errno, as a failed open is told.
    return OpenErrorText(readError);
}
