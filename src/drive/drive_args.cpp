/*
 * Reads the command line into a DriveArgs in one pass, then checks what can only be judged once
 * all arguments are known. Options not known here are offered to the calling program's own parser
 * before they are refused. A false return comes with a message in error, set here or left to that
 * parser, and out may by then be partly filled. ApplyImageSectorSizes later hands the parsed
 * sector sizes to the drive map.
 */
#include "drive/drive_args.h"

#include <cstring>

#include "disk/disk_geometry.h"
#include "disk/drive_map.h"

namespace {

// The value of --sector-size: one of the sizes disks are made with, in
// plain decimal.
bool ParseSectorSize(const char* text, std::uint32_t* out)
{
    // The text must equal the number as std::to_string writes it, so "0512", "+512" and "512 " are
    // refused. On failure *out keeps its value.
    for (std::uint32_t size : {512u, 1024u, 2048u, 4096u}) {
        if (IsValidSectorSize(size) && std::to_string(size) == text) {
            *out = size;
            return true;
        }
    }
    return false;
}

// The value of --physical-sector-size: a power of two from 512 to 65536,
// in plain decimal.
bool ParsePhysicalSectorSize(const char* text, std::uint32_t* out)
{
    for (std::uint32_t size = kSectorSize; size <= kMaxSectorSize; size *= 2) {
        if (std::to_string(size) == text) {
            *out = size;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseDriveArgs(int argc, const char* const* argv, const ProgramOptions& own, DriveArgs* out,
                    std::string* error)
{
    // Set by "--"; from then on even an argument such as "--demo" is a path.
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
#ifdef _WIN32
        // Windows' own way to ask a console program for its help; no file
        // can be named so ("?" is not allowed in a file name).
        if (!onlyPaths && std::strcmp(arg, "/?") == 0) {
            out->help = true;
            continue;
        }
#endif
        // A lone "-" counts as a path, and so does an empty argument, whose first character is the
        // terminator.
        if (onlyPaths || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            out->paths.emplace_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            onlyPaths = true;
        } else if (std::strcmp(arg, "--demo") == 0) {
            out->demo = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            out->help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            out->version = true;
        } else if (std::strcmp(arg, "--gpt") == 0) {
            out->gpt = true;
        } else if (std::strcmp(arg, "--contents") == 0) {
            out->contents = true;
        } else if (std::strcmp(arg, "--sector-size") == 0) {
            // The i + 1 test comes first, so a missing value is never read.
            const bool automatic = i + 1 < argc && std::strcmp(argv[i + 1], "auto") == 0;
            if (i + 1 >= argc || (!automatic && !ParseSectorSize(argv[i + 1], &out->sectorSize))) {
                *error = "--sector-size needs one of 512, 1024, 2048, 4096 or auto";
                return false;
            }
            // The last one given counts.
            out->sectorSizeAuto = automatic;
            // Clears a size given earlier: "4096" then "auto" leaves 0 and automatic, while "auto"
            // then "4096" leaves 4096 and not automatic.
            if (automatic)
                out->sectorSize = 0;
            // Steps over the value, which the loop would otherwise take for a path.
            ++i;
        } else if (std::strcmp(arg, "--physical-sector-size") == 0) {
            if (i + 1 >= argc || !ParsePhysicalSectorSize(argv[i + 1], &out->physicalSectorSize)) {
                *error = "--physical-sector-size needs a power of two from 512 to 65536";
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--no-udisks") == 0) {
            out->noUdisks = true;
        } else {
            // The program's parser returns how many arguments it used, the option included, 0 when
            // it does not know the option, or a negative number when it has failed.
            int taken = own ? own(argc, argv, i, error) : 0;
            if (taken < 0)
                return false;
            if (taken == 0) {
                *error = std::string("unknown option '") + arg + "'";
                return false;
            }
            // The loop's own ++i covers the last one: an option with a value returns 2, so i moves
            // by 1 here and by 1 there.
            i += taken - 1;
        }
    }
    // Tested after the loop so that it holds whichever of --demo and the paths came first.
    if (out->demo && !out->paths.empty()) {
        *error = "--demo takes no paths";
        return false;
    }
    if (out->paths.size() > static_cast<std::size_t>(kMaxDrives) && out->leaveOutExtraPaths) {
        // The surplus has to be copied before resize drops it. The list then holds exactly
        // kMaxDrives paths and passes the check below.
        out->pathsLeftOut.assign(out->paths.begin() + kMaxDrives, out->paths.end());
        out->paths.resize(kMaxDrives);
    }
    if (out->paths.size() > static_cast<std::size_t>(kMaxDrives)) {
        *error = std::to_string(out->paths.size()) + " paths given, at most " + std::to_string(kMaxDrives) +
                 " drives are shown";
        return false;
    }
    return true;
}

void ApplyImageSectorSizes(const DriveArgs& args, DriveMap& drives)
{
    // Zero means that no fixed size was chosen, so the map's own setting is left alone; the two
    // calls after it are made in every case.
    if (args.sectorSize != 0)
        drives.SetImageSectorSize(args.sectorSize);
    drives.SetImageSectorSizeAuto(args.sectorSizeAuto);
    drives.SetImagePhysicalSectorSize(args.physicalSectorSize);
}
