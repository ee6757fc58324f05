#include "disk/reader_child_disk.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the program asks of the reader, and what the reader answers before
// the bytes it read (none when the read failed).
struct ReadRequest {
    std::uint64_t offset;
    std::uint32_t bytes;
    std::uint32_t unused;
};
struct ReadReply {
    std::int32_t error;  // 0, an errno value, or kReadEndedEarly
    std::uint32_t bytes;
};

// ---- In the reader: async-signal-safe calls only. ----

// Whole requests and answers over the socket, on both sides: recv and send
// are async-signal-safe, so the reader calls them too. MSG_NOSIGNAL: a
// side that went away is a failed transfer, not a SIGPIPE (the program's
// failed read, the reader's end).
bool ReceiveAll(int fd, void* to, std::size_t bytes)
{
    auto* p = static_cast<char*>(to);
    while (bytes > 0) {
        const ssize_t got = recv(fd, p, bytes, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        bytes -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SendAll(int fd, const void* from, std::size_t bytes)
{
    const auto* p = static_cast<const char*>(from);
    while (bytes > 0) {
        const ssize_t put = send(fd, p, bytes, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        bytes -= static_cast<std::size_t>(put);
    }
    return true;
}

// The reader's end: its keeper is waited for first, so that it is left no
// zombie (it ends once the program has cued it or has ended itself).
[[noreturn]] void EndReader(pid_t keeper)
{
    if (keeper > 0) {
        int status = 0;
        while (waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
        }
    }
    _exit(0);
}

// The reader's whole life: the disk is descriptor 0, the socket 1. It ends
// when the program closes its side (or ends), or when an answer cannot be
// sent.
[[noreturn]] void ServeReads(char* buffer, std::uint32_t capacity, pid_t keeper)
{
    constexpr int kDisk = 0;
    constexpr int kSocket = 1;
    for (;;) {
        ReadRequest request;
        if (!ReceiveAll(kSocket, &request, sizeof request))
            EndReader(keeper);
        ReadReply reply{0, 0};
        if (request.bytes > capacity || request.offset > static_cast<std::uint64_t>(INT64_MAX) - request.bytes)
            reply.error = EINVAL;
        while (reply.error == 0 && reply.bytes < request.bytes) {
            const ssize_t got = pread(kDisk, buffer + reply.bytes, request.bytes - reply.bytes,
                                      static_cast<off_t>(request.offset + reply.bytes));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                reply.error = errno;
            else if (got == 0)
                reply.error = kReadEndedEarly;  // the end of the disk or file
            else
                reply.bytes += static_cast<std::uint32_t>(got);
        }
        if (reply.error != 0)
            reply.bytes = 0;
        if (!SendAll(kSocket, &reply, sizeof reply) || !SendAll(kSocket, buffer, reply.bytes))
            EndReader(keeper);
    }
}

// The keeper's whole life: the disk is descriptor 0, the program's cue 1 and
// the program's pidfd 2 (or none). A byte on the cue says that the program
// closed its copy of the disk: the keeper's close may be the last then, and
// it waits for no read of the program's. The cue closed without a byte says
// that the program is ending, its copy maybe not closed yet: the keeper
// holds the disk until the program has ended, so that the program's last
// close is never the last close of the disk.
[[noreturn]] void KeepDisk(bool havePidfd)
{
    constexpr int kCue = 1;
    constexpr int kProgram = 2;
    char byte;
    ssize_t got;
    while ((got = recv(kCue, &byte, 1, 0)) < 0 && errno == EINTR) {
    }
    if (got != 1 && havePidfd) {
        struct pollfd ended {kProgram, POLLIN, 0};
        while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
        }
    }
    _exit(0);
}

// In a child, before it serves: the disk and its other descriptor become
// descriptors 0 and 1 (and a third, if given, 2), and every other descriptor
// the program had open is closed, so that the child, which may outlive the
// program while a read hangs, keeps no pipe, terminal or window-system
// connection of the program's open. Signals take their default actions
// again, and the child is a process group of its own: a terminal's Ctrl+C or
// hangup goes to the program alone, which then ends while the child waits
// for the read.
void BecomeChild(int disk, int other, int maxDescriptors, int third = -1)
{
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setpgid(0, 0);
    // Copies at 4 or above first, so that none is overwritten when another
    // moves to its place.
    const int highDisk = fcntl(disk, F_DUPFD, 4);
    const int highOther = fcntl(other, F_DUPFD, 4);
    const int highThird = third >= 0 ? fcntl(third, F_DUPFD, 4) : -1;
    if (highDisk < 0 || highOther < 0 || dup2(highDisk, 0) != 0 || dup2(highOther, 1) != 1)
        _exit(1);
    if (third >= 0 && (highThird < 0 || dup2(highThird, 2) != 2))
        _exit(1);
    // Once dup2 made them, descriptors 0 to 2 (and only those) lose the
    // close-on-exec flag: none of them is closed below.
    const unsigned firstClosed = third >= 0 ? 3u : 2u;
    if (syscall(SYS_close_range, firstClosed, ~0u, 0u) != 0) {
        for (int fd = static_cast<int>(firstClosed); fd < maxDescriptors; ++fd)
            close(fd);
    }
}

int MaxDescriptors()
{
    const long openMax = sysconf(_SC_OPEN_MAX);
    return openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;
}

// ---- In the program. ----

// Readers that were let go and have not been waited for yet: each ends
// once it has answered what it was asked, at once for most, never for one
// whose read hangs. Waited for without blocking whenever a reader is let
// go, so that one that ended is not left a zombie for long.
void LeaveToBeWaitedFor(pid_t reader)
{
    static std::mutex lock;
    static std::vector<pid_t> waiting;
    std::lock_guard<std::mutex> held(lock);
    waiting.push_back(reader);
    std::vector<pid_t> still;
    for (pid_t pid : waiting) {
        int status = 0;
        pid_t got;
        while ((got = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (got == 0)
            still.push_back(pid);  // running yet; ECHILD: someone else waited
    }
    waiting.swap(still);
}

// How a reader that stopped answering ended, as LastReadError tells it.
// Its side of the socket closed as it ended, so it is a zombie at once or
// very soon; one that is not after a while is left to be waited for.
int HowTheReaderEnded(pid_t reader)
{
    for (int tries = 0; tries < 200; ++tries) {
        int status = 0;
        const pid_t got = waitpid(reader, &status, WNOHANG);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == reader && WIFSIGNALED(status) && WTERMSIG(status) <= kMaxSignalNumber)
            return kReaderKilledBy - WTERMSIG(status);
        if (got != 0)
            return kReaderEnded;
        usleep(1000);
    }
    LeaveToBeWaitedFor(reader);
    return kReaderEnded;
}

// Tells the keeper that the program's copy of the disk is closed, and
// closes the cue. A keeper that went away takes no byte: no SIGPIPE.
void ReleaseKeeper(int cue)
{
    if (cue < 0)
        return;
    const char byte = 1;
    while (send(cue, &byte, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    close(cue);
}

}  // namespace

ReaderChildDisk::ReaderChildDisk(Readers readers) : readers(readers) {}

ReaderChildDisk::~ReaderChildDisk()
{
    Close();
}

bool ReaderChildDisk::OpenDrive(const DriveMap& drives, int driveNumber)
{
    Close();
    return opened.OpenDrive(drives, driveNumber) && StartReader();
}

bool ReaderChildDisk::OpenPath(const char* path, std::uint32_t imageSectorSize, std::uint32_t imagePhysicalSectorSize)
{
    Close();
    return opened.OpenPath(path, imageSectorSize, imagePhysicalSectorSize) && StartReader();
}

bool ReaderChildDisk::StartReader()
{
    direct = readers == Readers::BlockDevicesOnly && !opened.IsBlockDevice();
    if (direct)
        return true;
    // Asked now, while no read can hold it up: the kernel's view of a block
    // device comes from /sys, by the descriptor's device number.
    std::vector<KernelPartition> kernel;
    opened.GetKernelPartitions(&kernel);
    KernelRules rules;
    opened.GetKernelRules(&rules);

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        const int saved = errno;
        opened.Close();
        errno = saved;
        return false;
    }
    // The socket's number lies above the disk's: a program that ends
    // closes its descriptors in order, so its copy of the disk goes while
    // the reader still holds one (the last close of a block device waits
    // for a read under way, and that wait is the reader's, not the program's).
    const int disk = opened.Descriptor();
    int mine = pair[0];
    if (mine < disk) {
        mine = fcntl(pair[0], F_DUPFD_CLOEXEC, disk + 1);
        close(pair[0]);
    }
    // The keeper's cue, and the program's pidfd, which tells the keeper
    // when the program has ended (none where the kernel has no pidfds: the
    // keeper then ends with the cue).
    int cue[2] = {-1, -1};
    if (mine >= 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, cue) != 0) {
        close(mine);
        mine = -1;
    }
    const int program = mine >= 0 ? static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0u)) : -1;
    const int maxDescriptors = MaxDescriptors();
    childBuffer.assign(kChunkBytes, 0);
    char* buffer = childBuffer.data();

    // Forked once, and from a worker thread as often as not: the child may
    // run only what is safe after such a fork. The reader forks the keeper
    // before it serves: a second holder of the disk, so that the reader's
    // death (killed in the middle of a read the kernel still makes) never
    // leaves the program holding the last descriptor of the disk, not even
    // for the moment before it sees the reader gone.
    const pid_t child = mine >= 0 ? fork() : -1;
    if (child == 0) {
        const pid_t keeper = fork();
        if (keeper == 0) {
            BecomeChild(disk, cue[1], maxDescriptors, program);
            KeepDisk(program >= 0);
        }
        if (keeper < 0)
            _exit(1);
        BecomeChild(disk, pair[1], maxDescriptors);
        // Its process id says that it is ready; its first answer comes only
        // after a request, so nothing comes before it.
        const std::int32_t id = getpid();
        if (!SendAll(1, &id, sizeof id))
            EndReader(keeper);
        ServeReads(buffer, kChunkBytes, keeper);
    }
    const int saved = errno;
    close(pair[1]);
    if (cue[1] >= 0)
        close(cue[1]);
    if (program >= 0)
        close(program);
    std::int32_t id = -1;
    const bool started = child > 0 && ReceiveAll(mine, &id, sizeof id) && id == child;
    if (!started) {
        opened.Close();
        ReleaseKeeper(cue[0]);
        if (mine >= 0)
            close(mine);
        if (child > 0)
            LeaveToBeWaitedFor(child);
        childBuffer = {};
        errno = child < 0 ? saved : ECHILD;
        return false;
    }
    socket = mine;
    keeperCue = cue[0];
    reader = id;
    readError = 0;
    return true;
}

void ReaderChildDisk::Close()
{
    // The program's copy of the disk first, while the keeper holds its own
    // (and the reader, unless it was killed); then the keeper may go, and
    // its close is the last, which waits for a read under way if there is one.
    opened.Close();
    ReleaseKeeper(keeperCue);
    keeperCue = -1;
    direct = false;
    if (socket >= 0)
        close(socket);
    socket = -1;
    if (reader > 0)
        LeaveToBeWaitedFor(reader);
    reader = -1;
    childBuffer = {};
}

void ReaderChildDisk::LoseReader(bool answeredWrong)
{
    close(socket);
    socket = -1;
    readError = HowTheReaderEnded(reader);
    if (answeredWrong)
        readError = EIO;
    reader = -1;  // waited for, or left to be
}

bool ReaderChildDisk::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    if (direct)
        return opened.ReadSector(sector, buffer, bytes);
    if (socket < 0)
        return readError = EBADF, false;
    const std::uint64_t unit = GetSectorSize();
    constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(INT64_MAX);
    if (sector > (kMaxOffset - bytes) / unit)
        return readError = EOVERFLOW, false;
    const std::uint64_t offset = sector * unit;
    auto* out = static_cast<char*>(buffer);
    for (std::uint32_t done = 0; done < bytes;) {
        const std::uint32_t part = bytes - done < kChunkBytes ? bytes - done : kChunkBytes;
        const ReadRequest request{offset + done, part, 0};
        ReadReply reply{};
        if (!SendAll(socket, &request, sizeof request) || !ReceiveAll(socket, &reply, sizeof reply)) {
            LoseReader(false);  // it went away
            return false;
        }
        if (reply.bytes > part || (reply.error == 0 && reply.bytes != part) ||
            !ReceiveAll(socket, out + done, reply.bytes)) {
            // It answers what was not asked, or went away in the middle of
            // its answer: no read can be trusted from it any more.
            LoseReader(reply.bytes > part || (reply.error == 0 && reply.bytes != part));
            return false;
        }
        if (reply.error != 0)
            return readError = reply.error, false;
        done += part;
    }
    return true;
}
