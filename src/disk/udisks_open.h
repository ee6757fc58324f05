// Opening a block device through udisks2 when the program may not open it
// itself: udisks2 asks polkit (which may ask for the administrator's
// password) and lends a read-only descriptor. The process keeps what it
// learnt for the rest of the run: a refusal, or a question nobody answered,
// stops all further asking, so a hung udisksd costs one wait and no more.
#pragma once

#include <string>

// What udisks2 answered when it was last asked for a device.
enum class UdisksAnswer {
    NotAsked,       // asking is off, or no open needed it
    Opened,         // a descriptor came back
    Unavailable,    // no system bus, udisks2 not on it or not answering, or no polkit
    NotAuthorised,  // polkit said no, or there was nobody to ask the password
    Dismissed,      // the user dismissed the password prompt
    Failed,         // udisks2 could not open the device itself
};

// Asking is on until this turns it off (--no-udisks).
void SetUdisksAllowed(bool allowed);

// A descriptor of the block device at devicePath, read-only and
// close-on-exec, lent by udisks2; -1 with errno unchanged when it is not
// lent. Asks at most once per device in a run, and not at all after
// udisks2 refused, was not there, or asking is off; a device asked for
// before keeps its own answer (LastUdisksAnswer, OpenFailureCause) for the
// rest of the run. The caller checks the
// descriptor as it checks one it opened itself.
int OpenThroughUdisks(const char* devicePath);

// Forgets the last answer: called before each open, so that the reason of a
// failure always belongs to the open that failed.
void ForgetUdisksAnswer();

// The answer to the last OpenThroughUdisks since ForgetUdisksAnswer.
UdisksAnswer LastUdisksAnswer();

// The text in parentheses after a failed open's message: what udisks2
// answered when it was asked for this open, else OpenErrorText(osError).
// Where udisks2 is not available it ends with what a terminal user can do.
std::string OpenFailureReason(int osError);

// The same reason without that advice: for the window, which says what to
// do once for all its drives.
std::string OpenFailureCause(int osError);

// How a D-Bus error name from the two udisks2 calls reads (never NotAsked or
// Opened): the refusals by name, a missing or silent service as Unavailable,
// and anything else as Failed.
UdisksAnswer ClassifyUdisksError(const char* errorName);
