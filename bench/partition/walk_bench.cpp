// How fast the MBR/EBR walk runs over in-memory disks with 1, 60 and 1000
// logical partitions, and how many sectors one walk reads (it must be one
// for the MBR plus one per EBR: nothing read twice, nothing cached): through
// the reader class on 512-byte sectors, and as the bare function of a
// device on 512- and 4096-byte sectors.
#include <benchmark/benchmark.h>

#include <vector>

#include "partition/image/table_image.h"
#include "partition/mbr_reader.h"
#include "partition/partition_table_reader.h"

namespace {

constexpr std::uint32_t kLogicalSize = 2048;

// A disk of 2^24 sectors of `unit` bytes (8 GiB of 512-byte sectors) with
// one extended partition holding `logicals` logical partitions.
std::unique_ptr<MemoryDisk> ChainDisk(int logicals, std::uint32_t unit)
{
    auto disk = std::make_unique<MemoryDisk>((1ull << 24) * unit, unit);
    std::vector<std::uint8_t> types(logicals, 0x83);
    std::vector<std::uint32_t> sizes(logicals, kLogicalSize);
    std::uint32_t length = static_cast<std::uint32_t>(logicals) * (2048 + kLogicalSize);
    WriteLogicalChain(*disk, 0, 0x0F, 2048, length, types.data(), sizes.data(), logicals);
    return disk;
}

void BM_ReadPartitions(benchmark::State& state)
{
    const int logicals = static_cast<int>(state.range(0));
    auto disk = ChainDisk(logicals, 512);
    MemoryDisk* raw = disk.get();

    PartitionTableReader reader(std::move(disk));
    if (!reader.Open(0)) {
        state.SkipWithError("open failed");
        return;
    }
    std::uint64_t readsBefore = raw->readCalls;
    for (auto _ : state) {
        bool ok = reader.ReadPartitions();
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(reader.partitions.data());
    }
    reader.Close();

    double walks = static_cast<double>(state.iterations());
    double readsPerWalk = static_cast<double>(raw->readCalls - readsBefore) / walks;
    if (readsPerWalk != 1.0 + logicals || reader.Count() != static_cast<std::size_t>(logicals))
        state.SkipWithError("the walk read or listed the wrong number of sectors");
    state.counters["reads_per_walk"] = readsPerWalk;
    state.counters["EBRs/s"] = benchmark::Counter(walks * logicals, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPartitions)->Arg(1)->Arg(60)->Arg(1000);

// Arguments: logical partitions, sector size in bytes.
void BM_ReadMbrTables(benchmark::State& state)
{
    const int logicals = static_cast<int>(state.range(0));
    auto disk = ChainDisk(logicals, static_cast<std::uint32_t>(state.range(1)));
    if (!disk->OpenPhysicalDrive(0)) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<PartitionInfo> records;
    for (auto _ : state) {
        bool ok = ReadMbrTables(*disk, false, &records);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(records.data());
    }
    disk->Close();

    double walks = static_cast<double>(state.iterations());
    double readsPerWalk = static_cast<double>(disk->readCalls) / walks;
    if (readsPerWalk != 1.0 + logicals || records.size() != static_cast<std::size_t>(logicals))
        state.SkipWithError("the walk read or listed the wrong number of sectors");
    state.counters["reads_per_walk"] = readsPerWalk;
    state.counters["EBRs/s"] = benchmark::Counter(walks * logicals, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadMbrTables)->ArgsProduct({{1, 60, 1000}, {512, 4096}});

}  // namespace
