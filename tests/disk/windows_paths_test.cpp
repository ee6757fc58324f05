// The rules by which the Windows backend refuses a path before opening it,
// and tells a raw device from a file: plain text, so both builds check them.
#include <gtest/gtest.h>

#include "disk/windows_paths.h"

namespace {

struct PathCase {
    const char* path;
    bool reserved;
    bool pipe;
    bool device;
    bool driveOrVolume = false;
};

const PathCase kCases[] = {
    {"CON", true, false, false},
    {"nul", true, false, false},
    {"Nul.img", true, false, false},              // the extension does not help
    {"aux.tar.gz", true, false, false},
    {"PRN  ", true, false, false},                // trailing spaces are dropped
    {"C:\\images\\com1", true, false, false},     // in any folder
    {"images/LPT9.img", true, false, false},
    {"C:NUL", true, false, false},
    {"\\\\.\\CON", true, false, true},
    {"\\\\?\\nul", true, false, true},
    {"CONIN$", true, false, false},
    {"conout$.txt", true, false, false},
    {"COM0", false, false, false},                // only 1 to 9 are reserved
    {"COM10", false, false, false},
    {"console.img", false, false, false},
    {"nully", false, false, false},
    {"C:\\con\\disk.img", false, false, false},   // a folder of that name is no device
    {"CON:", true, false, false},                 // a colon after the name names the device too
    {"nul:", true, false, false},
    {"COM1:", true, false, false},
    {"C:\\images\\lpt2:", true, false, false},
    {"con :", true, false, false},
    {"\\\\.\\COM1:", true, false, true},
    {"COM10:", false, false, false},
    {"disk.img:stream", false, false, false},     // a stream of a file is no device
    {"\\\\.\\pipe\\x", false, true, false},
    {"\\\\.\\PIPE\\slicewatcher", false, true, false},
    {"//./pipe/x", false, true, false},
    {"\\\\server\\pipe\\x", false, true, false},
    {"\\\\.\\mailslot\\m", false, true, false},
    {"\\\\server\\share\\pipe", false, false, false},
    {"\\\\?\\UNC\\server\\pipe\\x", false, true, false},  // \\server\pipe\x by its long name
    {"\\\\?\\unc\\srv\\PIPE", false, true, false},
    {"//?/UNC/server/mailslot/m", false, true, false},
    {"\\\\?\\UNC\\server\\share\\pipe", false, false, false},
    {"\\\\.\\GLOBALROOT\\Device\\NamedPipe\\x", false, true, true},  // the pipe file system itself
    {"\\\\?\\globalroot\\device\\namedpipe", false, true, true},
    {"//./GLOBALROOT/Device/Mailslot/m", false, true, true},
    {"\\\\?\\GLOBALROOT\\Device\\NamedPipeX", false, false, true},
    {"\\\\.\\PhysicalDrive0", false, false, true, true},
    {"\\\\?\\physicaldrive31", false, false, true, true},
    {"\\\\.\\PhysicalDrive", false, false, true},
    {"\\\\.\\PhysicalDrive1x", false, false, true},
    {"\\\\.\\C:", false, false, true, true},
    {"//./d:", false, false, true, true},
    {"\\\\.\\Tape0", false, false, true},
    {"\\\\.\\COM10", false, false, true},
    {"\\\\?\\GLOBALROOT\\Device\\Harddisk0\\DR0", false, false, true},
    {"\\\\?\\C:\\disk.img", false, false, false}, // a file below a volume
    {"\\\\.\\", false, false, false},
    {"disk.img", false, false, false},
    {"", false, false, false},
};

TEST(WindowsPaths, ReservedNamesPipesAndDevices)
{
    for (const PathCase& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsReservedDeviceName(c.path), c.reserved);
        EXPECT_EQ(IsPipePath(c.path), c.pipe);
        EXPECT_EQ(IsDevicePath(c.path), c.device);
        EXPECT_EQ(IsDriveOrVolumePath(c.path), c.driveOrVolume);
    }
}

}  // namespace

namespace {

struct LongPathCase {
    std::u16string path;
    std::u16string expected;
};

TEST(WindowsPaths, LongFullPathsTakeTheExtendedLengthForm)
{
    // 259 characters fit MAX_PATH with the terminator; 260 do not.
    const std::u16string fits = u"C:\\" + std::u16string(256, u'a');
    const std::u16string tooLong = u"C:\\" + std::u16string(257, u'a');
    const std::u16string longName(300, u'\u0434');  // Cyrillic, counted in UTF-16 units
    const LongPathCase cases[] = {
        {fits, fits},
        {tooLong, u"\\\\?\\" + tooLong},
        {u"D:/images/" + longName, u"\\\\?\\D:\\images\\" + longName},
        {u"\\\\server\\share\\" + longName, u"\\\\?\\UNC\\server\\share\\" + longName},
        {u"\\\\?\\C:\\" + longName, u"\\\\?\\C:\\" + longName},  // already in that form
        {u"\\\\.\\C:\\" + longName, u"\\\\.\\C:\\" + longName},  // the device namespace
        {u"images\\" + longName, u"images\\" + longName},      // relative: not a full path
        {u"", u""},
    };
    for (const LongPathCase& c : cases) {
        SCOPED_TRACE(c.path.size());
        EXPECT_EQ(ExtendedLengthPath(c.path), c.expected);
    }
}

}  // namespace
