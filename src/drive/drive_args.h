// The command line both programs share: the drives to read (paths, or the
// sample disk with --demo), how to read them (--gpt, --contents, --sector-size N or
// auto, --physical-sector-size N),
// --no-udisks, --help (on Windows also /?), --version, and "--", after which every argument is a
// path. Each program adds its own options.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DriveArgs {
    bool demo = false;
    bool help = false;
    bool version = false;
    bool noUdisks = false;  // never ask udisks2 for a disk this user may not open
    bool gpt = false;  // show a disk's GUID partition table where its MBR is protective
    // The contents view: what each partition holds, where it is mounted, and
    // the unallocated space.
    bool contents = false;
    // The sector size of image files: 512, 1024, 2048 or 4096 bytes; 0 when
    // not given (images are read in 512-byte sectors).
    std::uint32_t sectorSize = 0;
    // --sector-size auto: each image file is read with the sector size its
    // tables were written for, 512 where they say nothing.
    bool sectorSizeAuto = false;
    // The physical sector size image files claim: a power of two from 512
    // to 65536; 0 when not given (their logical size).
    std::uint32_t physicalSectorSize = 0;
    std::vector<std::string> paths;  // empty: the machine's whole disks
    // Set by the caller before parsing (the window, which a file manager may
    // hand any number of files): paths past kMaxDrives go to pathsLeftOut
    // instead of making a usage error.
    bool leaveOutExtraPaths = false;
    std::vector<std::string> pathsLeftOut;
};

// A program's own options. Called with the index of an option that the shared
// ones do not know, it returns how many arguments it took (1, or 2 with a
// value), 0 when it does not know the option either, or -1 with *error set
// when the option is malformed (a value missing).
using ProgramOptions = std::function<int(int argc, const char* const* argv, int i, std::string* error)>;

// False for a usage error, with the reason in *error: an unknown option, a
// malformed one (a value missing, a sector size other than 512, 1024, 2048,
// 4096 or auto, a physical one that is no power of two from 512 to 65536),
// --demo with paths, or more paths than there are drives (unless
// out->leaveOutExtraPaths).
bool ParseDriveArgs(int argc, const char* const* argv, const ProgramOptions& own, DriveArgs* out,
                    std::string* error);

class DriveMap;

// Tells the drive map how to read image files: their sector size (given or
// found), and the physical sector size they claim.
void ApplyImageSectorSizes(const DriveArgs& args, DriveMap& drives);
