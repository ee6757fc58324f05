// The program itself: --screenshot writes the window on the sample disk as
// a PNG without a display, and the usage errors exit with status 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int RunProgram(const std::string& arguments)
{
    // No display at all: the screenshot must not need one.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                std::string(SLICEWATCHER_APP_BIN) + " " + arguments +
                                " >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uint32_t BigEndian32(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

TEST(Screenshot, WritesThePngOfTheWindowWithoutADisplay)
{
    char path[] = "/tmp/slicewatcher-shot-XXXXXX.png";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(RunProgram(std::string("--screenshot ") + path + " --demo"), 0);

    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path);
    ASSERT_GT(png.size(), 24u);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    // The IHDR chunk: the window with its frame holds the client area of
    // 324 x 284 dialog units, 486 x 462 pixels with the 8-point dialog font.
    EXPECT_GE(BigEndian32(png, 16), 486u);
    EXPECT_GE(BigEndian32(png, 20), 462u);
}

// What the program writes on stderr while it writes a screenshot.
std::string StderrOfScreenshot(const std::string& environment, const std::string& png)
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u SLICEWATCHER_START_TIMES " +
                                environment + " " + SLICEWATCHER_APP_BIN + " --screenshot " + png +
                                " --demo 2>&1 >/dev/null </dev/null";
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

TEST(Screenshot, StampsTheStepsOfItsStartOnlyWhenAsked)
{
    char path[] = "/tmp/slicewatcher-stamps-XXXXXX.png";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string quiet = StderrOfScreenshot("", path);
    const std::string stamped = StderrOfScreenshot("SLICEWATCHER_START_TIMES=1", path);
    unlink(path);
    EXPECT_EQ(quiet.find("start-time:"), std::string::npos) << quiet;

    // Each step once, in the order the start takes them, the clock never
    // going back.
    const char* steps[] = {"main", "drives-selected", "application", "dialog-created", "dialog-initialised",
                           "shown", "first-frame", "grabbed", "png-written", "window-closed"};
    std::size_t at = 0;
    long long previous = 0;
    for (const char* step : steps) {
        const std::string label = std::string("start-time: ") + step + " ";
        const std::size_t found = stamped.find(label, at);
        ASSERT_NE(found, std::string::npos) << "no stamp " << step << " after the one before in:\n" << stamped;
        EXPECT_EQ(stamped.find(label, found + 1), std::string::npos) << step << " twice";
        const long long when = std::atoll(stamped.c_str() + found + label.size());
        EXPECT_GE(when, previous) << step;
        previous = when;
        at = found + label.size();
    }
}

// A picture of no drive read is a failure a script hears of: a file that is
// no disk, or nothing that opens (the sample disk stands in then). The
// picture is written all the same.
TEST(Screenshot, ExitsWithOneWhenNoDriveWasRead)
{
    char dir[] = "/tmp/slicewatcher-notdisk-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string png = std::string(dir) + "/shot.png";
    const std::string six = std::string(dir) + "/six.img";
    const std::string blank = std::string(dir) + "/blank.img";
    std::ofstream(six, std::ios::binary) << "abcdef";
    std::ofstream(blank, std::ios::binary) << std::string(4096, '\0');
    struct Case {
        std::string drives;
        int status;
    } cases[] = {
        {six, 1},
        {blank, 1},
        {std::string(dir) + "/missing.img", 1},
        {"--demo", 0},
    };
    for (const Case& c : cases) {
        std::remove(png.c_str());
        EXPECT_EQ(RunProgram("--screenshot " + png + " " + c.drives), c.status) << c.drives;
        EXPECT_EQ(access(png.c_str(), F_OK), 0) << c.drives << ": no picture";
    }
    for (const std::string& file : {png, six, blank})
        std::remove(file.c_str());
    rmdir(dir);
}

// A display that is named but cannot be reached is told as one that is not
// set: one line and status 1, never Qt's abort.
TEST(Screenshot, AnUnreachableDisplayIsToldAndExitsWithOne)
{
    // A display number no X server here listens on.
    int number = 999;
    while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
        ++number;
    const std::string command = "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:" + std::to_string(number) +
                                " " + SLICEWATCHER_APP_BIN + " --demo 2>&1 >/dev/null </dev/null";
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal: " << out;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(out.rfind("slicewatcher: no display to show the window on (could not reach DISPLAY=:" +
                            std::to_string(number) + ")\n",
                        0),
              0u)
        << out;
}

TEST(Screenshot, UsageErrorsExitWithTwo)
{
    EXPECT_EQ(RunProgram("--demo disk.img"), 2);
    EXPECT_EQ(RunProgram("--screenshot"), 2);
    EXPECT_EQ(RunProgram("--bogus"), 2);
    EXPECT_EQ(RunProgram("--version"), 0);
}

}  // namespace
