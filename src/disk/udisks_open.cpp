// The only file that talks to D-Bus: two calls to udisks2 over sd-bus, and
// what the process remembers of their answers. The window reads drives on
// worker threads while its own thread opens them too: what is kept for the
// process is kept under a lock, and the last answer is each thread's own,
// as errno is.
//
// libsystemd is loaded with dlopen the first time a disk is refused, not
// linked: loading it and the libraries behind it costs every run about a
// millisecond, more than reading a whole partition table, and only a user
// without the rights to a disk ever needs it.
#include "disk/udisks_open.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <vector>

#include "disk/loaded_library.h"
#include "disk/open_error.h"

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
// Long enough for a person to type the administrator's password; sd-bus
// would give up after 25 s.
constexpr std::uint64_t kOpenTimeoutUsec = 5ull * 60 * 1000 * 1000;
// Resolving a path asks nobody, and udisksd answers it from what it holds in
// milliseconds; ten seconds leave room for the bus to start it on demand. A
// daemon that does not answer in that time is hung, and nothing asks it again.
constexpr std::uint64_t kResolveTimeoutUsec = 10ull * 1000 * 1000;
// polkitd answers a ping at once when it runs.
constexpr std::uint64_t kPingTimeoutUsec = 2ull * 1000 * 1000;
// Bounds the texts of udisks2's error messages that reach our one-line
// messages.
constexpr std::size_t kMaxMessage = 200;
// A run reads at most 32 drives; a few more entries cost nothing.
constexpr std::size_t kMaxLent = 64;

// The sd-bus calls this file makes, looked up in libsystemd once.
#define SD_BUS_CALLS(X) \
    X(sd_bus_open_system) \
    X(sd_bus_flush_close_unref) \
    X(sd_bus_message_new_method_call) \
    X(sd_bus_message_append) \
    X(sd_bus_message_set_allow_interactive_authorization) \
    X(sd_bus_call) \
    X(sd_bus_message_enter_container) \
    X(sd_bus_message_read) \
    X(sd_bus_message_unref) \
    X(sd_bus_error_free) \
    X(sd_bus_error_is_set) \
    X(sd_bus_error_has_name)
struct SdBus {
    SD_BUS_CALLS(SW_DECLARE_CALL)
};

// The calls, or nullptr when libsystemd is not installed (then there is no
// udisks2 to ask either). The library stays loaded for the rest of the run.
const SdBus* LoadSdBus()
{
    return LoadLibraryOnce<SdBus>("libsystemd.so.0", [](auto& api, auto find) { SD_BUS_CALLS(SW_FIND_CALL) });
}

// Set by Ask before any call below runs.
const SdBus* sd = nullptr;

struct Lent {
    std::string path;
    int fd;
};

struct Answered {
    std::string path;
    UdisksAnswer answer;
    std::string message;
};

struct State {
    bool allowed = true;
    // After a refusal, or once udisks2 was not there, nothing asks again:
    // a refused user must not meet a password prompt for every drive.
    UdisksAnswer stop = UdisksAnswer::NotAsked;
    // Descriptors already lent, kept for the run, so that a drive opened
    // again (the window opens one several times) does not ask again; polkit
    // keeps an answer for a while only in an active session.
    std::vector<Lent> lent;
    // What was answered for each device that got no descriptor: asked again
    // for it, the process gives that device's own answer, not whatever a
    // later device was told (the window's box and its stderr line say the
    // same of a drive).
    std::vector<Answered> answered;

    ~State()
    {
        for (const Lent& l : lent)
            close(l.fd);
    }
};

State& TheState()
{
    static State state;
    return state;
}

// Held while the state is read or changed, a question to udisks2 included:
// two threads never ask for the same disk at once.
std::mutex& StateLock()
{
    static std::mutex lock;
    return lock;
}

// The answer to this thread's last open, and udisks2's message with it.
struct LastAnswer {
    UdisksAnswer last = UdisksAnswer::NotAsked;
    std::string message;
};

LastAnswer& Last()
{
    thread_local LastAnswer answer;
    return answer;
}

struct BusCall {
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    // All zero, as SD_BUS_ERROR_NULL makes it (that macro is a C compound
    // literal, which C++ compilers warn of).
    sd_bus_error error{};

    ~BusCall()
    {
        sd->sd_bus_error_free(&error);
        sd->sd_bus_message_unref(reply);
        sd->sd_bus_message_unref(call);
    }
};

// One line of printable text, bounded.
std::string OneLine(const char* text)
{
    std::string out;
    for (const char* p = text; p != nullptr && *p != '\0' && out.size() < kMaxMessage; ++p)
        out += static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f ? ' ' : *p;
    return out;
}

