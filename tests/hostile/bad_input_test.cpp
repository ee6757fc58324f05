// slicewatcher-list (and the window, once built) handed things that are no
// disk and command lines that make no sense: each gives one clear line on
// stderr and the right exit status, and none waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "partition/image/table_image.h"
#include "support/image_file.h"
#include "support/skip_or_fail.h"
#include "support/temp_path.h"

namespace {

constexpr const char* kOpenError = "Could not open physical disk for IO!";
constexpr const char* kTableError = "Could not read partition table of this physical disk!";

// A 1 MiB image with one primary partition.
bool MakeImage(const std::string& path)
{
    MemoryDisk disk(1 << 20);
    WriteEntry(disk.At(0), 0, {.type = 0x0C, .relativeSectors = 63, .sectorCount = 1985, .absoluteStart = 63});
    WriteSignature(disk.At(0));
    return WriteImageFile(disk, path);
}

bool MakeFileOfSize(const std::string& path, std::size_t bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::string zeros(bytes, '\0');
    bool ok = write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size());
    return close(fd) == 0 && ok;
}

bool MakeSocket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof addr.sun_path)
        return false;
    path.copy(addr.sun_path, path.size());
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);  // the socket file stays behind, which is all that is needed
    return ok;
}

ChildResult RunList(const std::vector<std::string>& args)
{
    ChildOptions child;
    child.argv = {SLICEWATCHER_LIST_BIN};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    ChildResult r;
    EXPECT_TRUE(RunChild(child, &r));
    EXPECT_FALSE(r.timedOut) << "the program waited";
    return r;
}

// A path that is no disk: exit 1 and exactly "PATH: MESSAGE" on stderr,
// with the system's reason in parentheses after an open failure.
struct NotADisk {
    const char* name;
    std::function<bool(const TempDir&, std::string*)> make;  // creates it, gives its path
    const char* message;
    const char* reason;  // strerror of the open failure, or null
};

const NotADisk kNotDisks[] = {
    {"missing_file", [](const TempDir& d, std::string* p) { return *p = d.File("missing.img"), true; },
     kOpenError, "No such file or directory"},
    {"empty_path", [](const TempDir&, std::string* p) { return p->clear(), true; }, kOpenError,
     "No such file or directory"},
    {"directory", [](const TempDir& d, std::string* p) { return *p = d.path, true; }, kOpenError, "Is a directory"},
    {"dev_null", [](const TempDir&, std::string* p) { return *p = "/dev/null", true; }, kOpenError,
     "Block device required"},
    {"fifo", [](const TempDir& d, std::string* p) { return mkfifo((*p = d.File("fifo")).c_str(), 0644) == 0; },
     kOpenError, "Block device required"},
    {"socket", [](const TempDir& d, std::string* p) { return MakeSocket(*p = d.File("sock")); }, kOpenError,
     "Block device required"},
    {"symlink_loop",
     [](const TempDir& d, std::string* p) {
         return symlink(d.File("b").c_str(), d.File("a").c_str()) == 0 &&
                symlink(d.File("a").c_str(), (*p = d.File("b")).c_str()) == 0;
     },
     kOpenError, "Too many levels of symbolic links"},
    {"overlong_name", [](const TempDir& d, std::string* p) { return *p = d.File(std::string(5000, 'x')), true; },
     kOpenError, "File name too long"},
    {"empty_file", [](const TempDir& d, std::string* p) { return MakeFileOfSize(*p = d.File("empty.img"), 0); },
     kTableError, nullptr},
    {"file_of_100_bytes", [](const TempDir& d, std::string* p) { return MakeFileOfSize(*p = d.File("short.img"), 100); },
     kTableError, nullptr},
    {"non_utf8_name", [](const TempDir& d, std::string* p) { return *p = d.File("disk-\xff\xfe.img"), true; },
     kOpenError, "No such file or directory"},
};

void PrintTo(const NotADisk& c, std::ostream* os)
{
    *os << c.name;
}

std::string ExpectedLine(const NotADisk& c, const std::string& path)
{
    std::string line = path + ": " + c.message;
    if (c.reason != nullptr)
        line += std::string(" (") + c.reason + ")";
    return line;
}

