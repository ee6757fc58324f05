// The drive geometry record that the sector devices report: the layout of
// the Windows DISK_GEOMETRY structure, which the rest of the program expects.
#pragma once

#include <cstdint>

// The logical sector size of a device that says nothing else, and the size
// of one partition table sector on any device.
inline constexpr std::uint32_t kSectorSize = 512;
// The largest logical sector a backend accepts from a device: Linux block
// sizes never exceed a page, 64 KiB on any architecture it runs on.
inline constexpr std::uint32_t kMaxSectorSize = 65536;

// A power of two from 512 up to kMaxSectorSize.
inline constexpr bool IsSectorSizeInRange(std::uint32_t bytes)
{
    return bytes >= kSectorSize && bytes <= kMaxSectorSize && (bytes & (bytes - 1)) == 0;
}

// Media types as the original structure numbers them; only fixed media is
// ever reported here.
enum MEDIA_TYPE : std::int32_t {
    kFixedMedia = 12,
};

struct DISK_GEOMETRY {
    std::int64_t Cylinders;
    MEDIA_TYPE MediaType;
    std::uint32_t TracksPerCylinder;
    std::uint32_t SectorsPerTrack;
    std::uint32_t BytesPerSector;
};
static_assert(sizeof(DISK_GEOMETRY) == 24);

// The geometry partitioning tools assume when a device reports none of its
// own: 255 heads, 63 sectors per track, sectors of the device's logical size
// (512 unless it says otherwise), and as many whole cylinders as the length
// holds.
inline DISK_GEOMETRY MadeUpGeometry(std::uint64_t lengthBytes, std::uint32_t heads = 255,
                                    std::uint32_t sectorsPerTrack = 63,
                                    std::uint32_t bytesPerSector = kSectorSize)
{
    DISK_GEOMETRY g{};
    g.MediaType = kFixedMedia;
    g.TracksPerCylinder = heads;
    g.SectorsPerTrack = sectorsPerTrack;
    g.BytesPerSector = bytesPerSector;
    std::uint64_t perCylinder = static_cast<std::uint64_t>(heads) * sectorsPerTrack * bytesPerSector;
    g.Cylinders = static_cast<std::int64_t>(lengthBytes / perCylinder);
    return g;
}
