// A drive's identity from the system's sources, through fakes of each
// platform's seam: udev's record with sysfs beside it on Linux, the storage
// driver's device descriptor on Windows. Both run on both builds.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "disk/block_device_identity.h"
#include "disk/storage_descriptor.h"
#include "drive/identity_texts.h"

namespace {

// Answers from its public fields and ignores the device name it is asked about, so one instance
// stands for one device. A test fills the fields before it calls BlockDeviceIdentity. What is not
// there is answered with false, and the output is left as it was.
class FakeBlockDevices : public BlockDeviceSource {
public:
    // When false, the record is withheld even if it is filled in, which lets a test plant values
    // that must not appear.
    bool haveDatabase = true;
    UdevRecord record;
    // Keyed by the attribute's path below the device's own directory, such as "queue/rotational".
    // The values are passed on raw, with the newline and padding a test gives them.
    std::map<std::string, std::string> sysfs;
    std::string devicePath;

    bool UdevRecordOf(const std::string&, UdevRecord* out) override
    {
        if (!haveDatabase)
            return false;
        *out = record;
        return true;
    }
    bool SysfsAttribute(const std::string&, const std::string& attribute, std::string* value) override
    {
        auto it = sysfs.find(attribute);
        if (it == sysfs.end())
            return false;
        *value = it->second;
        return true;
    }
    std::string SysfsDevicePath(const std::string&) override { return devicePath; }
};

// Both paths also hold host and target parts, as a plain SCSI disk's path does. The usb and ata
// parts must therefore be given precedence, or both drives would be reported as scsi.
const char* kUsbPath = "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
const char* kSataPath = "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";

TEST(BlockDeviceIdentity, UdevRecordFirstWithSysfsForTheFlags)
{
    FakeBlockDevices source;
    // ID_MODEL has '_' where the blanks were, while ID_MODEL_ENC keeps them as \x20. The expected
    // "Ultra Fit" comes from decoding the second and trimming its three trailing blanks.
    source.record.properties = {{"ID_MODEL", "Ultra_Fit"},      {"ID_MODEL_ENC", "Ultra\\x20Fit\\x20\\x20\\x20"},
                                {"ID_VENDOR", "SanDisk"},       {"ID_SERIAL_SHORT", "4C530001230101116334"},
                                {"ID_BUS", "usb"},              {"ID_WWN", "0x5000000000000001"}};
    source.record.links = {"/dev/disk/by-path/pci-0000:00:14.0-usb-0:1:1.0-scsi-0:0:0:0",
                           "/dev/disk/by-id/usb-SanDisk_Ultra_Fit_4C530001230101116334-0:0",
                           "/dev/disk/by-id/wwn-0x5000000000000001"};
    // The model "Other" is a decoy: it would show up if sysfs were preferred to udev's record. The
    // two flags have no counterpart in the record and must come from here.
    source.sysfs = {{"removable", "1\n"}, {"queue/rotational", "0\n"}, {"device/model", "Other"}};
    source.devicePath = kUsbPath;
    const DriveIdentity id = BlockDeviceIdentity(source, "sdb", "/dev/sdb");
    EXPECT_EQ(id.path, "/dev/sdb");
    EXPECT_EQ(id.model, "Ultra Fit");
    EXPECT_EQ(id.vendor, "SanDisk");
    EXPECT_EQ(id.serial, "4C530001230101116334");
    EXPECT_EQ(id.wwn, "0x5000000000000001");
    EXPECT_EQ(id.transport, "usb");
    EXPECT_EQ(id.removable, true);
    EXPECT_EQ(id.rotational, false);
    // The wwn link wins although it stands last in the list, behind a by-path link and a by-id
    // link built from the serial.
    EXPECT_EQ(id.byId, "/dev/disk/by-id/wwn-0x5000000000000001");
    // 16013942784 / 2^30 is about 14.91, shown with one decimal.
    EXPECT_EQ(DriveIdentityLine(id, 16013942784),
              "Drive: SanDisk Ultra Fit, serial 4C530001230101116334, USB, removable, 14.9 GiB");
}

// No udev database (a container, an initramfs): the kernel's identify data,
// padded with blanks as ATA and SCSI give it.
TEST(BlockDeviceIdentity, SysfsWhereUdevHasNoDatabase)
{
    FakeBlockDevices source;
    source.haveDatabase = false;
    source.record.properties = {{"ID_MODEL", "never read"}};
    source.sysfs = {{"device/model", "WDC WD10EZEX-08W \n"}, {"device/vendor", "ATA     \n"},
                    {"device/wwid", "naa.50014ee2b1c2d3e4\n"}, {"removable", "0\n"}, {"queue/rotational", "1\n"}};
    source.devicePath = kSataPath;
    const DriveIdentity id = BlockDeviceIdentity(source, "sda", "/dev/sda");
    EXPECT_EQ(id.model, "WDC WD10EZEX-08W");
    // "ATA" is what Linux reports as the vendor of disks behind its ATA layer, whoever made them,
    // so it is dropped and not shown as a maker.
    EXPECT_EQ(id.vendor, "");
    // The "naa." prefix is exchanged for "0x", which gives the same form as udev's ID_WWN.
    EXPECT_EQ(id.wwn, "0x50014ee2b1c2d3e4");
    EXPECT_EQ(id.transport, "sata");
    EXPECT_EQ(id.removable, false);
    EXPECT_EQ(id.rotational, true);
    EXPECT_EQ(id.byId, "");
    // The line says nothing of a drive that is not removable, and it leaves out the missing serial
    // without a gap. 1000204886016 / 2^30 is about 931.5.
    EXPECT_EQ(DriveIdentityLine(id, 1000204886016), "Drive: WDC WD10EZEX-08W, SATA, 931.5 GiB");
}

// A record with only some properties: what it lacks comes from sysfs, and a
// serial with blanks inside keeps them and finds its by-id link, where
// udev wrote them as '_'.
TEST(BlockDeviceIdentity, PartialRecordAndSerialWithSpaces)
{
    FakeBlockDevices source;
    source.record.properties = {{"ID_PATH", "pci-0000:01:00.0-nvme-1"}};
    source.record.links = {"/dev/disk/by-id/nvme-eui.0025388b91b2c3d4",
                           "/dev/disk/by-id/nvme-Samsung_SSD_970_EVO_S46_ABC_123"};
    // This wwid lies directly under the device and not under "device/" as in the test before, so
    // both places have to be tried.
    source.sysfs = {{"device/model", "Samsung SSD 970 EVO   "}, {"device/serial", "  S46 ABC 123  "},
                    {"wwid", "eui.0025388b91b2c3d4"}};
    const DriveIdentity id = BlockDeviceIdentity(source, "nvme0n1", "/dev/nvme0n1");
    EXPECT_EQ(id.model, "Samsung SSD 970 EVO");
    EXPECT_EQ(id.serial, "S46 ABC 123");
    EXPECT_EQ(id.wwn, "eui.0025388b91b2c3d4");
    EXPECT_EQ(id.transport, "nvme");
    // There is no "removable" attribute here, and unknown must stay distinct from false.
    EXPECT_EQ(id.removable, std::nullopt);
    // With a serial known, the link that carries it is preferred to the eui link listed first. The
    // blanks of "S46 ABC 123" must be turned into '_' before the comparison, or no link would
    // match.
    EXPECT_EQ(id.byId, "/dev/disk/by-id/nvme-Samsung_SSD_970_EVO_S46_ABC_123");
}

TEST(BlockDeviceIdentity, LoopDeviceNamesItsBackingFile)
{
    FakeBlockDevices source;
    source.haveDatabase = false;
    source.sysfs = {{"loop/backing_file", "/srv/images/disk.img\n"}, {"removable", "0"}};
    const DriveIdentity id = BlockDeviceIdentity(source, "loop7", "/dev/loop7");
    // devicePath is empty in this test, so the transport has to follow from the name "loop7".
    EXPECT_EQ(id.transport, "loop");
    EXPECT_EQ(id.backingFile, "/srv/images/disk.img");
    EXPECT_EQ(DriveIdentityLine(id, 64 << 20), "Drive: loop device of /srv/images/disk.img, 64.0 MiB");
}

TEST(BlockDeviceIdentity, TransportFromTheSysfsPath)
{
    struct Case {
        const char* name;
        const char* path;
        const char* transport;
    };
    // The last two rows share the directory /sys/devices/virtual/block, so it is the device's name
    // that makes one a loop device and leaves the other without a transport.
    const Case cases[] = {
        {"sdb", kUsbPath, "usb"},
        {"sda", kSataPath, "sata"},
        {"sdc", "/sys/devices/pci0000:00/0000:00:10.0/host2/target2:0:0/2:0:0:0/block/sdc", "scsi"},
        {"vda", "/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "virtio"},
        {"mmcblk0", "/sys/devices/platform/soc/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "mmc"},
        {"nvme0n1", "/sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "nvme"},
        {"loop0", "/sys/devices/virtual/block/loop0", "loop"},
        {"dm-0", "/sys/devices/virtual/block/dm-0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransportFromSysfsPath(c.name, c.path), c.transport) << c.name;
}

TEST(BlockDeviceIdentity, UdevTextsAndWwids)
{
    EXPECT_EQ(DecodeUdevText("Ultra\\x20Fit\\x20"), "Ultra Fit");
    // "ZZ" is not hexadecimal and the final "\x2" is one digit short. Broken escapes are kept as
    // they stand, so no character is lost and nothing is read past the end.
    EXPECT_EQ(DecodeUdevText("back\\xZZslash\\x2"), "back\\xZZslash\\x2");
    EXPECT_EQ(WwnFromWwid("naa.5000c500a1b2c3d4\n"), "0x5000c500a1b2c3d4");
    EXPECT_EQ(WwnFromWwid("t10.ATA     QEMU HARDDISK"), "");
    // A prefix with no digits behind it gives an empty text, not a bare "0x".
    EXPECT_EQ(WwnFromWwid("naa."), "");
}

// A STORAGE_DEVICE_DESCRIPTOR as a driver fills it: the fixed part, then
// the texts its offsets name.
std::vector<std::uint8_t> Descriptor(std::uint32_t busType, bool removable, const char* vendor, const char* product,
                                     const char* serial)
{
    // The fixed part is 36 bytes, all zero at first. An offset field left at 0 means that the
    // driver gave no such text, which is how a null argument and the product revision at byte 20
    // end up.
    std::vector<std::uint8_t> b(36, 0);
    // Stores the value lowest byte first, as Windows lays out its structures: 0x11 becomes 11 00
    // 00 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    auto addText = [&](std::size_t field, const char* text) {
        if (text == nullptr)
            return;
        // The offset is the size before the text is appended, so this must come ahead of the loop.
        // With vendor "V" and product "Model" the offsets are 36 and 38.
        put32(field, static_cast<std::uint32_t>(b.size()));
        // Byte by byte, with its terminating zero: mingw's -O3 takes an
        // insert of a range here for a write past the vector (a false
        // -Warray-bounds).
        for (const char* c = text;; ++c) {
            b.push_back(static_cast<std::uint8_t>(*c));
            if (*c == '\0')
                break;
        }
    };
    put32(0, 40);
    b[10] = removable ? 1 : 0;
    addText(12, vendor);
    addText(16, product);
    addText(24, serial);
    put32(28, busType);
    // Written last, because the size counts the appended texts too.
    put32(4, static_cast<std::uint32_t>(b.size()));
    return b;
}

TEST(StorageDescriptor, EveryBusTypeHasItsTransport)
{
    // The index is the bus type's number, so the order of the rows is the mapping under test: 7 is
    // usb, 17 is nvme, and both 12 and 13 are mmc.
    const char* expected[] = {"",    "scsi", "atapi", "ata", "ieee1394", "ssa",    "fc",   "usb",  "raid", "iscsi",
                              "sas", "sata", "mmc",   "mmc", "virtual",  "vhd",    "spaces", "nvme", "scm", "ufs"};
    for (std::uint32_t bus = 0; bus < std::size(expected); ++bus) {
        // A new identity for each bus type, so that a transport left unset cannot pass with the
        // value of the one before.
        DriveIdentity id;
        ASSERT_TRUE(IdentityFromStorageDescriptor(Descriptor(bus, false, nullptr, "Disk", nullptr), "\\\\.\\PhysicalDrive1", &id));
        EXPECT_EQ(id.transport, expected[bus]) << bus;
    }
    EXPECT_EQ(TransportOfBusType(0x7F), "");  // BusTypeMaxReserved
}

TEST(StorageDescriptor, TextsTrimmedAndRemovable)
{
    DriveIdentity id;
    ASSERT_TRUE(IdentityFromStorageDescriptor(Descriptor(7, true, "SanDisk ", "Ultra           ", "  4C530001 "),
                                              "\\\\.\\PhysicalDrive2", &id));
    EXPECT_EQ(id.path, "\\\\.\\PhysicalDrive2");
    EXPECT_EQ(id.vendor, "SanDisk");
    EXPECT_EQ(id.model, "Ultra");
    EXPECT_EQ(id.serial, "4C530001");
    EXPECT_EQ(id.removable, true);
    // Nothing in the descriptor tells whether the disk spins, so the answer stays unknown and does
    // not become false.
    EXPECT_EQ(id.rotational, std::nullopt);
    EXPECT_EQ(DriveIdentityLine(id, 16013942784), "Drive: SanDisk Ultra, serial 4C530001, USB, removable, 14.9 GiB");
}

// A hostile or broken driver: short bytes are refused, offsets outside the
// bytes give no text, and a text without its NUL ends with the bytes.
TEST(StorageDescriptor, BadBytesReadNothingOutside)
{
    DriveIdentity id;
    // 35 bytes is one short of the fixed part, the nearest size that must be refused.
    EXPECT_FALSE(IdentityFromStorageDescriptor(std::vector<std::uint8_t>(35, 0), "d", &id));
    std::vector<std::uint8_t> b = Descriptor(0x11, false, "V", "Model", "SERIAL");
    // The product's offset was 38, so with its two low bytes set it becomes 65535, while the
    // descriptor has 51 bytes.
    b[16] = 0xFF, b[17] = 0xFF;  // the product's offset far past the end
    // The serial starts at byte 44 and now ends with the last of 50 bytes. The size field still
    // says 51, so the reader has to go by the bytes it was given.
    b.pop_back();                // the serial loses its NUL
    // One bad offset empties that one text. The descriptor as a whole is still accepted, and its
    // other fields are read.
    ASSERT_TRUE(IdentityFromStorageDescriptor(b, "d", &id));
    EXPECT_EQ(id.model, "");
    EXPECT_EQ(id.serial, "SERIAL");
    EXPECT_EQ(id.transport, "nvme");
}

TEST(StorageDescriptor, ADeviceThatDoesNotAnswerKeepsItsPath)
{
    class Silent : public StorageQuerySource {
    public:
        bool QueryDeviceDescriptor(const std::string&, std::vector<std::uint8_t>*) override { return false; }
    } silent;
    const DriveIdentity id = StorageDeviceIdentity(silent, "\\\\.\\PhysicalDrive5");
    EXPECT_EQ(id.path, "\\\\.\\PhysicalDrive5");
    EXPECT_EQ(id.transport, "");
    // A path and a size alone do not describe a drive, so the line is empty and does not show just
    // "512 bytes".
    EXPECT_EQ(DriveIdentityLine(id, 512), "");
}

TEST(DriveIdentityLine, SizesInBinaryUnits)
{
    EXPECT_EQ(BinarySizeText(512), "512 bytes");
    EXPECT_EQ(BinarySizeText(1536), "1.5 KiB");
    // One byte below 1 MiB is 1023.999 KiB, which one decimal would round to "1024.0 KiB". The
    // text must move on to the next unit in that case.
    EXPECT_EQ(BinarySizeText(1048575), "1.0 MiB");
    EXPECT_EQ(BinarySizeText(256ULL << 30), "256.0 GiB");
}

}  // namespace