class NotADiskTest : public testing::TestWithParam<NotADisk> {};

TEST_P(NotADiskTest, OneLineAndExitOne)
{
    TempDir dir;
    std::string path;
    ASSERT_TRUE(GetParam().make(dir, &path));
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        ChildResult r = json ? RunList({"--json", path}) : RunList({path});
        EXPECT_EQ(r.exitStatus, 1);
        // The path comes back byte for byte, whatever bytes it holds.
        EXPECT_EQ(Lines(r.err), std::vector<std::string>{ExpectedLine(GetParam(), path)});
        // The text names the drive's path and nothing more: a caption
        // needs both the length and the table, and none of these has both.
        if (!json) {
            EXPECT_EQ(r.out, path + "\n");
        }
        EXPECT_EQ(r.out.find("CHS_START"), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, NotADiskTest, testing::ValuesIn(kNotDisks),
                         [](const testing::TestParamInfo<NotADisk>& info) { return std::string(info.param.name); });

// Usage errors: exit 2, stdout empty, and on stderr the reason and the usage
// line.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

const UsageCase kUsageCases[] = {
    {"unknown_option", {"--bogus"}, "slicewatcher-list: unknown option '--bogus'"},
    {"unknown_short_option", {"-x", "disk.img"}, "slicewatcher-list: unknown option '-x'"},
    // Only --sector-size takes a value, as the next argument; one joined to
    // an option with "=" makes another option, unknown.
    {"option_with_a_value", {"--json=yes"}, "slicewatcher-list: unknown option '--json=yes'"},
    {"demo_with_a_path", {"--demo", "disk.img"}, "slicewatcher-list: --demo takes no paths"},
    {"sector_size_missing", {"--sector-size"},
     "slicewatcher-list: --sector-size needs one of 512, 1024, 2048, 4096 or auto"},
    {"sector_size_not_a_disks", {"--sector-size", "520", "disk.img"},
     "slicewatcher-list: --sector-size needs one of 512, 1024, 2048, 4096 or auto"},
    {"physical_sector_size_not_a_power_of_two", {"--physical-sector-size", "3000", "disk.img"},
     "slicewatcher-list: --physical-sector-size needs a power of two from 512 to 65536"},
    {"sector_size_joined", {"--sector-size=4096", "disk.img"},
     "slicewatcher-list: unknown option '--sector-size=4096'"},
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, ReasonUsageAndExitTwo)
{
    ChildResult r = RunList(GetParam().args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], GetParam().reason);
    EXPECT_EQ(lines[1].rfind("usage: slicewatcher-list ", 0), 0u) << lines[1];
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageTest, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(DriveCount, ThirtyTwoPathsAreReadAndThirtyThreeRefused)
{
    TempDir dir;
    const std::string image = dir.File("disk.img");
    ASSERT_TRUE(MakeImage(image));
    std::vector<std::string> paths(32, image);

    ChildResult ok = RunList(paths);
    EXPECT_EQ(ok.exitStatus, 0) << ok.err;
    EXPECT_EQ(ok.err, "");
    EXPECT_NE(ok.out.find("\"Physical Disk 31\""), std::string::npos);

    paths.push_back(image);
    ChildResult refused = RunList(paths);
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.out, "");
    std::vector<std::string> lines = Lines(refused.err);
    ASSERT_EQ(lines.size(), 2u) << refused.err;
    EXPECT_EQ(lines[0], "slicewatcher-list: 33 paths given, at most 32 drives are shown");
}

TEST(DriveCount, OneBadDriveAmongGoodOnesStillShowsTheGoodOnes)
{
    TempDir dir;
    const std::string image = dir.File("disk.img"), missing = dir.File("missing.img");
    ASSERT_TRUE(MakeImage(image));
    ChildResult r = RunList({image, missing, image});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{missing + ": " + kOpenError + " (No such file or directory)"});
    EXPECT_NE(r.out.find("\"Physical Disk 0\""), std::string::npos);
    EXPECT_NE(r.out.find("\"Physical Disk 2\""), std::string::npos);
    EXPECT_EQ(r.out.find("\"Physical Disk 1\""), std::string::npos) << "the unreadable drive has no caption";
    // Each drive starts with a line naming its path, the first at the top and
    // the others after a blank line, so the three can be told apart.
    std::vector<std::string> lines = Lines(r.out);
    std::vector<std::string> starts;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (i == 0 || lines[i - 1].empty())
            if (lines[i] == image || lines[i] == missing)
                starts.push_back(lines[i]);
    EXPECT_EQ(starts, (std::vector<std::string>{image, missing, image})) << r.out;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], image);
    EXPECT_EQ(lines[1].rfind("Slicewatch 1.0.0: \"Physical Disk 0\"", 0), 0u) << lines[1];
}

