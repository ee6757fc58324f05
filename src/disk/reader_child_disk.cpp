#include "disk/reader_child_disk.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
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

// The reader's whole life: the disk is descriptor 0, the socket 1. It ends
// when the program closes its side (or ends), or when an answer cannot be
// sent.
[[noreturn]] void ServeReads(char* buffer, std::uint32_t capacity)
{
    constexpr int kDisk = 0;
    constexpr int kSocket = 1;
    for (;;) {
        ReadRequest request;
        if (!ReceiveAll(kSocket, &request, sizeof request))
            _exit(0);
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
            _exit(0);
    }
}

// In a child, before it serves: the disk and its other descriptor become
// descriptors 0 and 1, and every other descriptor the program had open is
// closed, so that the child, which may outlive the program while a read
// hangs, keeps no pipe, terminal or window-system connection of the
// program's open. Signals take their default actions again, and the child
// is a process group of its own: a terminal's Ctrl+C or hangup goes to the
// program alone, which then ends while the child waits for the read.
void BecomeChild(int disk, int other, int maxDescriptors)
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
    // Copies at 3 or above first, so that neither is overwritten when the
    // other moves to its place.
    const int highDisk = fcntl(disk, F_DUPFD, 3);
    const int highOther = fcntl(other, F_DUPFD, 3);
    if (highDisk < 0 || highOther < 0 || dup2(highDisk, 0) != 0 || dup2(highOther, 1) != 1)
        _exit(1);
    if (syscall(SYS_close_range, 2u, ~0u, 0u) != 0) {
        for (int fd = 2; fd < maxDescriptors; ++fd)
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

// Closes the program's copy of a disk whose reader went away, maybe in the
// middle of a read the kernel still makes: a child takes a copy first and
// closes it only after the program's went, so that if a read is under way
// it is the child that waits in the last close. Should no child start, the
// copy is kept open rather than closed here.
void HandOverLastClose(int disk)
{
    int cue[2];
    if (pipe2(cue, O_CLOEXEC) != 0)
        return;  // kept: a close here might never return
    const int maxDescriptors = MaxDescriptors();
    const pid_t child = fork();
    if (child == 0) {
        BecomeChild(disk, cue[0], maxDescriptors);
        char byte;
        while (read(1, &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);  // the last close of the disk, if no one else holds it
    }
    close(cue[0]);
    if (child < 0) {
        close(cue[1]);
        return;
    }
    close(disk);
    close(cue[1]);  // the child's cue: the program's copy is gone
    LeaveToBeWaitedFor(child);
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
    lost = false;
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
    const int maxDescriptors = MaxDescriptors();
    childBuffer.assign(kChunkBytes, 0);
    char* buffer = childBuffer.data();

    // Forked once, and from a worker thread as often as not: the child may
    // run only what is safe after such a fork.
    const pid_t child = mine >= 0 ? fork() : -1;
    if (child == 0) {
        BecomeChild(disk, pair[1], maxDescriptors);
        // Its process id says that it is ready; its first answer comes only
        // after a request, so nothing comes before it.
        const std::int32_t id = getpid();
        if (!SendAll(1, &id, sizeof id))
            _exit(1);
        ServeReads(buffer, kChunkBytes);
    }
    const int saved = errno;
    close(pair[1]);
    std::int32_t id = -1;
    const bool started = child > 0 && ReceiveAll(mine, &id, sizeof id) && id == child;
    if (!started) {
        if (mine >= 0)
            close(mine);
        if (child > 0)
            LeaveToBeWaitedFor(child);
        opened.Close();
        childBuffer = {};
        errno = child < 0 ? saved : ECHILD;
        return false;
    }
    socket = mine;
    reader = id;
    readError = 0;
    return true;
}

void ReaderChildDisk::Close()
{
    // The program's copy of the disk first, while the reader holds its own;
    // with the reader gone, a child of its own makes the last close.
    if (lost && opened.Descriptor() >= 0)
        HandOverLastClose(opened.ReleaseDescriptor());
    opened.Close();
    lost = false;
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
    lost = true;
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
