// slicewatcher-list: the window's drive texts in a terminal, as text or JSON.
//
//   slicewatcher-list [--json] [--containers] [--no-udisks] [--gpt] [--sector-size N]
//                     [--demo | PATH...]
//
// Exit status: 0 when every drive was read whole, 1 when any was not (or
// there was no drive at all), 2 for a usage error.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/drive_args.h"
#include "app/version.h"
#include "cli/drive_listing.h"
#include "disk/drive_map.h"
#include "disk/udisks_open.h"
#include "partition/demo_disk.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "base/utf16_text.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: slicewatcher-list [--json] [--containers] [--no-udisks] [--gpt] [--sector-size N] [--demo | PATH...]";

struct Options : DriveArgs {
    bool json = false;
    bool containers = false;
};

// False, with a message on stderr, for a usage error.
bool ParseOptions(int argc, char** argv, Options* opt)
{
    auto listOptions = [opt](int, const char* const* args, int i, std::string*) {
        bool* flag = std::strcmp(args[i], "--json") == 0         ? &opt->json
                     : std::strcmp(args[i], "--containers") == 0 ? &opt->containers
                                                                 : nullptr;
        if (flag == nullptr)
            return 0;
        *flag = true;
        return 1;
    };
    std::string error;
    if (ParseDriveArgs(argc, argv, listOptions, opt, &error))
        return true;
    std::fprintf(stderr, "slicewatcher-list: %s\n%s\n", error.c_str(), kUsage);
    return false;
}

void PrintHelp()
{
    std::printf("%s\n\n"
                "Lists the partitions of each disk as Slicewatcher shows them: the drive's\n"
                "path, its caption, then the details of every partition in its MBR and EBR\n"
                "chains.\n"
                "Without PATH every whole disk of this machine is read (this needs root,\n"
                "membership of the disk group, or udisks2 granting it, which may ask for the\n"
                "administrator's password); PATH may be an image file or a block device.\n"
                "Nothing is ever written.\n\n"
                "  --json        one JSON document instead of text\n"
                "  --containers  also list extended partitions and the links between EBRs\n"
                "  --no-udisks   never ask udisks2 for a disk this user may not open\n"
                "  --gpt         on a disk with a protective MBR, list its GUID partition\n"
                "                table instead\n"
                "  --sector-size N  read image files in sectors of N bytes (512, 1024,\n"
                "                2048 or 4096; block devices report their own)\n"
                "  --demo        read the built-in sample disk (with --gpt: a GPT sample\n"
                "                disk, then the MBR one)\n"
                "  --help        this text\n"
                "  --version     the program's version\n",
                kUsage);
}

int ListMain(int argc, char** argv)
{
    Options opt;
    if (!ParseOptions(argc, argv, &opt))
        return 2;
    if (opt.help) {
        PrintHelp();
        return 0;
    }
    if (opt.version) {
        std::printf("slicewatcher-list %s (file version %s)\n", kVersionText, kFileVersion);
        return 0;
    }

    SetUdisksAllowed(!opt.noUdisks);
    DriveMap& drives = DriveMap::Get();
    ApplyImageSectorSizes(opt, drives);
    if (opt.demo) {
        if (!InstallDemoDrives(opt.gpt)) {
            std::fprintf(stderr, "slicewatcher-list: could not build the sample disk\n");
            return 1;
        }
    } else if (!opt.paths.empty()) {
        drives.SetPaths(opt.paths);
    } else {
        drives.ScanSystemDrives();
    }

    bool allRead = drives.Count() > 0;
    if (drives.Count() == 0)
        std::fprintf(stderr, "slicewatcher-list: no disks found (name an image file, or try --demo)\n");

    ListingOptions listing;
    listing.json = opt.json;
    listing.containers = opt.containers;
    listing.gpt = opt.gpt;
    std::string out;
    if (!ListDrives(listing, &out))
        allRead = false;
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) {
        std::perror("slicewatcher-list: writing the output");
        return 1;
    }
    return allRead ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
// Windows hands the command line over in UTF-16, so that any file name
// arrives intact; from here on it is UTF-8 like every other text. The output
// is binary, the same bytes as on Linux: no CR is added before each LF.
int wmain(int argc, wchar_t** wargv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wargv[i])));
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return ListMain(argc, argv.data());
}
#else
int main(int argc, char** argv)
{
    return ListMain(argc, argv);
}
#endif