// A file that the user may not read. Root reads every file, so the program
// runs as nobody then.
TEST(Permissions, AnUnreadableFileIsAnOpenError)
{
    TempDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    const std::string image = dir.File("secret.img");
    ASSERT_TRUE(MakeImage(image));
    ChildOptions child;
    child.argv = {dir.File("slicewatcher-list"), image};
    // A copy of the program next to the image, where nobody may run it
    // whatever the rights on the build tree are.
    {
        FileState program;
        ASSERT_TRUE(ReadFileState(SLICEWATCHER_LIST_BIN, &program));
        int fd = open(child.argv[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, program.bytes.data(), program.bytes.size()), static_cast<ssize_t>(program.bytes.size()));
        ASSERT_EQ(close(fd), 0);
    }
    ASSERT_EQ(chmod(image.c_str(), geteuid() == 0 ? 0600 : 0000), 0);
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr || nobody->pw_uid == 0)
            SKIP_OR_FAIL_IN_CI() << "no unprivileged user 'nobody' to run as";
        child.uid = nobody->pw_uid;
        child.gid = nobody->pw_gid;
    } else if (access(image.c_str(), R_OK) == 0) {
        SKIP_OR_FAIL_IN_CI() << "this user reads files without read permission";
    }
    ChildResult r;
    ASSERT_TRUE(RunChild(child, &r));
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{image + ": " + kOpenError + " (Permission denied)"});
    EXPECT_EQ(r.out, image + "\n");
}

// Names that are not UTF-8 come back exactly: raw in the error text, and in
// JSON as escapes that a surrogateescape decoder (Python's os.fsencode)
// turns back into the same bytes, the document itself staying valid UTF-8.
TEST(NonUtf8Paths, StayExactAndTheJsonValid)
{
    TempDir dir;
    const std::vector<std::string> paths = {dir.File("disk-\xff\xfe\x80.img"), dir.File("disk-\xc3\xa9.img"),
                                            dir.File("missing-\xed\xa0\x80.img")};
    ASSERT_TRUE(MakeImage(paths[0]));
    ASSERT_TRUE(MakeImage(paths[1]));

    ChildResult r = RunList({"--json", paths[0], paths[1], paths[2]});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{paths[2] + ": " + kOpenError + " (No such file or directory)"});
    const std::string json = dir.File("out.json");
    {
        int fd = open(json.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, r.out.data(), r.out.size()), static_cast<ssize_t>(r.out.size()));
        ASSERT_EQ(close(fd), 0);
    }

    ChildOptions python;
    python.argv = {"python3", "-c",
                   "import json, os, sys\n"
                   "sys.path.insert(0, sys.argv[2])\n"
                   "from listing_schema import validate_listing\n"
                   "doc = validate_listing(json.load(open(sys.argv[1], encoding='utf-8', errors='strict')))\n"
                   "for d in doc['drives']:\n"
                   "    print(os.fsencode(d['path']).hex(), d['error'] is None)\n",
                   json, SLICEWATCHER_TESTS_DIR "/../support"};
    python.env = {"PYTHONUTF8=1"};
    ChildResult parsed;
    ASSERT_TRUE(RunChild(python, &parsed));
    if (parsed.exitStatus == 127)
        SKIP_OR_FAIL_IN_CI() << "python3 is not installed";
    ASSERT_EQ(parsed.exitStatus, 0) << "not valid JSON, or not as its schema says: " << parsed.err;
    auto hex = [](const std::string& bytes) {
        std::string out;
        char buf[3];
        for (unsigned char c : bytes)
            std::snprintf(buf, sizeof buf, "%02x", c), out += buf;
        return out;
    };
    EXPECT_EQ(Lines(parsed.out), (std::vector<std::string>{hex(paths[0]) + " True", hex(paths[1]) + " True",
                                                            hex(paths[2]) + " False"}));
}

