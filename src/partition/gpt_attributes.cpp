#include "partition/gpt_attributes.h"

#include <array>
#include <cstddef>
#include <initializer_list>

// Sources of the bits' meanings:
// - the UEFI Specification (2.10, 5.3.3, "Defined GPT Partition Entry -
//   Attributes"): bit 0 Required Partition, bit 1 No Block IO Protocol,
//   bit 2 Legacy BIOS Bootable, bits 3-47 reserved, bits 48-63 for the use of
//   the partition type;
// - Microsoft's documentation of PARTITION_INFORMATION_GPT (winioctl.h), for
//   basic data partitions: bit 60 GPT_BASIC_DATA_ATTRIBUTE_READ_ONLY, 61
//   ..._SHADOW_COPY, 62 ..._HIDDEN, 63 ..._NO_DRIVE_LETTER;
// - ChromiumOS's "Disk Format" design document, for kernel partitions:
//   bits 48-51 the priority (0 not bootable, 15 the highest), 52-55 the tries
//   remaining, 56 the successful-boot flag;
// - the UAPI Group's rules for the partition types that systemd discovers
//   by their type GUIDs (root, /usr, home, server data, variable data and
//   temporary data): bit 59 grow the file system to the partition, bit 60
//   mount read-only.

namespace {

constexpr const char* kBasicData = "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7";
constexpr const char* kChromeOsKernel = "FE3A2A5D-4F32-41A7-B725-ACCC3285A309";

// The discoverable partitions whose bits 59 and 60 are defined: the root and
// /usr partitions of each architecture, and the four shared ones.
constexpr const char* kDiscoverable[] = {
    "6523F8AE-3EB1-4E2A-A05A-18B695AE656F",  // root alpha
    "D27F46ED-2919-4CB8-BD25-9531F3C16534",  // root arc
    "69DAD710-2CE4-4E3C-B16C-21A1D49ABED3",  // root arm
    "B921B045-1DF0-41C3-AF44-4C6F280D3FAE",  // root arm64
    "993D8D3D-F80E-4225-855A-9DAF8ED7EA97",  // root ia64
    "77055800-792C-4F94-B39A-98C91B762BB6",  // root loongarch64
    "E9434544-6E2C-47CC-BAE2-12D6DEAFB44C",  // root mips
    "D113AF76-80EF-41B4-BDB6-0CFF4D3D4A25",  // root mips64
    "37C58C8A-D913-4156-A25F-48B1B64E07F0",  // root mips-le
    "700BDA43-7A34-4507-B179-EEB93D7A7CA3",  // root mips64-le
    "1AACDB3B-5444-4138-BD9E-E5C2239B2346",  // root parisc
    "1DE3F1EF-FA98-47B5-8DCD-4A860A654D78",  // root ppc
    "912ADE1D-A839-4913-8964-A10EEE08FBD2",  // root ppc64
    "C31C45E6-3F39-412E-80FB-4809C4980599",  // root ppc64-le
    "60D5A7FE-8E7D-435C-B714-3DD8162144E1",  // root riscv32
    "72EC70A6-CF74-40E6-BD49-4BDA08E8F224",  // root riscv64
    "08A7ACEA-624C-4A20-91E8-6E0FA67D23F9",  // root s390
    "5EEAD9A9-FE09-4A1E-A1D7-520D00531306",  // root s390x
    "C50CDD70-3862-4CC3-90E1-809A8C93EE2C",  // root tilegx
    "44479540-F297-41B2-9AF7-D131D5F0458A",  // root x86
    "4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709",  // root x86-64
    "E18CF08C-33EC-4C0D-8246-C6C6FB3DA024",  // /usr alpha
    "7978A683-6316-4922-BBEE-38BFF5A2FECC",  // /usr arc
    "7D0359A3-02B3-4F0A-865C-654403E70625",  // /usr arm
    "B0E01050-EE5F-4390-949A-9101B17104E9",  // /usr arm64
    "4301D2A6-4E3B-4B2A-BB94-9E0B2C4225EA",  // /usr ia64
    "E611C702-575C-4CBE-9A46-434FA0BF7E3F",  // /usr loongarch64
    "773B2ABC-2A99-4398-8BF5-03BAAC40D02B",  // /usr mips
    "57E13958-7331-4365-8E6E-35EEEE17C61B",  // /usr mips64
    "0F4868E9-9952-4706-979F-3ED3A473E947",  // /usr mips-le
    "C97C1F32-BA06-40B4-9F22-236061B08AA8",  // /usr mips64-le
    "DC4A4480-6917-4262-A4EC-DB9384949F25",  // /usr parisc
    "7D14FEC5-CC71-415D-9D6C-06BF0B3C3EAF",  // /usr ppc
    "2C9739E2-F068-46B3-9FD0-01C5A9AFBCCA",  // /usr ppc64
    "15BB03AF-77E7-4D4A-B12B-C0D084F7491C",  // /usr ppc64-le
    "B933FB22-5C3F-4F91-AF90-E2BB0FA50702",  // /usr riscv32
    "BEAEC34B-8442-439B-A40B-984381ED097D",  // /usr riscv64
    "CD0F869B-D0FB-4CA0-B141-9EA87CC78D66",  // /usr s390
    "8A4F5770-50AA-4ED3-874A-99B710DB6FEA",  // /usr s390x
    "55497029-C7C1-44CC-AA39-815ED1558630",  // /usr tilegx
    "75250D76-8CC6-458E-BD66-BD47CC81A812",  // /usr x86
    "8484680C-9521-48C6-9C11-B0720656F69E",  // /usr x86-64
    "933AC7E1-2EB4-4F13-B844-0E14E2AEF915",  // /home
    "3B8F8425-20E0-4F3B-907F-1A25A76F98E8",  // /srv (server data)
    "4D21B016-B534-45C2-A9FB-5C16E091FD2D",  // /var (variable data)
    "7EC6F557-3BC5-4ACA-B293-16EF5DF639D1",  // /var/tmp (temporary data)
};

enum class TypeFamily { Other, BasicData, ChromeOsKernel, Discoverable };

constexpr std::size_t kDiscoverableCount = sizeof kDiscoverable / sizeof kDiscoverable[0];

GuidBytes Parsed(const char* text)
{
    GuidBytes guid{};
    ParseGuid(text, &guid);
    return guid;
}

TypeFamily FamilyOf(const GuidBytes& type)
{
    // Parsed once: a lookup then compares bytes, not formatted text.
    static const GuidBytes basicData = Parsed(kBasicData);
    static const GuidBytes chromeOsKernel = Parsed(kChromeOsKernel);
    static const std::array<GuidBytes, kDiscoverableCount> discoverable = [] {
        std::array<GuidBytes, kDiscoverableCount> parsed{};
        for (std::size_t k = 0; k < kDiscoverableCount; ++k)
            parsed[k] = Parsed(kDiscoverable[k]);
        return parsed;
    }();
    if (type == basicData)
        return TypeFamily::BasicData;
    if (type == chromeOsKernel)
        return TypeFamily::ChromeOsKernel;
    for (const GuidBytes& guid : discoverable)
        if (type == guid)
            return TypeFamily::Discoverable;
    return TypeFamily::Other;
}

bool Bit(std::uint64_t attributes, int bit) { return (attributes >> bit & 1) != 0; }

// "what bit N" or "what bits N, M" for the set bits of [first, last] that
// `named` leaves out; nothing when there are none.
void AddNumbered(std::vector<std::string>& names, const char* what, std::uint64_t attributes, int first,
                 int last, std::uint64_t named)
{
    std::string numbers;
    int count = 0;
    for (int bit = first; bit <= last; ++bit) {
        if (!Bit(attributes, bit) || Bit(named, bit))
            continue;
        if (count++ > 0)
            numbers += ", ";
        numbers += std::to_string(bit);
    }
    if (count > 0)
        names.push_back(std::string(what) + (count == 1 ? " bit " : " bits ") + numbers);
}

struct NamedBit {
    int bit;
    const char* name;
};

// Adds the names of the set bits of the table, and returns the mask of the
// bits the table names.
std::uint64_t AddNamed(std::vector<std::string>& names, std::uint64_t attributes,
                       std::initializer_list<NamedBit> table)
{
    std::uint64_t named = 0;
    for (const NamedBit& b : table) {
        named |= std::uint64_t{1} << b.bit;
        if (Bit(attributes, b.bit))
            names.emplace_back(b.name);
    }
    return named;
}

}  // namespace

