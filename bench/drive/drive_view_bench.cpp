// How long reading a drive into its view takes inside the process, apart
// from starting one: 56 logical partitions and a 128-entry GPT, with the
// rows' texts that the window and the text listing show, and without them
// as a check and a JSON listing read.
#include <benchmark/benchmark.h>

#include <vector>

#include "drive/drive_view.h"
#include "partition/image/gpt_image.h"
#include "partition/image/table_image.h"

namespace {

constexpr int kLogicals = 56;

// An extended partition at 2048 holding kLogicals Linux partitions of 4096
// sectors, each behind its EBR, as the benches against sfdisk lay them out.
void LogicalsDisk(MemoryDisk& disk)
{
    const std::uint32_t length = kLogicals * (2048 + 4096);
    disk.SetLength((2048ull + length + 2048) * 512);
    const std::vector<std::uint8_t> types(kLogicals, 0x83);
    const std::vector<std::uint32_t> sizes(kLogicals, 4096);
    WriteLogicalChain(disk, 0, 0x0F, 2048, length, types.data(), sizes.data(), kLogicals);
}

// 128 entries, all used, of 2048 sectors each.
void GptDisk(MemoryDisk& disk)
{
    GptImageLayout layout;
    layout.diskSectors = 130ull << 11;
    ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &layout.diskGuid);
    for (std::uint32_t i = 0; i < 128; ++i)
        layout.entries.push_back({.slot = i, .typeGuid = layout.diskGuid, .firstLba = 2048 + 2048ull * i,
                                  .lastLba = 2048 + 2048ull * i + 2047, .name = u"partition"});
    WriteGptImage(MakeGptImage(layout), disk);
}

void BM_ReadDriveView(benchmark::State& state)
{
    const bool gpt = state.range(0) != 0;
    MemoryDisk disk;
    gpt ? GptDisk(disk) : LogicalsDisk(disk);
    if (!disk.OpenPhysicalDrive(0)) {
        state.SkipWithError("open failed");
        return;
    }
    const DriveReadOptions options{.gpt = gpt, .checkGpt = true, .rows = state.range(1) != 0};
    std::size_t rows = 0;
    for (auto _ : state) {
        const DriveView view = ReadDriveView(disk, options, 0);
        if (view.error != DriveError::None) {
            state.SkipWithError("the drive was not read");
            return;
        }
        rows = view.rows.size();
        benchmark::DoNotOptimize(view.rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

// {GPT view, rows}
BENCHMARK(BM_ReadDriveView)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMicrosecond);
