// The Windows 9x backend against a fake platform: every row of its version
// test, drive checks, register blocks, locks with their undo and retries,
// on any build. The fake records each call and answers as scripted.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "disk/disk_sector_win9x.h"

namespace {

// Drives DiskSectorWin9x through a fake Win9xPlatform, so that its version rules, register blocks
// and locking can be checked on a system without VWIN32. Each test sets the fake's version, drive
// type and scripted answers, calls the backend, then compares the recorded calls with a table.
// Opening goes from version query to drive type to CreateFileA; a transfer then goes through
// DeviceIoControl, with lock and unlock calls around it where they apply. Lock calls and transfers
// share one answer queue, so a script has to follow the exact order of calls.
struct IoCall {
    std::uint32_t code;
    DIOC_REGISTERS in;  // the block as the backend passed it
    bool hasPacket;
    DISKIO packet;
};

// The answer to one DeviceIoControl: its result and the carry flag.
struct IoAnswer {
    bool ok = true;
    bool carry = false;
};

// Both the script and the log of a test. The backend keeps using the platform it was given until
// its destructor has closed the handle, so a fake has to be declared before the backend and
// outlive it.
class FakeWin9x : public Win9xPlatform {
public:
    // GetVersionExA answers per record size; a size not listed fails.
    bool exOk = true, basicOk = true;
    // Version 4.10 selects extended I/O, so a test that leaves the version alone exercises the
    // 0x7305 transfers and not the absolute ones.
    Win9xVersionInfo version{.majorVersion = 4, .minorVersion = 10, .platformId = kPlatformWin32Windows};
    std::uint32_t driveType = kDriveFixed;
    bool createOk = true;
    // Scripted DeviceIoControl answers, in order; once used up, success.
    std::deque<IoAnswer> answers;
    // What the fake leaves in EDI of each block it returns, to show which
    // registers a retry keeps.
    std::uint32_t returnedEdi = 0xE0E0E0E0;

    std::vector<std::uint32_t> versionSizes;
    std::vector<std::string> rootPaths;
    std::vector<std::string> created;
    // 99 is a value the backend is not expected to pass. The expected access, share and
    // disposition are 0, so starting from 0 would let the checks pass even if nothing had been
    // recorded.
    std::uint32_t createAccess = 99, createShare = 99, createDisposition = 99, createFlags = 0;
    std::vector<IoCall> calls;
    std::vector<Handle> closed;
    // Only compared and recorded, never dereferenced, so a made-up non-null value will do.
    Handle handle = reinterpret_cast<Handle>(0x1234);

