/*
 * Tidies identity texts, formats times in UTC and describes an image file from its metadata,
 * without reading its contents. The functions share no state; a failure comes back as an empty
 * string or false.
 */
#include "disk/drive_identity.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

std::string TrimmedText(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string UtcTimeText(std::int64_t seconds, const char* format)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
#ifdef _WIN32
    // The two calls take their arguments in opposite order and signal failure differently: an
    // error number here, a null pointer below.
    if (gmtime_s(&utc, &t) != 0)
        return "";
#else
    if (gmtime_r(&t, &utc) == nullptr)
        return "";
#endif
    char text[64];
    return std::strftime(text, sizeof text, format, &utc) > 0 ? std::string(text) : std::string();
}

bool ImageFileIdentity(const std::string& path, DriveIdentity* out)
{
    namespace fs = std::filesystem;
    // The map's paths are UTF-8 on both systems.
    const fs::path file(std::u8string(path.begin(), path.end()));
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return false;
    const fs::path absolute = fs::absolute(file, error);
    if (error)
        return false;
    const std::uintmax_t bytes = fs::file_size(file, error);
    if (error)
        return false;
    // The last query that can fail; *out is written only after it, so a failure leaves the
    // caller's value untouched.
    const fs::file_time_type time = fs::last_write_time(file, error);
    if (error)
        return false;
    *out = DriveIdentity{};
    // Folds dots by text alone, without following links: /a/b/../disk.img becomes /a/disk.img.
    const std::u8string text = absolute.lexically_normal().u8string();
    out->path.assign(text.begin(), text.end());
    out->transport = "file";
    out->fileBytes = bytes;
    // The file clock's epoch varies between libraries, so the time moves to the system clock
    // before seconds are counted.
    const auto since1970 = std::chrono::file_clock::to_sys(time).time_since_epoch();
    out->modified = std::chrono::duration_cast<std::chrono::seconds>(since1970).count();
    return true;
}
