// slicewatcher-list.exe handed what is no disk, too many paths, a name in
// any script, and Wine's one physical drive: each gives one clear line on
// stderr (the system's own words for a system error) and the right exit
// status, and none waits. Its wildcards and /? are those of a Windows
// console program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/utf16_text.h"
#include "partition/image/table_image.h"
#include "run_program.h"
#include "support/image_file.h"
#include "support/temp_path.h"

namespace {

// The tests build the expected stderr line from these texts and compare it whole, so they must
// match the program's wording letter for letter.
constexpr const char* kOpenError = "Could not open physical disk for IO!";
constexpr const char* kCapacityError = "Cannot determine the disk's capacity";

// The system's words for an error code, as the tool puts them in
// parentheses: one line, no closing full stop. Never one of the C
// library's texts ("No such file or directory").
std::string SystemText(DWORD code)
{
    wchar_t text[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                             nullptr, code, 0, text, 512, nullptr);
    while (n > 0 && (text[n - 1] == L' ' || text[n - 1] == L'.'))
        --n;
    EXPECT_GT(n, 0u) << "the system has no text for error " << code;
    return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), n), LoneSurrogates::Keep);
}

const std::string& ListExe()
{
    // Converted on the first call and kept for the whole run, so the returned reference stays
    // valid where RunList uses it as a default argument.
    static const std::string path = WindowsPath(SLICEWATCHER_LIST_BIN);
    return path;
}

// A 1 MiB image with one primary partition.
bool MakeImage(const std::string& path)
{
    // 1 MiB is 2048 sectors of 512 bytes, and 63 + 1985 = 2048, so the partition ends exactly at
    // the image's last sector. Type 0x0C is what the listing shows as "FAT32 (LBA)", which later
    // tests look for.
    MemoryDisk disk(1 << 20);
    WriteEntry(disk.At(0), 0, {.type = 0x0C, .relativeSectors = 63, .sectorCount = 1985, .absoluteStart = 63});
    WriteSignature(disk.At(0));
    return WriteImageFile(disk, path);
}

// Checks with EXPECT because a function that returns a value cannot use ASSERT. After a failed
// start the caller goes on with an empty run whose exit code is 0, and the test is already marked
// as failed.
ProgramRun RunList(const std::vector<std::string>& args, const std::string& program = ListExe())
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    ProgramRun run;
    EXPECT_TRUE(RunProgram(argv, &run)) << program;
    EXPECT_FALSE(run.timedOut) << "the program waited";
    return run;
}

struct NotADisk {
    const char* name;
    std::function<std::string(const TempDir&)> path;
    const char* message;
    std::function<std::string()> reason;  // in parentheses after the message, or null
};

std::function<std::string()> System(DWORD code)
{
    return [code] { return SystemText(code); };
}

std::function<std::string()> Own(const char* text)
{
    return [text] { return std::string(text); };
}

const NotADisk kNotDisks[] = {
    {"missing_file", [](const TempDir& d) { return d.File("missing.img"); }, kOpenError,
     System(ERROR_FILE_NOT_FOUND)},
    {"missing_folder", [](const TempDir& d) { return d.File("gone\\missing.img"); }, kOpenError,
     System(ERROR_PATH_NOT_FOUND)},
    {"empty_path", [](const TempDir&) { return std::string(); }, kOpenError, System(ERROR_PATH_NOT_FOUND)},
    {"directory", [](const TempDir& d) { return d.path; }, kOpenError, Own("Is a directory")},
    {"nul", [](const TempDir&) { return std::string("NUL"); }, kOpenError, Own("Not a disk or an image file")},
    {"con", [](const TempDir&) { return std::string("CON"); }, kOpenError, Own("Not a disk or an image file")},
    {"con_with_extension", [](const TempDir& d) { return d.File("con.img"); }, kOpenError,
     Own("Not a disk or an image file")},
    {"device_namespace_nul", [](const TempDir&) { return std::string("\\\\.\\NUL"); }, kOpenError,
     Own("Not a disk or an image file")},
    {"conin", [](const TempDir&) { return std::string("CONIN$"); }, kOpenError, Own("Not a disk or an image file")},
    {"pipe", [](const TempDir&) { return std::string("\\\\.\\pipe\\x"); }, kOpenError,
     Own("Not a disk or an image file")},
    {"con_colon", [](const TempDir&) { return std::string("CON:"); }, kOpenError, Own("Not a disk or an image file")},
    {"com1_colon", [](const TempDir&) { return std::string("COM1:"); }, kOpenError, Own("Not a disk or an image file")},
    {"unc_pipe", [](const TempDir&) { return std::string("\\\\?\\UNC\\localhost\\pipe\\x"); }, kOpenError,
     Own("Not a disk or an image file")},
    {"named_pipe_device", [](const TempDir&) { return std::string("\\\\.\\GLOBALROOT\\Device\\NamedPipe\\x"); },
     kOpenError, Own("Not a disk or an image file")},
    {"second_physical_drive", [](const TempDir&) { return std::string("\\\\.\\PhysicalDrive1"); }, kOpenError,
     System(ERROR_FILE_NOT_FOUND)},
    // Wine's PhysicalDrive0 and its volumes open, but no length can be read
    // from them.
    {"wine_physical_drive", [](const TempDir&) { return std::string("\\\\.\\PhysicalDrive0"); }, kCapacityError,
     nullptr},
    {"wine_volume", [](const TempDir&) { return std::string("\\\\.\\C:"); }, kCapacityError, nullptr},
};

