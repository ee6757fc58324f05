// What reading a disk through a child process costs against reading it in
// the program itself: one open, sector 0 and fifteen sectors more one by
// one (a small MBR walk), and the close, on an image file in the page
// cache. The child is forked at the open, so its cost grows with the
// memory the program has mapped: the second argument touches that many MiB
// first (a window program maps some 100 MiB of libraries and fonts).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "disk/reader_child_disk.h"

namespace {

std::string Image()
{
    static std::string path = [] {
        char name[] = "/tmp/slicewatcher-bench-XXXXXX";
        const int fd = mkstemp(name);
        std::vector<char> bytes(1 << 20, 0);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

template <class Disk>
void BM_OpenReadClose(benchmark::State& state)
{
    std::vector<char> ballast(static_cast<std::size_t>(state.range(0)) << 20, 1);
    const std::string path = Image();
    char sector[512];
    for (auto _ : state) {
        Disk disk;
        if (!disk.OpenPath(path.c_str())) {
            state.SkipWithError("open failed");
            return;
        }
        for (std::uint64_t n = 0; n < 16; ++n)
            benchmark::DoNotOptimize(disk.ReadSector(n * 8, sector, sizeof sector));
        disk.Close();
    }
    benchmark::DoNotOptimize(ballast.data());
}

BENCHMARK_TEMPLATE(BM_OpenReadClose, DiskSectorLinux)->Arg(0)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_OpenReadClose, ReaderChildDisk)->Arg(0)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
