// udisks_open.h where there is no udisks2 (every system but Linux): nothing
// is ever lent, and a failed open's reason is the platform's own text.
#include "disk/udisks_open.h"

#include "disk/open_error.h"

void SetUdisksAllowed(bool) {}

int OpenThroughUdisks(const char*)
{
    return -1;
}

void ForgetUdisksAnswer() {}

UdisksAnswer LastUdisksAnswer()
{
    return UdisksAnswer::NotAsked;
}

std::string OpenFailureReason(int osError)
{
    return OpenErrorText(osError);
}

std::string OpenFailureCause(int osError)
{
    return OpenErrorText(osError);
}

UdisksAnswer ClassifyUdisksError(const char*)
{
    return UdisksAnswer::Failed;
}