#ifdef SLICEWATCHER_WINDOW_BIN
ChildResult RunWindow(const TempDir& dir, const std::vector<std::string>& args)
{
    ChildOptions child;
    child.argv = {SLICEWATCHER_WINDOW_BIN};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    child.env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.path};
    ChildResult r;
    EXPECT_TRUE(RunChild(child, &r));
    EXPECT_FALSE(r.timedOut) << "the window waited";
    return r;
}

// The lines of the window's stderr that name the path; the platform layer
// may add notes of its own.
std::vector<std::string> LinesNaming(const std::string& err, const std::string& path)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(err))
        if (line.find("slicewatcher: " + path + ": ") == 0 || line.find(kTableError) != std::string::npos)
            out.push_back(line);
    return out;
}

// The window lists only the drives that open, as it did on Windows, and
// says in one line why a named path was left out; a drive that opens but
// holds no table gets the error box, which a screenshot run writes to
// stderr. Either way the window starts, and nothing waits; the screenshot
// is written, and its status says that it shows no drive read.
class WindowNotADiskTest : public testing::TestWithParam<NotADisk> {};

TEST_P(WindowNotADiskTest, OneLineAndTheWindowStillStarts)
{
    TempDir dir;
    std::string path;
    ASSERT_TRUE(GetParam().make(dir, &path));
    const std::string png = dir.File("window.png");
    ChildResult r = RunWindow(dir, {"--screenshot", png, path});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(access(png.c_str(), R_OK), 0) << "no screenshot written";
    std::vector<std::string> lines = LinesNaming(r.err, path);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    if (GetParam().reason != nullptr) {
        EXPECT_EQ(lines[0], "slicewatcher: " + path + ": not listed, it cannot be opened (" + GetParam().reason + ")");
    } else {
        EXPECT_NE(lines[0].find(kTableError), std::string::npos) << lines[0];
        // The box names the file and what it lacks (both are short files).
        EXPECT_NE(r.err.find("\n" + path + ": shorter than one sector\n"), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowNotADiskTest, testing::ValuesIn(kNotDisks),
                         [](const testing::TestParamInfo<NotADisk>& info) { return std::string(info.param.name); });

// A file manager hands the window every file chosen (%F): the first 32
// become the drives, and one box names the rest.
TEST(WindowCommandLine, ThirtyThreePathsOpenThirtyTwoAndTheBoxNamesTheRest)
{
    TempDir dir;
    // Each file a table with no entries: a disk that reads.
    std::string table(512, '\0');
    table[510] = '\x55';
    table[511] = '\xAA';
    std::vector<std::string> args = {"--screenshot", dir.File("window.png")};
    for (int n = 0; n < 35; ++n) {
        args.push_back(dir.File("disk" + std::to_string(n) + ".img"));
        std::ofstream(args.back(), std::ios::binary) << table;
    }
    ChildResult r = RunWindow(dir, args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> lines = Lines(r.err);
    const auto box = std::find(lines.begin(), lines.end(), "Error: 3 files not opened, at most 32 drives are shown:");
    ASSERT_NE(box, lines.end()) << r.err;
    ASSERT_GE(lines.end() - box, 4);
    EXPECT_EQ(box[1], args[34]);
    EXPECT_EQ(box[2], args[35]);
    EXPECT_EQ(box[3], args[36]);
    EXPECT_EQ(r.err.find("disk31.img: "), std::string::npos) << "the first 32 all open: " << r.err;
}

// The window's own command line: --screenshot needs its file name.
TEST(WindowCommandLine, AMissingOptionValueIsAUsageError)
{
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--screenshot"}, std::vector<std::string>{"--bogus"}}) {
        ChildResult r = RunWindow(dir, args);
        EXPECT_EQ(r.exitStatus, 2) << args[0];
        std::vector<std::string> lines = Lines(r.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(args[0]), std::string::npos) << lines[0];
    }
}
#endif

}  // namespace
