// A fake of the system's volume calls: a list of volumes, each with its
// extents, file system, label and path names, answered as Windows answers
// (the name lists' ends, ERROR_MORE_DATA for a buffer too small, a volume
// opened only by its name without the trailing backslash), each call able
// to fail with a chosen error. It records what it was asked, and checks
// that every handle it gave out is closed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "disk/volume_platform.h"

struct FakeVolume {
    std::u16string name;  // "\\?\Volume{...}\"
    bool opens = true;    // CreateFileW fails with ERROR_ACCESS_DENIED otherwise
    std::uint32_t extentsError = 0;  // the extents call fails with it, when set
    std::vector<DiskExtentRecord> extents;
    // The extents call says it filled in no more than this many bytes, when set.
    std::optional<std::uint32_t> extentsReturned;
    std::uint32_t infoError = 0;  // GetVolumeInformationW fails with it, when set
    std::u16string fileSystem;
    std::u16string label;
    std::uint32_t pathsError = 0;  // GetVolumePathNamesForVolumeNameW fails with it, when set
    std::vector<std::u16string> paths;
};

inline DiskExtentRecord Extent(std::uint32_t disk, std::int64_t offset, std::int64_t length)
{
    return {.diskNumber = disk, .padding = 0, .startingOffset = offset, .extentLength = length};
}

class FakeVolumes : public VolumePlatform {
public:
    static inline Handle const kFind = reinterpret_cast<Handle>(0x7000);
    static inline Handle const kDrive = reinterpret_cast<Handle>(0x4200);

    std::vector<FakeVolume> volumes;
    // FindFirstVolumeW fails with this, when set (ERROR_NO_MORE_FILES
    // where there are no volumes).
    std::uint32_t findFirstError = 0;
    // FindNextVolumeW fails with findNextError instead of naming the
    // volume at this place of the list.
    std::optional<std::size_t> findNextFailsAt;
    std::uint32_t findNextError = 0;
    // The open drive's answer to IOCTL_STORAGE_GET_DEVICE_NUMBER, or none
    // (ERROR_INVALID_FUNCTION).
    std::optional<StorageDeviceNumberRecord> deviceNumber =
        StorageDeviceNumberRecord{.deviceType = kFileDeviceDisk, .deviceNumber = 0, .partitionNumber = 0};

    // What was asked.
    int findFirstCalls = 0;
    std::vector<std::u16string> openedPaths;
    std::vector<std::uint32_t> openAccess, openShare;
    std::vector<Handle> driveHandles;        // each drive asked for its number
    std::vector<std::uint32_t> extentRooms;  // the bytes of room of each extents call
    std::vector<std::u16string> infoRoots, pathRoots;

    ~FakeVolumes() override
    {
        EXPECT_EQ(openHandles, 0) << "volume handles left open";
        EXPECT_FALSE(findOpen) << "the volume search was left open";
    }

