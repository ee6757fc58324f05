/*
 * Maps a partition type GUID to a display name and a four-character gdisk code, and turns such a
 * code into an MBR type byte. Both GUID lookups go through FindRow, which scans a byte-form copy
 * of the table's GUIDs and uses the matching index to return the text row. That copy is built from
 * the table on the first lookup and shared by later ones, so a new row needs no other change here.
 * The code-to-MBR conversion works on the text alone and never consults the table.
 */
#include "partition/gpt_types.h"

#include <array>
#include <cstddef>
#include <cstring>

// The GUIDs that sfdisk (util-linux 2.38) names, with gdisk's codes; a code's
// high byte is the MBR type gdisk writes for the same kind of partition.
const GptTypeRow kGptTypes[] = {
    {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EFI System", "EF00"},
    {"024DEE41-33E7-11D3-9D69-0008C781F39F", "MBR partition scheme", "EF01"},
    {"21686148-6449-6E6F-744E-656564454649", "BIOS boot", "EF02"},
    {"E3C9E316-0B5C-4DB8-817D-F92DF00215AE", "Microsoft reserved", "0C01"},
    {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "Microsoft basic data", "0700"},
    {"5808C8AA-7E8F-42E0-85D2-E1E90434CFB3", "Microsoft LDM metadata", "4201"},
    {"AF9B60A0-1431-4F62-BC68-3311714A69AD", "Microsoft LDM data", "4200"},
    {"DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", "Windows recovery environment", "2700"},
    {"37AFFC90-EF7D-4E96-91C3-2D7AE055B174", "IBM General Parallel Fs", "7501"},
    {"E75CAF8F-F680-4CEE-AFA3-B001E56EFC2D", "Microsoft Storage Spaces", "4202"},
    {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "Linux filesystem", "8300"},
    {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "Linux swap", "8200"},
    {"E6D6D379-F507-44C2-A23C-238F2A3DF928", "Linux LVM", "8E00"},
    {"A19D880F-05FC-4D3B-A006-743F0F84911E", "Linux RAID", "FD00"},
    {"933AC7E1-2EB4-4F13-B844-0E14E2AEF915", "Linux home", "8302"},
    {"44479540-F297-41B2-9AF7-D131D5F0458A", "Linux root (x86)", "8303"},
    {"4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709", "Linux root (x86-64)", "8304"},
    {"B921B045-1DF0-41C3-AF44-4C6F280D3FAE", "Linux root (ARM-64)", "8305"},
    {"8484680C-9521-48C6-9C11-B0720656F69E", "Linux /usr (x86-64)", "8314"},
    {"4D21B016-B534-45C2-A9FB-5C16E091FD2D", "Linux variable data", "8310"},
    {"3B8F8425-20E0-4F3B-907F-1A25A76F98E8", "Linux server data", "8306"},
    {"8DA63339-0007-60C0-C436-083AC8230908", "Linux reserved", "8301"},
    {"BC13C2FF-59E6-4262-A352-B275FD6F7172", "Linux extended boot", "EA00"},
    {"773F91EF-66D4-49B5-BD83-D683BF40AD16", "Linux user's home", "8312"},
    {"83BD6B9D-7F41-11DC-BE0B-001560B84F0F", "FreeBSD boot", "A501"},
    {"516E7CB4-6ECF-11D6-8FF8-00022D09712B", "FreeBSD data", "A500"},
    {"516E7CB5-6ECF-11D6-8FF8-00022D09712B", "FreeBSD swap", "A502"},
    {"516E7CB6-6ECF-11D6-8FF8-00022D09712B", "FreeBSD UFS", "A503"},
    {"516E7CBA-6ECF-11D6-8FF8-00022D09712B", "FreeBSD ZFS", "A504"},
    {"48465300-0000-11AA-AA11-00306543ECAC", "Apple HFS/HFS+", "AF00"},
    {"7C3457EF-0000-11AA-AA11-00306543ECAC", "Apple APFS", "AF0A"},
    {"426F6F74-0000-11AA-AA11-00306543ECAC", "Apple boot", "AB00"},
    {"FE3A2A5D-4F32-41A7-B725-ACCC3285A309", "ChromeOS kernel", "7F00"},
    {"3CB8E202-3B7E-47DD-8A3C-7FF2A13CFCEC", "ChromeOS root fs", "7F01"},
    {"2E0A753D-9E48-43B0-8337-B15192CB1B5E", "ChromeOS reserved", "7F02"},
    {"6A82CB45-1DD2-11B2-99A6-080020736631", "Solaris boot", "BE00"},
    {"6A85CF4D-1DD2-11B2-99A6-080020736631", "Solaris root", "BF00"},
    {"6A898CC3-1DD2-11B2-99A6-080020736631", "Solaris /usr & Apple ZFS", "BF01"},
    {"6A87C46F-1DD2-11B2-99A6-080020736631", "Solaris swap", "BF02"},
    {"9E1A2D38-C612-4316-AA26-8B49521E5A8B", "PowerPC PReP boot", "4100"},
    {"AA31E02A-400F-11DB-9590-000C2911D1B8", "VMware VMFS", "FB00"},
    {nullptr, nullptr, nullptr},
};

namespace {

// Derived from the array itself, so it follows the table as rows come and go. The last row must
// stay the terminator: it is subtracted here so that its null guid never reaches ParseGuid.
constexpr std::size_t kGptTypeRows = sizeof kGptTypes / sizeof kGptTypes[0] - 1;  // without the terminator

// The rows' GUIDs as bytes, parsed once, so that a lookup compares 16 bytes
// per row instead of formatting the GUID it looks for as text.
const std::array<GuidBytes, kGptTypeRows>& RowGuids()
{
    // A function-local static is initialised on the first call, and the language makes that
    // initialisation thread-safe. Later calls only return the reference.
    static const std::array<GuidBytes, kGptTypeRows> guids = [] {
        std::array<GuidBytes, kGptTypeRows> parsed{};
        // Element k must come from row k, because FindRow uses one index for both arrays.
        for (std::size_t k = 0; k < kGptTypeRows; ++k)
            ParseGuid(kGptTypes[k].guid, &parsed[k]);
        return parsed;
    }();
    return guids;
}

// Linear scan in table order, so the first of two rows with the same GUID would win. Returns null
// when no row matches, which both callers turn into their fallback text; otherwise the pointer
// refers to the static table and stays valid.
const GptTypeRow* FindRow(const GuidBytes& type)
{
    const std::array<GuidBytes, kGptTypeRows>& guids = RowGuids();
    for (std::size_t k = 0; k < kGptTypeRows; ++k)
        if (guids[k] == type)
            return &kGptTypes[k];
    return nullptr;
}

}  // namespace

const char* GptTypeName(const GuidBytes& type)
{
    const GptTypeRow* row = FindRow(type);
    return row ? row->name : "unknown";
}

// The fallback "----" has the length of a real code but no hex digits, so MbrTypeOfGptCode turns
// it into 0.
const char* GptTypeCode(const GuidBytes& type)
{
    const GptTypeRow* row = FindRow(type);
    return row ? row->code : "----";
}

std::uint8_t MbrTypeOfGptCode(const char* code)
{
    // The null test must come before strlen, and the length test before the loop and the return
    // read fixed positions.
    if (!code || std::strlen(code) != 4)
        return 0;
    // All four characters are checked although only the first two make the result, so "83zz" gives
    // 0 and not 0x83.
    for (int i = 0; i < 4; ++i)
        if (HexDigitValue(code[i]) < 0)
            return 0;
    // The first digit becomes the high nibble: "8300" gives 8 << 4 | 3 = 0x83, and "0700" gives
    // 0x07.
    return static_cast<std::uint8_t>(HexDigitValue(code[0]) << 4 | HexDigitValue(code[1]));
}