std::vector<std::string> GptAttributeNames(const GuidBytes& type, std::uint64_t attributes)
{
    std::vector<std::string> names;
    if (attributes == 0)
        return names;
    AddNamed(names, attributes, {{0, "required by the platform"}, {1, "no block I/O protocol"},
                                 {2, "legacy BIOS bootable"}});
    AddNumbered(names, "reserved", attributes, 3, 47, 0);
    std::uint64_t named = 0;
    switch (FamilyOf(type)) {
    case TypeFamily::BasicData:
        named = AddNamed(names, attributes,
                         {{60, "read-only"}, {61, "shadow copy"}, {62, "hidden"}, {63, "no drive letter"}});
        break;
    case TypeFamily::ChromeOsKernel:
        // Two 4-bit numbers and a flag; the numbers are told even when 0,
        // since a priority of 0 is what keeps a kernel from being booted.
        names.push_back("priority " + std::to_string(attributes >> 48 & 0xF));
        names.push_back("tries left " + std::to_string(attributes >> 52 & 0xF));
        named = 0x00FF000000000000ull | AddNamed(names, attributes, {{56, "successful"}});
        break;
    case TypeFamily::Discoverable:
        named = AddNamed(names, attributes, {{59, "grow file system"}, {60, "read-only"}});
        break;
    case TypeFamily::Other:
        break;
    }
    AddNumbered(names, "type-specific", attributes, 48, 63, named);
    return names;
}

std::string GptAttributeMeaning(const GuidBytes& type, std::uint64_t attributes)
{
    std::string text;
    for (const std::string& name : GptAttributeNames(type, attributes)) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}