// googletest finds this by its name and prints the row's short name in failure messages instead of
// the struct's raw bytes.
void PrintTo(const NotADisk& c, std::ostream* os)
{
    *os << c.name;
}

class NotADiskTest : public testing::TestWithParam<NotADisk> {};

TEST_P(NotADiskTest, OneLineAndExitOne)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = GetParam().path(dir);
    std::string line = path + ": " + GetParam().message;
    if (GetParam().reason != nullptr)
        line += " (" + GetParam().reason() + ")";
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        ProgramRun r = json ? RunList({"--json", path}) : RunList({path});
        EXPECT_EQ(r.exitCode, 1u);
        EXPECT_EQ(Lines(r.err), std::vector<std::string>{line});
        EXPECT_EQ(r.out.find("CHS_START"), std::string::npos) << r.out;
    }
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, NotADiskTest, testing::ValuesIn(kNotDisks),
                         [](const testing::TestParamInfo<NotADisk>& info) { return std::string(info.param.name); });

TEST(ListExe, WithoutPathsItReadsThePhysicalDrivesThatExist)
{
    // Under Wine that is PhysicalDrive0 alone, whose length cannot be read.
    ProgramRun r = RunList({"--json"});
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{std::string("\\\\.\\PhysicalDrive0: ") + kCapacityError});
    // JSON doubles each backslash and the C++ literal doubles them again, hence eight for the
    // leading two. The drive must appear in the listing even though reading it failed.
    EXPECT_NE(r.out.find("\"path\":\"\\\\\\\\.\\\\PhysicalDrive0\""), std::string::npos) << r.out;
}

TEST(ListExe, ANameInAnyScriptOpensAndReachesJsonAsUtf8)
{
    TempDir dir;
    // Cyrillic, a Latin letter with a diaeresis, the euro sign and a
    // character beyond the 16-bit range.
    const std::string name = "\xd0\xb4\xd0\xb8\xd1\x81\xd0\xba-\xc3\xbc\xe2\x82\xac\xf0\x9f\x92\xbe.img";
    const std::string path = dir.File(name);
    ASSERT_TRUE(MakeImage(path));
    ProgramRun r = RunList({"--json", path});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    EXPECT_EQ(r.err, "");
    // The name's raw bytes must stand directly before the closing quote of the path, so a name
    // that was escaped, cut or replaced by question marks fails here.
    EXPECT_NE(r.out.find(name + "\",\"name\":\"Physical Disk 0\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FAT32 (LBA)"), std::string::npos) << r.out;
}

