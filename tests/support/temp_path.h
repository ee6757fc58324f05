// A scratch directory for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TempDir {
public:
    // A fresh directory of a random name: create_directory fails where the
    // name exists, so no two tests ever share one (mkdtemp's rule, on every
    // platform), readable by its owner only.
    TempDir()
    {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::random_device random;
        for (int attempt = 0; !ec && attempt < 100 && path.empty(); ++attempt) {
            std::string name = "slicewatcher-" + std::to_string(random() % 1000000000u);
            std::filesystem::path candidate = base / name;
            if (std::filesystem::create_directory(candidate, ec)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace, ec);
                path = candidate.string();
            }
            ec.clear();
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }

    std::string path;
};
