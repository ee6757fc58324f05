#include "support/kept_listing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// The running test's full name, as a file name: "Suite.Name", parameters
// included, with everything but letters, digits, '.' and '-' made '_'.
std::string TestFileName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info == nullptr ? std::string("outside-a-test")
                                       : std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = '_';
    return name;
}

}  // namespace

void KeepListing(std::string_view json)
{
    const char* dir = std::getenv("SLICEWATCHER_KEPT_LISTINGS");
    if (dir == nullptr || *dir == '\0')
        return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // CTest runs each test case as a process of its own, several at once,
    // and a case may keep several documents: a random part keeps every
    // name apart.
    static std::mt19937_64 random{std::random_device{}()};
    static int kept = 0;
    const std::filesystem::path file = std::filesystem::path(dir) /
                                       (TestFileName() + "." + std::to_string(++kept) + "." +
                                        std::to_string(random() % 1000000000u) + ".json");
    std::ofstream out(file, std::ios::binary);
    out.write(json.data(), static_cast<std::streamsize>(json.size()));
    out.close();
    // A document that could not be kept would escape the check unseen.
    EXPECT_TRUE(out.good()) << "could not keep a listing as " << file.string();
}