// The answer for a call that failed with result r and error e.
UdisksAnswer Refusal(int r, const sd_bus_error& e, std::string* message)
{
    // sd-bus maps several error names to one errno, so the name decides;
    // without a name the connection itself failed. A call that timed out got
    // no answer at all, whatever name sd-bus gave it.
    if (!sd->sd_bus_error_is_set(&e) || r == -ETIMEDOUT) {
        *message = std::strerror(-r);
        return UdisksAnswer::Unavailable;
    }
    *message = OneLine(e.message);
    return ClassifyUdisksError(e.name);
}

// Whether polkitd answers on the bus. udisks2 refuses with NotAuthorized both
// when a rule said no and when it could not reach polkit at all; only the
// second is "not available", and polkit's own reply tells them apart.
bool PolkitAnswers(sd_bus* bus)
{
    BusCall c;
    int r = sd->sd_bus_message_new_method_call(bus, &c.call, "org.freedesktop.PolicyKit1",
                                               "/org/freedesktop/PolicyKit1/Authority", "org.freedesktop.DBus.Peer",
                                               "Ping");
    if (r < 0)
        return true;  // nothing was asked: keep udisks2's own answer
    r = sd->sd_bus_call(bus, c.call, kPingTimeoutUsec, &c.error, &c.reply);
    // Any reply from polkitd, an error of its own included, means it runs;
    // an answer from nobody, by the same names as for udisks2, means not.
    std::string ignored;
    return r >= 0 || Refusal(r, c.error, &ignored) != UdisksAnswer::Unavailable;
}

// Manager.ResolveDevice: the udisks2 object of the block device at path.
UdisksAnswer Resolve(sd_bus* bus, const char* path, std::string* object, std::string* message)
{
    BusCall c;
    int r = sd->sd_bus_message_new_method_call(bus, &c.call, kService, "/org/freedesktop/UDisks2/Manager",
                                           "org.freedesktop.UDisks2.Manager", "ResolveDevice");
    if (r >= 0)
        r = sd->sd_bus_message_append(c.call, "a{sv}a{sv}", 1, "path", "s", path, 0);
    if (r < 0) {
        *message = std::strerror(-r);
        return UdisksAnswer::Failed;
    }
    r = sd->sd_bus_call(bus, c.call, kResolveTimeoutUsec, &c.error, &c.reply);
    if (r < 0)
        return Refusal(r, c.error, message);
    const char* found = nullptr;
    if (sd->sd_bus_message_enter_container(c.reply, 'a', "o") < 0 || sd->sd_bus_message_read(c.reply, "o", &found) <= 0) {
        *message = "it does not know this device";
        return UdisksAnswer::Failed;
    }
    *object = found;
    return UdisksAnswer::Opened;
}

// Block.OpenDevice("r"), or OpenForBackup where udisks2 is older than 2.9;
// the descriptor belongs to the reply, so ours is a duplicate.
UdisksAnswer OpenObject(sd_bus* bus, const std::string& object, bool forBackup, int* fd, std::string* message)
{
    BusCall c;
    int r = sd->sd_bus_message_new_method_call(bus, &c.call, kService, object.c_str(), "org.freedesktop.UDisks2.Block",
                                           forBackup ? "OpenForBackup" : "OpenDevice");
    if (r >= 0 && !forBackup)
        r = sd->sd_bus_message_append(c.call, "s", "r");
    if (r >= 0)
        r = sd->sd_bus_message_append(c.call, "a{sv}", 0);
    // Lets polkit ask the user for the password through their agent.
    if (r >= 0)
        r = sd->sd_bus_message_set_allow_interactive_authorization(c.call, 1);
    if (r < 0) {
        *message = std::strerror(-r);
        return UdisksAnswer::Failed;
    }
    r = sd->sd_bus_call(bus, c.call, kOpenTimeoutUsec, &c.error, &c.reply);
    if (r < 0) {
        if (!forBackup && sd->sd_bus_error_has_name(&c.error, "org.freedesktop.DBus.Error.UnknownMethod"))
            return OpenObject(bus, object, true, fd, message);
        return Refusal(r, c.error, message);
    }
    int lent = -1;
    if (sd->sd_bus_message_read(c.reply, "h", &lent) <= 0 || (*fd = fcntl(lent, F_DUPFD_CLOEXEC, 3)) < 0) {
        *message = "no descriptor in its answer";
        return UdisksAnswer::Failed;
    }
    return UdisksAnswer::Opened;
}

UdisksAnswer Ask(const char* path, int* fd, std::string* message)
{
    sd = LoadSdBus();
    if (sd == nullptr) {
        *message = "libsystemd is not installed";
        return UdisksAnswer::Unavailable;
    }
    sd_bus* bus = nullptr;
    int r = sd->sd_bus_open_system(&bus);
    if (r < 0) {
        *message = std::strerror(-r);
        return UdisksAnswer::Unavailable;
    }
    std::string object;
    UdisksAnswer answer = Resolve(bus, path, &object, message);
    if (answer == UdisksAnswer::Opened)
        answer = OpenObject(bus, object, false, fd, message);
    if (answer == UdisksAnswer::NotAuthorised && !PolkitAnswers(bus)) {
        *message = "polkit does not answer";
        answer = UdisksAnswer::Unavailable;
    }
    sd->sd_bus_flush_close_unref(bus);
    return answer;
}

}  // namespace

