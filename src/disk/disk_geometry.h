// The drive geometry record that the sector devices report: the layout of
// the Windows DISK_GEOMETRY structure, which the rest of the program expects.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kSectorSize = 512;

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
// own: 255 heads, 63 sectors per track, 512-byte sectors, and as many whole
// cylinders as the length holds.
inline DISK_GEOMETRY MadeUpGeometry(std::uint64_t lengthBytes, std::uint32_t heads = 255,
                                    std::uint32_t sectorsPerTrack = 63)
{
    DISK_GEOMETRY g{};
    g.MediaType = kFixedMedia;
    g.TracksPerCylinder = heads;
    g.SectorsPerTrack = sectorsPerTrack;
    g.BytesPerSector = kSectorSize;
    std::uint64_t perCylinder = static_cast<std::uint64_t>(heads) * sectorsPerTrack * kSectorSize;
    g.Cylinders = static_cast<std::int64_t>(lengthBytes / perCylinder);
    return g;
}
