// A stand-in for udisksd on a test bus, for the answers a real one gives only
// with a person at a password prompt, or only in older or misbehaving
// versions. Every path resolves to one object, which lends LEND_PATH:
//
//   fake_udisks dismiss           OpenDevice: the user dismissed the prompt
//   fake_udisks old LEND_PATH     no OpenDevice (before udisks 2.9): OpenForBackup lends
//   fake_udisks lend LEND_PATH    OpenDevice lends LEND_PATH read-only
//   fake_udisks writable LEND_PATH  OpenDevice lends LEND_PATH for writing
//   fake_udisks fail-first        OpenDevice: the first call fails (udisks2
//                                 could not open the device), every later
//                                 one dismissed
//
// Each method call is written to stdout as its name on a line of its own.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

std::string mode;
std::string lendPath;

int ResolveDevice(sd_bus_message* m, void*, sd_bus_error*)
{
    std::printf("ResolveDevice\n");
    std::fflush(stdout);
    return sd_bus_reply_method_return(m, "ao", 1, "/org/freedesktop/UDisks2/block_devices/fake");
}

int Lend(sd_bus_message* m, void*, sd_bus_error* error)
{
    std::printf("%s\n", sd_bus_message_get_member(m));
    std::fflush(stdout);
    if (mode == "dismiss")
        return sd_bus_error_set(error, "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
                                "The authentication dialog was dismissed");
    if (mode == "fail-first") {
        static bool failed = false;
        if (!failed) {
            failed = true;
            return sd_bus_error_set(error, "org.freedesktop.UDisks2.Error.Failed", "Error opening the device");
        }
        return sd_bus_error_set(error, "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
                                "The authentication dialog was dismissed");
    }
    int fd = open(lendPath.c_str(), (mode == "writable" ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return sd_bus_error_set_errno(error, errno);
    int r = sd_bus_reply_method_return(m, "h", fd);  // the message keeps a copy
    close(fd);
    return r;
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ResolveDevice", "a{sv}a{sv}", "ao", ResolveDevice, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kBlock[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("OpenDevice", "sa{sv}", "h", Lend, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kOldBlock[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("OpenForBackup", "a{sv}", "h", Lend, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fake_udisks dismiss | fail-first | old|lend|writable LEND_PATH\n");
        return 2;
    }
    mode = argv[1];
    lendPath = argc > 2 ? argv[2] : "";
    sd_bus* bus = nullptr;
    int r = sd_bus_open_system(&bus);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/UDisks2/Manager",
                                     "org.freedesktop.UDisks2.Manager", kManager, nullptr);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/UDisks2/block_devices/fake",
                                     "org.freedesktop.UDisks2.Block", mode == "old" ? kOldBlock : kBlock, nullptr);
    if (r >= 0)
        r = sd_bus_request_name(bus, "org.freedesktop.UDisks2", 0);
    if (r < 0) {
        std::fprintf(stderr, "fake_udisks: %s\n", std::strerror(-r));
        return 1;
    }
    // Serves until it is stopped.
    for (;;) {
        r = sd_bus_process(bus, nullptr);
        if (r < 0)
            return 1;
        if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0)
            return 1;
    }
}
