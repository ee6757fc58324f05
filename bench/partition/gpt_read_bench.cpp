// How fast the GPT reader reads a sound 128-entry table on 512- and
// 4096-byte sectors, and the largest array a header may claim (4 MiB,
// 32768 entries, every one used and overlapping the next), with the read
// calls and bytes each read takes.
#include <benchmark/benchmark.h>

#include "partition/gpt_reader.h"
#include "partition/image/gpt_image.h"

namespace {

GptImageLayout TableLayout(std::uint32_t unit, std::uint32_t count, std::uint32_t used)
{
    GptImageLayout layout;
    layout.sectorSize = unit;
    layout.diskSectors = 1ull << 24;
    layout.entryCount = count;
    ParseGuid("0FC63DAF-8483-4772-8E79-3D69D8477DE4", &layout.diskGuid);
    for (std::uint32_t i = 0; i < used; ++i)
        layout.entries.push_back({.slot = i, .typeGuid = layout.diskGuid, .firstLba = 10000 + 100ull * i,
                                .lastLba = 10000 + 100ull * i + 150, .name = u"partition"});
    return layout;
}

void BM_ReadGptTable(benchmark::State& state)
{
    const auto unit = static_cast<std::uint32_t>(state.range(0));
    const auto count = static_cast<std::uint32_t>(state.range(1));
    const auto used = static_cast<std::uint32_t>(state.range(2));
    GptImage image = MakeGptImage(TableLayout(unit, count, used));
    MemoryDisk disk;
    WriteGptImage(image, disk);
    if (!disk.OpenPhysicalDrive(0)) {
        state.SkipWithError("open failed");
        return;
    }
    GptTable table;
    for (auto _ : state) {
        disk.readCalls = disk.bytesRead = 0;
        if (!ReadGptTable(disk, image.mbr.data(), disk.Length(), &table)) {
            state.SkipWithError(table.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(table.partitions.data());
    }
    state.counters["partitions"] = static_cast<double>(table.partitions.size());
    state.counters["reads"] = static_cast<double>(disk.readCalls);
    state.counters["bytesRead"] = static_cast<double>(disk.bytesRead);
}

}  // namespace

// {sector size, entries, used entries}
BENCHMARK(BM_ReadGptTable)
    ->Args({512, 128, 5})
    ->Args({4096, 128, 5})
    ->Args({512, 128, 128})
    ->Args({512, 32768, 32768})
    ->Unit(benchmark::kMicrosecond);