    Handle FindFirstVolumeW(char16_t* name, std::uint32_t length) override
    {
        ++findFirstCalls;
        if (findFirstError != 0 || volumes.empty()) {
            lastError = findFirstError != 0 ? findFirstError : kErrorNoMoreFiles;
            return kInvalidHandle;
        }
        EXPECT_FALSE(findOpen);
        cursor = 0;
        if (!CopyName(name, length))
            return kInvalidHandle;
        findOpen = true;
        return kFind;
    }
    bool FindNextVolumeW(Handle find, char16_t* name, std::uint32_t length) override
    {
        EXPECT_EQ(find, kFind);
        EXPECT_TRUE(findOpen);
        ++cursor;
        if (findNextFailsAt && cursor == *findNextFailsAt)
            return lastError = findNextError, false;
        if (cursor >= volumes.size())
            return lastError = kErrorNoMoreFiles, false;
        return CopyName(name, length);
    }
    bool FindVolumeClose(Handle find) override
    {
        EXPECT_EQ(find, kFind);
        EXPECT_TRUE(findOpen);
        findOpen = false;
        return true;
    }
    Handle CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share,
                       std::uint32_t disposition) override
    {
        EXPECT_EQ(disposition, kOpenExisting);
        openedPaths.emplace_back(path);
        openAccess.push_back(access);
        openShare.push_back(share);
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            // The volume itself is its name without the trailing backslash.
            if (volumes[i].name != std::u16string(path) + u'\\')
                continue;
            if (!volumes[i].opens)
                return lastError = kErrorAccessDenied, kInvalidHandle;
            ++openHandles;
            return VolumeHandle(i);
        }
        return lastError = 2, kInvalidHandle;  // ERROR_FILE_NOT_FOUND
    }
    bool DeviceIoControl(Handle device, std::uint32_t code, void* out, std::uint32_t outBytes,
                         std::uint32_t* returned) override
    {
        *returned = 0;
        // Any handle but a volume's is the open drive's (kDrive, or a real
        // drive's handle that a backend under test passes on).
        if (VolumeOf(device) == nullptr) {
            EXPECT_EQ(code, kIoctlStorageGetDeviceNumber);
            driveHandles.push_back(device);
            if (!deviceNumber || outBytes < sizeof *deviceNumber)
                return lastError = 1, false;  // ERROR_INVALID_FUNCTION
            std::memcpy(out, &*deviceNumber, sizeof *deviceNumber);
            *returned = sizeof *deviceNumber;
            return true;
        }
        EXPECT_EQ(code, kIoctlVolumeGetDiskExtents);
        const FakeVolume* volume = VolumeOf(device);
        extentRooms.push_back(outBytes);
        if (volume->extentsError != 0)
            return lastError = volume->extentsError, false;
        const auto count = static_cast<std::uint32_t>(volume->extents.size());
        const std::size_t needed = kFirstExtentOffset + count * sizeof(DiskExtentRecord);
        if (outBytes < kFirstExtentOffset)
            return lastError = 122, false;  // ERROR_INSUFFICIENT_BUFFER
        std::memset(out, 0, outBytes);
        std::memcpy(out, &count, sizeof count);
        if (outBytes < needed) {
            *returned = kFirstExtentOffset;
            return lastError = kErrorMoreData, false;
        }
        std::memcpy(static_cast<std::uint8_t*>(out) + kFirstExtentOffset, volume->extents.data(),
                    count * sizeof(DiskExtentRecord));
        *returned = static_cast<std::uint32_t>(std::min<std::size_t>(needed, volume->extentsReturned.value_or(needed)));
        return true;
    }
    bool CloseHandle(Handle handle) override
    {
        EXPECT_NE(VolumeOf(handle), nullptr);
        --openHandles;
        return true;
    }
    bool GetVolumeInformationW(const char16_t* root, char16_t* label, std::uint32_t labelLength, char16_t* fileSystem,
                               std::uint32_t fileSystemLength) override
    {
        infoRoots.emplace_back(root);
        const FakeVolume* volume = Named(root);
        if (volume == nullptr)
            return lastError = 123, false;  // ERROR_INVALID_NAME
        if (volume->infoError != 0)
            return lastError = volume->infoError, false;
        if (volume->label.size() >= labelLength || volume->fileSystem.size() >= fileSystemLength)
            return lastError = 24, false;  // ERROR_BAD_LENGTH
        std::copy(volume->label.begin(), volume->label.end(), label);
        label[volume->label.size()] = u'\0';
        std::copy(volume->fileSystem.begin(), volume->fileSystem.end(), fileSystem);
        fileSystem[volume->fileSystem.size()] = u'\0';
        return true;
    }
    bool GetVolumePathNamesForVolumeNameW(const char16_t* root, char16_t* names, std::uint32_t length,
                                          std::uint32_t* needed) override
    {
        pathRoots.emplace_back(root);
        const FakeVolume* volume = Named(root);
        if (volume == nullptr)
            return lastError = 123, false;
        if (volume->pathsError != 0)
            return lastError = volume->pathsError, false;
        std::u16string list;
        for (const std::u16string& path : volume->paths)
            list += path + u'\0';
        list += u'\0';
        *needed = static_cast<std::uint32_t>(list.size());
        if (length < list.size())
            return lastError = kErrorMoreData, false;
        std::copy(list.begin(), list.end(), names);
        return true;
    }
    std::uint32_t GetLastError() override { return lastError; }

private:
    bool CopyName(char16_t* name, std::uint32_t length)
    {
        const std::u16string& text = volumes[cursor].name;
        if (text.size() >= length)
            return lastError = 206, false;  // ERROR_FILENAME_EXCED_RANGE
        std::copy(text.begin(), text.end(), name);
        name[text.size()] = u'\0';
        return true;
    }
    static Handle VolumeHandle(std::size_t i) { return reinterpret_cast<Handle>(0x1000 + i); }
    const FakeVolume* VolumeOf(Handle handle) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(handle);
        return at >= 0x1000 && at < 0x1000 + volumes.size() ? &volumes[at - 0x1000] : nullptr;
    }
    // The volume functions take the name with its trailing backslash.
    const FakeVolume* Named(const char16_t* root) const
    {
        for (const FakeVolume& volume : volumes)
            if (volume.name == root)
                return &volume;
        return nullptr;
    }

    std::size_t cursor = 0;
    bool findOpen = false;
    int openHandles = 0;
    std::uint32_t lastError = 0;
};
