// How long reading a drive into its view takes inside the process, apart
// from starting one: 56 logical partitions, a 128-entry GPT, and the
// largest GPT a header may claim with 32767 entries each overlapping the
// next (a finding for each, to be placed on its row), with the rows' texts
// that the window and the text listing show, and without them as a check
// and a JSON listing read.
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

// 32767 used entries of 32768, each reaching into the next.
void OverlappingGptDisk(MemoryDisk& disk)
{
    GptImageLayout layout;
    layout.diskSectors = 1ull << 24;
    layout.entryCount = 32768;
    ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &layout.diskGuid);
    for (std::uint32_t i = 0; i < 32767; ++i)
        layout.entries.push_back({.slot = i, .typeGuid = layout.diskGuid, .firstLba = 10000 + 100ull * i,
                                  .lastLba = 10000 + 100ull * i + 150, .name = u"partition"});
    WriteGptImage(MakeGptImage(layout), disk);
}

void BM_ReadDriveView(benchmark::State& state)
{
    const bool gpt = state.range(0) != 0;
    MemoryDisk disk;
    if (state.range(0) == 2)
        OverlappingGptDisk(disk);
    else
        gpt ? GptDisk(disk) : LogicalsDisk(disk);
    if (!disk.OpenPhysicalDrive(0)) {
        state.SkipWithError("open failed");
        return;
    }
    const DriveReadOptions options{.gpt = gpt, .checkGpt = true, .rows = state.range(1) != 0};
    std::size_t rows = 0, findings = 0;
    for (auto _ : state) {
        const DriveView view = ReadDriveView(disk, options, 0);
        if (view.error != DriveError::None) {
            state.SkipWithError("the drive was not read");
            return;
        }
        rows = view.rows.size();
        findings = view.findings.size();
        benchmark::DoNotOptimize(view.rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["findings"] = static_cast<double>(findings);
}

}  // namespace

// {disk (0 logicals, 1 GPT, 2 overlapping GPT, read in the GPT view), rows}
BENCHMARK(BM_ReadDriveView)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);