// --compare with a saved listing of a name beyond ASCII, read back
// through the wide file functions: the image unchanged, then retyped.
TEST(ListExe, CompareReadsASavedListingOfAnyName)
{
    TempDir dir;
    const std::string image = dir.File("disk.img");
    ASSERT_TRUE(MakeImage(image));
    const std::string saved = dir.File("\xd0\xb4\xd0\xb8\xd1\x81\xd0\xba-\xe2\x82\xac.json");
    {
        ProgramRun r = RunList({"--json", image});
        ASSERT_EQ(r.exitCode, 0u) << r.err;
        std::ofstream f(std::filesystem::path(std::u8string(saved.begin(), saved.end())), std::ios::binary);
        f << r.out;
    }
    ProgramRun same = RunList({"--compare", saved, image});
    EXPECT_EQ(same.exitCode, 0u) << same.err;
    EXPECT_EQ(same.out, image + ": no change\n");
    MemoryDisk disk(1 << 20);
    WriteEntry(disk.At(0), 0, {.type = 0x07, .relativeSectors = 63, .sectorCount = 1985, .absoluteStart = 63});
    WriteSignature(disk.At(0));
    ASSERT_TRUE(WriteImageFile(disk, image));
    ProgramRun retyped = RunList({"--compare", saved, image});
    EXPECT_EQ(retyped.exitCode, 16u) << retyped.err;
    EXPECT_EQ(retyped.out.rfind(image + ": partition 1 retyped from 0x0c (", 0), 0u) << retyped.out;
    EXPECT_NE(retyped.out.find(") to 0x07 ("), std::string::npos) << retyped.out;
}

// There is no udisks2 on Windows: --no-udisks is accepted, and changes
// nothing, so that one command line serves both platforms.
TEST(ListExe, NoUdisksIsAcceptedAndChangesNothing)
{
    TempDir dir;
    const std::string path = dir.File("disk.img");
    ASSERT_TRUE(MakeImage(path));
    // The run without the option is the reference, and the two outputs must agree byte for byte.
    ProgramRun plain = RunList({path});
    ProgramRun without = RunList({"--no-udisks", path});
    EXPECT_EQ(without.exitCode, 0u) << without.err;
    EXPECT_EQ(without.err, "");
    EXPECT_EQ(without.out, plain.out);
    // Keeps two equally empty outputs from passing the comparison above.
    EXPECT_NE(without.out.find("FAT32 (LBA)"), std::string::npos) << without.out;
}

// The lines of the text listing that name a drive by a path in `folder`.
std::vector<std::string> ListedPaths(const std::string& out, const std::string& folder)
{
    std::vector<std::string> paths;
    for (const std::string& line : Lines(out)) {
        if (line.rfind(folder, 0) == 0)
            paths.push_back(line);
    }
    return paths;
}

// As Windows console programs do: a pattern in the last part of a path is
// the names it matches there (any case, folders too, in the order of their
// names), after the folder part as typed; one that matches nothing is
// named as it is, and options and /? are never patterns.
TEST(ListExe, WildcardsAreTheNamesTheyMatch)
{
    TempDir dir;
    for (const char* name : {"b.img", "A.img", "c.img", "long-name.img", "x.txt"})
        ASSERT_TRUE(MakeImage(dir.File(name)));
    ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const wchar_t*>(Utf8ToUtf16(dir.File("d.img")).c_str()), nullptr));
    const std::string folder = dir.File("");
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> paths;
    } kCases[] = {
        {{folder + "*.img"},
         {folder + "A.img", folder + "b.img", folder + "c.img", folder + "d.img", folder + "long-name.img"}},
        {{folder + "?.IMG", folder + "*.txt"},
         {folder + "A.img", folder + "b.img", folder + "c.img", folder + "d.img", folder + "x.txt"}},
        {{folder + "*.iso", folder + "x.txt"}, {folder + "*.iso", folder + "x.txt"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.args[0]);
        ProgramRun r = RunList(c.args);
        EXPECT_EQ(ListedPaths(r.out, folder), c.paths) << r.out;
    }
    // The folder part as typed, forward slashes and all.
    std::string slashed = folder;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    EXPECT_EQ(ListedPaths(RunList({slashed + "c*"}).out, slashed), std::vector<std::string>{slashed + "c.img"});
}

