/*
 * Reads a disk's partition layout through a handle the caller opened and still owns afterwards,
 * converting byte positions to 512-byte units. The sysfs readers have nothing to read here and
 * return false with their output untouched.
 */
#include "disk/kernel_partitions.h"

#include <vector>

#include <windows.h>
#include <winioctl.h>

bool ReadSysfsPartitions(const std::string&, unsigned, unsigned, std::vector<KernelPartition>*)
{
    return false;
}

bool ReadSysfsRules(const std::string&, unsigned, unsigned, KernelRules*)
{
    return false;
}

bool ReadDriveLayout(void* handle, std::vector<KernelPartition>* out)
{
    out->clear();
    // The layout names four entries per MBR or EBR and one per GPT entry; it
    // grows until it fits, up to what a GPT array of 4 MiB can hold.
    std::vector<BYTE> buffer(sizeof(DRIVE_LAYOUT_INFORMATION_EX) + 127 * sizeof(PARTITION_INFORMATION_EX));
    constexpr std::size_t kMaxBytes = sizeof(DRIVE_LAYOUT_INFORMATION_EX) + 32768 * sizeof(PARTITION_INFORMATION_EX);
    DWORD got = 0;
    // Only a too small buffer is worth another try. The size doubles, and is checked before
    // growing so that it never passes kMaxBytes; other errors end the call with *out empty.
    while (DeviceIoControl(static_cast<HANDLE>(handle), IOCTL_DISK_GET_DRIVE_LAYOUT_EX, nullptr, 0, buffer.data(),
                           static_cast<DWORD>(buffer.size()), &got, nullptr) == 0) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() * 2 > kMaxBytes)
            return false;
        buffer.resize(buffer.size() * 2);
    }
    // A reply shorter than the header has no count to trust, and would make the unsigned
    // subtraction below wrap around.
    if (got < offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionEntry))
        return false;
    const auto* layout = reinterpret_cast<const DRIVE_LAYOUT_INFORMATION_EX*>(buffer.data());
    const std::size_t fits = (got - offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionEntry)) /
                             sizeof(PARTITION_INFORMATION_EX);
    // Capped by the entries that arrived whole, so the loop stays within the returned bytes.
    const std::size_t count = layout->PartitionCount < fits ? layout->PartitionCount : fits;
    for (std::size_t i = 0; i < count; ++i) {
        const PARTITION_INFORMATION_EX& p = layout->PartitionEntry[i];
        // Unused MBR slots and extended containers carry no number.
        if (p.PartitionNumber == 0 || p.PartitionLength.QuadPart <= 0 || p.StartingOffset.QuadPart < 0)
            continue;
        // Byte offset 1048576 becomes unit 2048, even on a disk with 4096-byte sectors.
        out->push_back({.number = static_cast<std::uint32_t>(p.PartitionNumber),
                        .start = static_cast<std::uint64_t>(p.StartingOffset.QuadPart) / 512,
                        .size = static_cast<std::uint64_t>(p.PartitionLength.QuadPart) / 512});
    }
    return true;
}
