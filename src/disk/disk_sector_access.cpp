#include "disk/disk_sector_access.h"

#include "disk/disk_sector_win9x.h"
#include "disk/platform_version.h"

namespace {

BackendFactory& TestFactory()
{
    static BackendFactory factory;
    return factory;
}

BackendFactory& ProgramFactory()
{
    static BackendFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<DiskSectorRW> MakeDefaultBackend()
{
    if (TestFactory())
        return TestFactory()();
    if (ProgramFactory())
        return ProgramFactory()();
    return MakeBackendFor(platform::GetVersion());
}

std::unique_ptr<DiskSectorRW> MakeBackendFor(std::uint32_t version)
{
    if (IsNtFamily(version))
        return MakePlatformBackend();
    auto win9x = std::make_unique<DiskSectorWin9x>();
    win9x->lockVolume = false;
    return win9x;
}

void SetBackendFactoryForTesting(BackendFactory factory)
{
    TestFactory() = std::move(factory);
}

void SetProgramBackendFactory(BackendFactory factory)
{
    ProgramFactory() = std::move(factory);
}

// The choice is made once, here: a factory set or cleared later leaves existing holders with the
// backend they have.
DiskSectorAccess::DiskSectorAccess(const DriveMap& drives) : device(MakeDefaultBackend()), drives(drives) {}

// Takes ownership of backend, which must not be null, since the forwarding methods dereference it.
DiskSectorAccess::DiskSectorAccess(std::unique_ptr<DiskSectorRW> backend, const DriveMap& drives)
    : device(std::move(backend)), drives(drives)
{
}

// The backend's virtual destructor closes whatever it holds open.
DiskSectorAccess::~DiskSectorAccess() = default;

bool DiskSectorAccess::OpenPhysicalDrive(int driveNumber)
{
    return device->OpenDrive(drives, driveNumber);
}

bool DiskSectorAccess::GetGeometry(DISK_GEOMETRY* out)
{
    return device->GetGeometry(out);
}

void DiskSectorAccess::Close()
{
    device->Close();
}

bool DiskSectorAccess::GetLength(std::uint64_t* outBytes)
{
    return device->GetLength(outBytes);
}

bool DiskSectorAccess::ReadSector(std::uint64_t sector, void* buffer, std::uint32_t bytes)
{
    return device->ReadSector(sector, buffer, bytes);
}

int DiskSectorAccess::LastReadError() const
{
    return device->LastReadError();
}

std::uint32_t DiskSectorAccess::GetSectorSize() const
{
    return device->GetSectorSize();
}

std::uint32_t DiskSectorAccess::GetPhysicalSectorSize() const
{
    return device->GetPhysicalSectorSize();
}
