// slicewatcher-list: the window's drive texts in a terminal, as text or JSON.
//
//   slicewatcher-list [--json] [--containers] [--check] [--no-udisks] [--gpt] [--contents]
//                     [--sector-size N] [--format text|json|prometheus] [--exit-zero]
//                     [--compare SAVED.json]
//                     [--demo | PATH...]
//
// Exit status: 0 when every drive was read whole, 1 when any was not (or
// there was no drive at all), 2 for a usage error. With --check (and with
// --format prometheus) it is a bit mask of this program's own (fsck's bits
// mean other things): 1 a drive was not read whole, 2 usage, 4 some drive
// has an error finding, 8 some drive has a warning finding. With --compare
// SAVED.json: 16 something changed since the saved listing, 32 an error
// appeared (2 also for a saved listing that cannot be read), beside 1. With
// --exit-zero it is 0 whenever the output was written, whatever it holds:
// a fact script or a monitoring wrapper reads the findings from the JSON,
// and its engine would take any other status for a failed run and drop the
// output. Output that could not be written is 64 alone, in every mode: the
// drives after it were not read, so no other bit would mean anything, and
// a caller tells it from a drive that could not be read.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/version.h"
#include "cli/compare_run.h"
#include "cli/console_text.h"
#include "cli/drive_listing.h"
#include "cli/list_help.h"
#include "disk/background_backend.h"
#include "disk/drive_map.h"
#include "disk/udisks_open.h"
#include "drive/check_texts.h"
#include "drive/drive_args.h"
#include "drive/drive_selection.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "base/utf16_text.h"
#include "cli/wildcard_args_windows.h"
#endif

namespace {

struct Options : DriveArgs {
    bool json = false;
    bool containers = false;
    bool check = false;
    bool exitZero = false;
    bool prometheus = false;  // --format prometheus
    const char* compare = nullptr;  // --compare SAVED.json
};

// False, with a message on stderr, for a usage error.
bool ParseOptions(int argc, char** argv, Options* opt)
{
    auto listOptions = [opt](int argc, const char* const* args, int i, std::string* error) {
        // --format text|json|prometheus: json is --json; prometheus a check
        // in Prometheus's text exposition format.
        if (std::strcmp(args[i], "--format") == 0) {
            const char* value = i + 1 < argc ? args[i + 1] : nullptr;
            if (value == nullptr || (std::strcmp(value, "text") != 0 && std::strcmp(value, "json") != 0 &&
                                     std::strcmp(value, "prometheus") != 0)) {
                *error = "--format needs text, json or prometheus";
                return -1;
            }
            opt->json = opt->json || std::strcmp(value, "json") == 0;
            opt->prometheus = std::strcmp(value, "prometheus") == 0;
            return 2;
        }
        if (std::strcmp(args[i], "--compare") == 0) {
            if (i + 1 >= argc) {
                *error = "--compare needs a listing saved with --json";
                return -1;
            }
            opt->compare = args[i + 1];
            return 2;
        }
        bool* flag = std::strcmp(args[i], "--json") == 0         ? &opt->json
                     : std::strcmp(args[i], "--containers") == 0 ? &opt->containers
                     : std::strcmp(args[i], "--check") == 0      ? &opt->check
                     : std::strcmp(args[i], "--exit-zero") == 0  ? &opt->exitZero
                                                                 : nullptr;
        if (flag == nullptr)
            return 0;
        *flag = true;
        return 1;
    };
    std::string error;
    if (ParseDriveArgs(argc, argv, listOptions, opt, &error)) {
        if (!opt->prometheus || (!opt->json && opt->compare == nullptr))
            return true;
        error = opt->json ? "--format prometheus and --json exclude each other"
                          : "--compare and --format prometheus exclude each other";
    }
    PrintText(stderr, "slicewatcher-list: %s\n%s\n", error.c_str(), kListUsage);
    return false;
}

int ListMain(int argc, char** argv)
{
    Options opt;
    if (!ParseOptions(argc, argv, &opt))
        return 2;
    if (opt.help) {
        WriteText(stdout, ListHelpText());
        return 0;
    }
    if (opt.version) {
        PrintText(stdout, "slicewatcher-list %s (file version %s)\n", kVersionText, kFileVersion);
        return 0;
    }

    SetUdisksAllowed(!opt.noUdisks);
    // A disk whose read hangs must not keep Ctrl+C from ending the listing.
    ReadBlockDevicesThroughReaders();
    if (!SelectDrives(opt)) {
        WriteText(stderr, "slicewatcher-list: could not build the sample disk\n");
        return 1;
    }

    if (opt.compare != nullptr)
        return RunCompare({opt.compare, opt.json, opt.gpt, opt.containers, opt.exitZero});

    const DriveMap& drives = DriveMap::Get();
    bool allRead = drives.Count() > 0;
    if (drives.Count() == 0)
        WriteText(stderr, "slicewatcher-list: no disks found (name an image file, or try --demo)\n");

    ListingOptions listing;
    listing.json = opt.json;
    listing.containers = opt.containers;
    listing.gpt = opt.gpt;
    listing.contents = opt.contents;
    listing.check = opt.check || opt.prometheus;
    listing.prometheus = opt.prometheus;
    int findingBits = 0;
    // Each drive goes out as soon as it is read; once stdout fails, the
    // drives after it are not read for nothing.
    auto toStdout = [](std::string_view piece) {
        WriteText(stdout, piece);
        return std::ferror(stdout) == 0;
    };
    if (!ListDrives(listing, toStdout, &findingBits))
        allRead = false;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("slicewatcher-list: writing the output");
        return kOutputFailedStatus;
    }
    if (opt.exitZero)
        return 0;
    if (opt.check || opt.prometheus)
        return (allRead ? 0 : kCheckUnreadBit) | findingBits;
    return allRead ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
// Windows hands the command line over in UTF-16, so that any file name
// arrives intact, and its wildcards as typed; once they are expanded it is
// UTF-8 like every other text. The output is binary, the same bytes as on
// Linux: no CR is added before each LF.
int wmain(int argc, wchar_t** wargv)
{
    std::vector<std::u16string> wide;
    for (int i = 0; i < argc; ++i)
        wide.emplace_back(reinterpret_cast<const char16_t*>(wargv[i]));
    std::vector<std::string> args;
    for (const std::u16string& arg : ExpandWildcards(wide))
        args.push_back(Utf16ToUtf8(arg, LoneSurrogates::Keep));
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return ListMain(static_cast<int>(args.size()), argv.data());
}
#else
int main(int argc, char** argv)
{
    return ListMain(argc, argv);
}
#endif
