// Tables written for another sector size: a USB enclosure that shows a
// disk's 4096-byte sectors as 512-byte ones (or the other way round) leaves
// a table that no tool reads where the disk is read directly. When a device
// holds no valid table at its own sector size, the other size (512 or 4096)
// is tried: a GPT header with its signature and CRC at byte 512 or 4096
// decides for a GPT; an MBR decides when it is inconsistent at the device's
// size (an entry past the end, a link to a sector that is no table) and
// consistent at the other.
#pragma once

#include <cstdint>

#include "disk/disk_sector_rw.h"
#include "partition/finding.h"

// A device read in sectors of another size, for looking at its tables as if
// it had them. It only reads.
class ResizedSectorView : public DiskSectorRW {
public:
    ResizedSectorView(DiskSectorRW& base, std::uint32_t unit) : base(base), unit(unit) {}

    bool OpenVolume(const char*) override { return false; }
    void Close() override {}
    // Byte offset sector × unit of the base device, read through the base
    // device's own whole sectors.
    bool ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes) override;
    bool WriteSector(std::uint64_t, const void*, std::uint32_t) override { return false; }
    int LastReadError() const override { return base.LastReadError(); }
    bool GetLength(std::uint64_t* bytes) override { return base.GetLength(bytes); }
    std::uint32_t GetSectorSize() const override { return unit; }

private:
    DiskSectorRW& base;
    std::uint32_t unit;
};

// The sector size other than the device's own that its tables were written
// for, by the rule above: 512 or 4096, or 0 when the tables read as they
// should at the device's size, or at neither. A read the rule needs that
// fails is no answer: 0, with *readError (where given) set to the device's
// LastReadError, or kReadEndedEarly where it gives none; else 0 there.
std::uint32_t FindTableSectorSize(DiskSectorRW& disk, int* readError = nullptr);

// sector-size-mismatch: "the partition table was written for 4096-byte
// sectors; read the image with --sector-size 4096".
Finding SectorSizeMismatch(std::uint32_t writtenFor, bool blockDevice = false);

// sector-size-unreadable: "whether the partition table was written for
// another sector size could not be told (Input/output error)".
Finding SectorSizeUnreadable(int readError);