    bool GetVersionExA(std::uint32_t size, Win9xVersionInfo* out) override
    {
        versionSizes.push_back(size);
        // The conditional binds more loosely than &&: the extended size answers exOk, the basic
        // size answers basicOk, and any other size fails. On failure the caller's record is left
        // as it was.
        bool ok = size == kVersionInfoExSize ? exOk : size == kVersionInfoSize && basicOk;
        if (ok)
            *out = version;
        return ok;
    }
    std::uint32_t GetDriveTypeA(const char* root) override
    {
        rootPaths.emplace_back(root);
        return driveType;
    }
    Handle CreateFileA(const char* path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                       std::uint32_t flags) override
    {
        created.emplace_back(path);
        createAccess = access, createShare = share, createDisposition = disposition, createFlags = flags;
        return createOk ? handle : kInvalidHandle;
    }
    bool DeviceIoControl(Handle device, std::uint32_t code, DIOC_REGISTERS* regs, const DISKIO* packet) override
    {
        EXPECT_EQ(device, handle);
        // The block is copied before the fake changes it below. The log thus shows what the
        // backend passed in, even when it reuses the same block for a retry.
        IoCall call{code, *regs, packet != nullptr, {}};
        if (packet != nullptr)
            call.packet = *packet;
        calls.push_back(call);
        IoAnswer a;
        // With the queue empty, the default IoAnswer stands: success with the carry clear. A
        // script therefore need not go on past its last interesting answer.
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        regs->reg_EDI = returnedEdi;
        // The carry is bit 0 of the flags. The call can return true with the carry set, and the
        // backend must treat that as a failure as well.
        regs->reg_Flags = a.carry ? 1 : 0;
        return a.ok;
    }
    void CloseHandle(Handle h) override { closed.push_back(h); }
};

Win9xVersionInfo Version(std::uint32_t major, std::uint32_t minor, const char* servicePack,
                         std::uint32_t platformId = kPlatformWin32Windows)
{
    Win9xVersionInfo v{.majorVersion = major, .minorVersion = minor, .platformId = platformId};
    // The record starts zero-filled and at most size - 1 characters are copied, so the text stays
    // terminated even if it is cut.
    std::strncpy(v.servicePack, servicePack, sizeof v.servicePack - 1);
    return v;
}

// Each row makes one OpenVolume call and says how far it should get. The rows expect extended I/O
// for a major of at least 4 with a minor of at least 10, or for 4.0 with B or C as the second
// character of the service text. Thus 4.0 with " B" is extended, while 4.0 with "B" and 5.0 with "
// B" are not.
TEST(DiskSectorWin9x, OpenVolumeFollowsTheVersionAndDriveRules)
{
    // The input fields have defaults that describe a working fixed drive, so a row names only the
    // inputs that differ, along with its expected results.
    struct Case {
        const char* name;
        Win9xVersionInfo version;
        const char* drive;
        bool exOk = true, basicOk = true;
        std::uint32_t driveType = kDriveFixed;
        bool createOk = true;
        // Expected:
        bool opens;
        bool extended;
        // A letter of 0 means the version check refused before the drive was looked at. Otherwise
        // the number counts from A as 1, so C is 3 and R is 18, and both stay set even when the
        // drive type is refused.
        char letter;
        int number;
        std::vector<std::uint32_t> sizes;
    };
    // One query is enough when the extended record is answered. The basic size may be asked for
    // only after the extended one has failed.
    const std::vector<std::uint32_t> exOnly{kVersionInfoExSize};
    const Case cases[] = {
        {.name = "Windows 98", .version = Version(4, 10, ""), .drive = "C", .opens = true, .extended = true,
         .letter = 'C', .number = 3, .sizes = exOnly},
        {.name = "Windows Me", .version = Version(4, 90, ""), .drive = "C:", .opens = true, .extended = true,
         .letter = 'C', .number = 3, .sizes = exOnly},
        {.name = "Windows 95 OSR2 (B)", .version = Version(4, 0, " B"), .drive = "C:\\", .opens = true,
         .extended = true, .letter = 'C', .number = 3, .sizes = exOnly},
        {.name = "Windows 95 OSR2.5 (C)", .version = Version(4, 0, " C"), .drive = "e", .opens = true,
         .extended = true, .letter = 'E', .number = 5, .sizes = exOnly},
        {.name = "Windows 95 retail", .version = Version(4, 0, " A"), .drive = "C", .opens = true,
         .extended = false, .letter = 'C', .number = 3, .sizes = exOnly},
        {.name = "Windows 95, no service text", .version = Version(4, 0, ""), .drive = "C", .opens = true,
         .extended = false, .letter = 'C', .number = 3, .sizes = exOnly},
        {.name = "B in the first place only", .version = Version(4, 0, "B"), .drive = "C", .opens = true,
         .extended = false, .letter = 'C', .number = 3, .sizes = exOnly},
        // Minor at least 10 is asked of every major of 4 and up, so 5.0 is not.
        {.name = "a 5.0 of the 9x family", .version = Version(5, 0, " B"), .drive = "C", .opens = true,
         .extended = false, .letter = 'C', .number = 3, .sizes = exOnly},
        {.name = "lower-case letter", .version = Version(4, 10, ""), .drive = "d", .opens = true,
         .extended = true, .letter = 'D', .number = 4, .sizes = exOnly},
        {.name = "extended record refused, basic one read", .version = Version(4, 10, ""), .drive = "C",
         .exOk = false, .opens = true, .extended = true, .letter = 'C', .number = 3,
         .sizes = {kVersionInfoExSize, kVersionInfoSize}},
        {.name = "no version at all", .version = Version(4, 10, ""), .drive = "C", .exOk = false,
         .basicOk = false, .opens = false, .extended = false, .letter = 0, .number = 0,
         .sizes = {kVersionInfoExSize, kVersionInfoSize}},
        {.name = "NT family", .version = Version(10, 0, "", 2), .drive = "C", .opens = false, .extended = false,
         .letter = 0, .number = 0, .sizes = exOnly},
        {.name = "CD-ROM", .version = Version(4, 10, ""), .drive = "R", .driveType = 5, .opens = false,
         .extended = false, .letter = 'R', .number = 18, .sizes = exOnly},
        {.name = "network drive", .version = Version(4, 10, ""), .drive = "N", .driveType = 4, .opens = false,
         .extended = false, .letter = 'N', .number = 14, .sizes = exOnly},
        {.name = "no VWIN32", .version = Version(4, 10, ""), .drive = "C", .createOk = false, .opens = false,
         .extended = true, .letter = 'C', .number = 3, .sizes = exOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWin9x fake;
        fake.version = c.version;
        fake.exOk = c.exOk, fake.basicOk = c.basicOk, fake.driveType = c.driveType, fake.createOk = c.createOk;
        DiskSectorWin9x disk(fake);
        EXPECT_EQ(disk.OpenVolume(c.drive), c.opens);
        EXPECT_EQ(disk.IsOpen(), c.opens);
        EXPECT_EQ(fake.versionSizes, c.sizes);
        EXPECT_EQ(disk.DriveLetter(), c.letter);
        EXPECT_EQ(disk.DriveNumber(), c.number);
        const bool reachedDriveCheck = c.letter != 0;
        // The root path is built from the upper-case letter alone, so "C", "C:" and "C:\" all have
        // to ask about the same root, and exactly once.
        EXPECT_EQ(fake.rootPaths, reachedDriveCheck ? std::vector<std::string>{std::string(1, c.letter) + ":\\"}
                                                    : std::vector<std::string>{});
        const bool reachedOpen = reachedDriveCheck && c.driveType == kDriveFixed;
        // The choice of extended I/O is compared only where the device open was attempted. The row
        // without VWIN32 gets that far, so it expects extended to be true although the volume does
        // not open.
        if (reachedOpen) {
            EXPECT_EQ(disk.ExtendedIo(), c.extended);
        }
        EXPECT_EQ(fake.created, reachedOpen ? std::vector<std::string>{"\\\\.\\VWIN32"} : std::vector<std::string>{});
        if (reachedOpen) {
            EXPECT_EQ(fake.createAccess, 0u);
            EXPECT_EQ(fake.createShare, 0u);
            EXPECT_EQ(fake.createDisposition, 0u);
            EXPECT_EQ(fake.createFlags, kFileFlagDeleteOnClose);
        }
        EXPECT_TRUE(fake.calls.empty()) << "opening makes no VWIN32 call";
    }
}

// Absolute transfers tell read from write by control code and take the drive counted from 0 in
// EAX, so C is 3 - 1 = 2. Extended transfers use one code and one EAX value for both directions:
// only ESI tells a write from a read, and the drive goes in EDX counted from 1, so C is 3.
TEST(DiskSectorWin9x, TransfersSetTheirRegistersAndPacket)
{
    struct Case {
        const char* name;
        Win9xVersionInfo version;
        bool write;
        std::uint32_t code, eax, ecx, edx, esi;
    };
    const Case cases[] = {
        {"absolute read", Version(4, 0, ""), false, kVwin32DosInt25, 3 - 1, 0xFFFF, 0, 0},
        {"absolute write", Version(4, 0, ""), true, kVwin32DosInt26, 3 - 1, 0xFFFF, 0, 0},
        {"extended read", Version(4, 10, ""), false, kVwin32DosDriveInfo, 0x7305, 0xFFFFFFFF, 3, 0},
        {"extended write", Version(4, 10, ""), true, kVwin32DosDriveInfo, 0x7305, 0xFFFFFFFF, 3, 0x6001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWin9x fake;
        fake.version = c.version;
        DiskSectorWin9x disk(fake);
        ASSERT_TRUE(disk.OpenVolume("C"));
        std::uint8_t buffer[512] = {};
        // Only the low 32 bits of the sector number reach the packet.
        const std::uint64_t sector = 0x100000007ull;
        EXPECT_TRUE(c.write ? disk.WriteSector(sector, buffer, 512) : disk.ReadSector(sector, buffer, 512));
        const IoCall* transfer = nullptr;
        // A write is surrounded by lock and unlock calls, so the transfer is not simply the first
        // call. It is the one that carries a packet.
        for (const IoCall& call : fake.calls) {
            if (call.hasPacket)
                transfer = &call;
        }
        ASSERT_NE(transfer, nullptr);
        EXPECT_EQ(transfer->code, c.code);
        EXPECT_EQ(transfer->in.reg_EAX, c.eax);
        EXPECT_EQ(transfer->in.reg_ECX, c.ecx);
        EXPECT_EQ(transfer->in.reg_EDX, c.edx);
        EXPECT_EQ(transfer->in.reg_ESI, c.esi);
        EXPECT_EQ(transfer->in.reg_EDI, 0u) << "every block starts zero-filled";
        EXPECT_EQ(transfer->in.reg_Flags, 0u);
        // The packet is byte-packed: its fields are copied out, as a
        // reference to one would be misaligned.
        EXPECT_EQ(std::uint32_t{transfer->packet.startSector}, 7u);
        EXPECT_EQ(std::uint16_t{transfer->packet.sectorCount}, 1u);
        // The packet has room for a 32-bit address only, so on a 64-bit build the expected value
        // is the low half of the pointer. The fake never follows it.
        EXPECT_EQ(std::uint32_t{transfer->packet.buffer},
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(buffer)));
    }
}

// A lock or unlock call as the fake saw it: minor code (ECX), EBX and EDX.
struct Ioctl {
    std::uint32_t ecx, ebx, edx;
    bool operator==(const Ioctl&) const = default;
};

// Keeps only the lock and unlock calls, in order, so that a whole sequence can be compared at
// once. Transfers go out under other control codes and are counted by Transfers instead.
std::vector<Ioctl> Ioctls(const FakeWin9x& fake)
{
    std::vector<Ioctl> out;
    for (const IoCall& call : fake.calls) {
        if (call.code == kVwin32DosIoctl) {
            EXPECT_EQ(call.in.reg_EAX, 0x440Du);
            out.push_back({call.in.reg_ECX, call.in.reg_EBX, call.in.reg_EDX});
        }
    }
    return out;
}

int Transfers(const FakeWin9x& fake)
{
    int n = 0;
    for (const IoCall& call : fake.calls)
        n += call.hasPacket ? 1 : 0;
    return n;
}

constexpr IoAnswer kOk{};
constexpr IoAnswer kFails{.ok = false};
// The call itself succeeds but the carry reports an error, which must have the same effect as
// kFails.
constexpr IoAnswer kCarry{.ok = true, .carry = true};

// Drive C (number 3): lock level L is EBX 0xL03.
const Ioctl kLock1{0x484A, 0x103, 1}, kLock1Retry{0x084A, 0x103, 1};
// A retry changes only the high byte of ECX, from 0x48 to 0x08. EDX is 1 at level 1 and 0 at the
// levels above.
const Ioctl kLock2{0x484A, 0x203, 0}, kLock2Retry{0x084A, 0x203, 0};
const Ioctl kLock3{0x484A, 0x303, 0}, kLock3Retry{0x084A, 0x303, 0};
// The block carries no lock level, so every unlock looks the same. What the tables check is their
// number, which has to equal the number of locks obtained.
const Ioctl kUnlock{0x486A, 0x003, 0};

// A level counts as taken if either of its two forms succeeds, and every level taken is undone
// once, whether or not the transfer worked. For example, if level 3 fails in both forms, no
// transfer is made and two unlocks follow for levels 1 and 2.
TEST(DiskSectorWin9x, LocksAroundTransfersAreUndoneOnFailure)
{
    struct Case {
        const char* name;
        bool write;
        bool lockVolume;
        // Answers are used up by locks, retries, transfer and unlocks alike. In {kOk, kOk, kFails}
        // under a read with locks, the first two go to levels 1 and 2 and the third to the
        // transfer; both unlocks then get the default success.
        std::deque<IoAnswer> answers;
        bool result;
        std::vector<Ioctl> ioctls;
        int transfers;
    };
    const Case cases[] = {
        {"read without locks", false, false, {}, true, {}, 1},
        {"read without locks fails", false, false, {kFails}, false, {}, 1},
        {"read, carry set", false, false, {kCarry}, false, {}, 1},
        {"read under locks", false, true, {}, true, {kLock1, kLock2, kUnlock, kUnlock}, 1},
        {"read: first lock fails both forms", false, true, {kFails, kCarry}, false, {kLock1, kLock1Retry}, 0},
        {"read: first lock in its FAT16 form", false, true, {kCarry}, true,
         {kLock1, kLock1Retry, kLock2, kUnlock, kUnlock}, 1},
        {"read: second lock fails, one unlock", false, true, {kOk, kFails, kFails}, false,
         {kLock1, kLock2, kLock2Retry, kUnlock}, 0},
        {"read: transfer fails, still two unlocks", false, true, {kOk, kOk, kFails}, false,
         {kLock1, kLock2, kUnlock, kUnlock}, 1},
        // An unlock that fails is tried in its FAT16 form; its result is not used.
        {"read: unlocks fail, the read stands", false, true, {kOk, kOk, kOk, kFails, kFails, kFails, kFails}, true,
         {kLock1, kLock2, {0x486A, 3, 0}, {0x086A, 3, 0}, {0x486A, 3, 0}, {0x086A, 3, 0}}, 1},
        {"write takes three locks", true, false, {}, true, {kLock1, kLock2, kLock3, kUnlock, kUnlock, kUnlock}, 1},
        {"write: first lock fails", true, false, {kFails, kFails}, false, {kLock1, kLock1Retry}, 0},
        {"write: second lock fails", true, false, {kOk, kFails, kFails}, false,
         {kLock1, kLock2, kLock2Retry, kUnlock}, 0},
        {"write: third lock fails", true, false, {kOk, kOk, kCarry, kCarry}, false,
         {kLock1, kLock2, kLock3, kLock3Retry, kUnlock, kUnlock}, 0},
        {"write: transfer fails", true, false, {kOk, kOk, kOk, kCarry}, false,
         {kLock1, kLock2, kLock3, kUnlock, kUnlock, kUnlock}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWin9x fake;
        DiskSectorWin9x disk(fake);
        disk.lockVolume = c.lockVolume;
        ASSERT_TRUE(disk.OpenVolume("C"));
        // Set after the volume is open. Opening makes no DeviceIoControl call, so the first answer
        // goes to the first lock, or to the transfer when there are no locks.
        fake.answers = c.answers;
        std::uint8_t buffer[512] = {};
        // The write rows leave lockVolume false and still expect three locks: the flag decides
        // about reads only.
        EXPECT_EQ(c.write ? disk.WriteSector(0, buffer, 512) : disk.ReadSector(0, buffer, 512), c.result);
        EXPECT_EQ(Ioctls(fake), c.ioctls);
        EXPECT_EQ(Transfers(fake), c.transfers);
    }
}

TEST(DiskSectorWin9x, ALockRetrySetsItsRegistersAndKeepsTheRest)
{
    FakeWin9x fake;
    DiskSectorWin9x disk(fake);
    disk.lockVolume = true;
    ASSERT_TRUE(disk.OpenVolume("C"));
    // Only the first lock attempt fails. The retry and all later calls find the queue empty and
    // succeed, so the read as a whole does too.
    fake.answers = {kCarry};
    std::uint8_t buffer[512] = {};
    ASSERT_TRUE(disk.ReadSector(0, buffer, 512));
    ASSERT_GE(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0].in.reg_EDI, 0u);
    EXPECT_EQ(fake.calls[1].in.reg_ECX, 0x084Au);
    EXPECT_EQ(fake.calls[1].in.reg_EDI, fake.returnedEdi) << "what the first attempt returned";
    // The retry passes on the block the first attempt returned, stale carry included. The outcome
    // has to be judged by the flags after the retry, not by those going in.
    EXPECT_EQ(fake.calls[1].in.reg_Flags, 1u) << "the first attempt's flags are kept too";
}

TEST(DiskSectorWin9x, ClosedBackendRefusesAndClosesOnce)
{
    FakeWin9x fake;
    std::uint8_t buffer[512] = {};
    {
        // The inner scope ends the backend's life before the fake's, so that the last check can
        // see the close made by the destructor.
        DiskSectorWin9x disk(fake);
        EXPECT_FALSE(disk.ReadSector(0, buffer, 512));
        EXPECT_FALSE(disk.WriteSector(0, buffer, 512));
        DISK_GEOMETRY g{};
        std::uint64_t bytes = 0;
        EXPECT_FALSE(disk.OpenPhysicalDrive(0));
        EXPECT_FALSE(disk.GetGeometry(&g));
        EXPECT_FALSE(disk.GetLength(&bytes));
        EXPECT_FALSE(disk.OpenVolume(""));
        // None of the refusals above may reach the device, as there is no handle to pass yet.
        EXPECT_TRUE(fake.calls.empty());

        ASSERT_TRUE(disk.OpenVolume("C"));
        // A count other than one sector would overrun or under-fill the buffer.
        EXPECT_FALSE(disk.ReadSector(0, buffer, 511));
        EXPECT_FALSE(disk.ReadSector(0, buffer, 1024));
        EXPECT_TRUE(fake.calls.empty());
        disk.Close();
        disk.Close();
        // The second Close finds nothing open and must not hand the same handle to CloseHandle
        // again.
        EXPECT_EQ(fake.closed.size(), 1u);
        EXPECT_FALSE(disk.ReadSector(0, buffer, 512));
        ASSERT_TRUE(disk.OpenVolume("C"));
        ASSERT_TRUE(disk.OpenVolume("D")) << "opening again closes the first handle";
        // One close came from Close() above, the second from opening D while C was open. D's own
        // handle is still open and makes the third when the scope ends.
        EXPECT_EQ(fake.closed.size(), 2u);
    }
    EXPECT_EQ(fake.closed.size(), 3u) << "the destructor closes";
}

TEST(DiskSectorWin9x, TheRealPlatformOpensNothingHere)
{
    // Linux has no such platform; Windows NT and Wine report another one.
    DiskSectorWin9x disk;
    // With no fake given, the backend asks the running system, and the version check has to refuse
    // before a drive is touched.
    EXPECT_FALSE(disk.OpenVolume("C"));
    EXPECT_FALSE(disk.IsOpen());
}

}  // namespace