// Windows' own way to ask for help, in any place of the command line; a
// path after -- is a path.
TEST(ListExe, SlashQuestionMarkIsHelp)
{
    ProgramRun help = RunList({"--help"});
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_NE(help.out.find("  --help, /?    this text\n"), std::string::npos) << help.out;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/?"}, {"--containers", "/?", "disk.img"}}) {
        ProgramRun r = RunList(args);
        EXPECT_EQ(r.exitCode, 0u) << r.err;
        EXPECT_EQ(r.out, help.out);
        EXPECT_EQ(r.err, "");
    }
    ProgramRun path = RunList({"--", "/?"});
    EXPECT_EQ(path.exitCode, 1u);
    EXPECT_EQ(path.out.find("this text"), std::string::npos) << path.out;
}

TEST(ListExe, ThirtyTwoPathsAreReadAndThirtyThreeRefused)
{
    TempDir dir;
    const std::string image = dir.File("disk.img");
    ASSERT_TRUE(MakeImage(image));
    // The same image 32 times: repeated paths are not merged, and disks count from 0, so the last
    // one is "Physical Disk 31".
    std::vector<std::string> paths(32, image);
    ProgramRun ok = RunList(paths);
    EXPECT_EQ(ok.exitCode, 0u) << ok.err;
    EXPECT_EQ(ok.err, "");
    EXPECT_NE(ok.out.find("\"Physical Disk 31\""), std::string::npos);

    paths.push_back(image);
    ProgramRun refused = RunList(paths);
    // Status 2 sets a refused command line apart from status 1 for a drive that could not be read.
    // The empty stdout shows that none of the 33 paths was listed.
    EXPECT_EQ(refused.exitCode, 2u);
    EXPECT_EQ(refused.out, "");
    std::vector<std::string> lines = Lines(refused.err);
    // Must be an ASSERT, since the next line indexes the list. Only the first line's text is
    // compared.
    ASSERT_EQ(lines.size(), 2u) << refused.err;
    EXPECT_EQ(lines[0], "slicewatcher-list: 33 paths given, at most 32 drives are shown");
}

TEST(ListExe, OutputLinesEndInLineFeedsAlone)
{
    ProgramRun r = RunList({"--demo"});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    EXPECT_NE(r.out.find("\"Physical Disk 0\" [65536 MB/64 GB]\n\n"), std::string::npos) << r.out;
    // The capture is read back as raw bytes, so a carriage return added by a text-mode stdout
    // would still be there to find.
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

// The version the system reports picks the backend: told to be Windows 98
// (Wine's AppDefaults key for this one program name), the tool gets the 9x
// backend, which opens no physical drive, not even an image file.
TEST(ListExe, OnWindows98NoDriveOpens)
{
    TempDir dir;
    const std::string image = dir.File("disk.img");
    ASSERT_TRUE(MakeImage(image));
    // The process id keeps test processes that run at the same time from sharing one registry key.
    // The separate name leaves the real program's reported version alone.
    const std::string name = "slicewatcher-list-w98-" + std::to_string(GetCurrentProcessId()) + ".exe";
    const std::string copy = dir.File(name);
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::copy_file(std::filesystem::u8path(ListExe()), std::filesystem::u8path(copy), ec))
        << ec.message();
    const std::u16string key = Utf8ToUtf16("Software\\Wine\\AppDefaults\\" + name);
    // wchar_t is 16 bits wide on Windows, so the cast keeps the text as it is. The pointer refers
    // into key, which has to outlive the last registry call.
    const wchar_t* keyName = reinterpret_cast<const wchar_t*>(key.c_str());
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const wchar_t kWin98[] = L"win98";
    // The size is in bytes and includes the terminating null, as REG_SZ expects: 6 characters of 2
    // bytes are 12.
    RegSetValueExW(h, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kWin98), sizeof kWin98);
    RegCloseKey(h);

    // The key must be in place while this child starts and is removed right after it, before the
    // second run.
    ProgramRun r = RunList({image}, copy);
    RegDeleteKeyW(HKEY_CURRENT_USER, keyName);
    EXPECT_EQ(r.exitCode, 1u);
    // Unlike the rows of kNotDisks with this message, no reason in parentheses follows.
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{image + ": " + kOpenError});

    // The same copy and image now succeed, which shows that the failure above came from the
    // reported version and not from a bad copy or image.
    ProgramRun nt = RunList({image}, copy);
    EXPECT_EQ(nt.exitCode, 0u) << "the same program reads it again as Windows 7: " << nt.err;
}

}  // namespace