void SetUdisksAllowed(bool allowed)
{
    std::lock_guard<std::mutex> held(StateLock());
    TheState().allowed = allowed;
}

int OpenThroughUdisks(const char* devicePath)
{
    std::lock_guard<std::mutex> held(StateLock());
    State& s = TheState();
    LastAnswer& answer = Last();
    const int savedErrno = errno;
    if (!s.allowed)
        return -1;
    for (const Lent& l : s.lent) {
        if (l.path == devicePath) {
            answer.last = UdisksAnswer::Opened;
            int fd = fcntl(l.fd, F_DUPFD_CLOEXEC, 3);
            errno = fd < 0 ? savedErrno : errno;
            return fd;
        }
    }
    for (const Answered& a : s.answered) {
        if (a.path == devicePath) {
            answer.last = a.answer;
            answer.message = a.message;
            errno = savedErrno;
            return -1;
        }
    }
    if (s.stop != UdisksAnswer::NotAsked) {
        answer.last = s.stop;
        errno = savedErrno;
        return -1;
    }
    int fd = -1;
    answer.last = Ask(devicePath, &fd, &answer.message);
    if (answer.last != UdisksAnswer::Opened && s.answered.size() < kMaxLent)
        s.answered.push_back({devicePath, answer.last, answer.message});
    switch (answer.last) {
    case UdisksAnswer::Opened:
        if (s.lent.size() < kMaxLent) {
            int kept = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            if (kept >= 0)
                s.lent.push_back({devicePath, kept});
        }
        return fd;
    case UdisksAnswer::Unavailable:
    case UdisksAnswer::NotAuthorised:
    case UdisksAnswer::Dismissed:
        s.stop = answer.last;
        break;
    default:
        break;
    }
    errno = savedErrno;
    return -1;
}

void ForgetUdisksAnswer()
{
    Last().last = UdisksAnswer::NotAsked;
}

UdisksAnswer LastUdisksAnswer()
{
    return Last().last;
}

std::string OpenFailureReason(int osError)
{
    if (Last().last == UdisksAnswer::Unavailable)
        return OpenFailureCause(osError) + ": run as root, join the disk group, or open an image";
    return OpenFailureCause(osError);
}

std::string OpenFailureCause(int osError)
{
    const LastAnswer& s = Last();
    switch (s.last) {
    case UdisksAnswer::Unavailable:
        return "Permission denied; udisks2 is not available";
    case UdisksAnswer::NotAuthorised:
        return "not authorised by udisks2";
    case UdisksAnswer::Dismissed:
        return "authorisation dismissed";
    case UdisksAnswer::Failed:
        return OpenErrorText(osError) + "; udisks2 could not open it either: " + s.message;
    default:
        return OpenErrorText(osError);
    }
}

UdisksAnswer ClassifyUdisksError(const char* errorName)
{
    struct Known {
        const char* name;
        UdisksAnswer answer;
    };
    static const Known kKnown[] = {
        {"org.freedesktop.UDisks2.Error.NotAuthorized", UdisksAnswer::NotAuthorised},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", UdisksAnswer::NotAuthorised},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", UdisksAnswer::Dismissed},
        // Nobody owns the name, and the bus cannot start udisks2 either.
        {"org.freedesktop.DBus.Error.ServiceUnknown", UdisksAnswer::Unavailable},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", UdisksAnswer::Unavailable},
        {"org.freedesktop.DBus.Error.Disconnected", UdisksAnswer::Unavailable},
        // No answer came: udisksd hangs or died while it was asked. Asking
        // it again would only wait as long once more.
        {"org.freedesktop.DBus.Error.NoReply", UdisksAnswer::Unavailable},
        {"org.freedesktop.DBus.Error.Timeout", UdisksAnswer::Unavailable},
        {"org.freedesktop.DBus.Error.TimedOut", UdisksAnswer::Unavailable},
    };
    if (errorName == nullptr)
        return UdisksAnswer::Failed;
    for (const Known& k : kKnown)
        if (std::strcmp(errorName, k.name) == 0)
            return k.answer;
    if (std::strncmp(errorName, "org.freedesktop.DBus.Error.Spawn.", 33) == 0)
        return UdisksAnswer::Unavailable;
    // sd-bus names an error of its own connection after the errno
    // ("System.Error.ECONNRESET"): the call got no answer.
    if (std::strncmp(errorName, "System.Error.", 13) == 0)
        return UdisksAnswer::Unavailable;
    return UdisksAnswer::Failed;
}
