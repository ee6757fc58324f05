// slicewatcher-list: the window's drive texts in a terminal, as text or JSON.
//
//   slicewatcher-list [--json] [--containers] [--no-udisks] [--demo | PATH...]
//
// Exit status: 0 when every drive was read, 1 when any was not (or there was
// no drive at all), 2 for a usage error.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/drive_args.h"
#include "app/drive_report.h"
#include "app/drive_texts.h"
#include "app/version.h"
#include "cli/json_writer.h"
#include "disk/drive_map.h"
#include "disk/udisks_open.h"
#include "partition/demo_disk.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "base/utf16_text.h"
#endif

namespace {

constexpr const char* kUsage = "usage: slicewatcher-list [--json] [--containers] [--no-udisks] [--demo | PATH...]";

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
                "  --demo        read the built-in sample disk\n"
                "  --help        this text\n"
                "  --version     the program's version\n",
                kUsage);
}

// Called right after the drive's failed read, so that the reason of a failed
// open is still at hand.
void ReportError(const DriveEntry& drive, const DriveReport& report)
{
    if (report.osError != 0)
        std::fprintf(stderr, "%s: %s (%s)\n", drive.path.c_str(), DriveErrorMessage(report.error),
                     OpenFailureReason(report.osError).c_str());
    else
        std::fprintf(stderr, "%s: %s\n", drive.path.c_str(), DriveErrorMessage(report.error));
}

// Each drive starts with a line naming its path, so that several drives can
// be told apart. The caption and the partitions follow only for a drive whose
// length and table were both read: the window sets its caption only then.
void WriteText(const DriveEntry& drive, const DriveReport& report, std::string& out)
{
    out += drive.path;
    out += '\n';
    if (report.error != DriveError::None || !report.haveBytes)
        return;
    out += FormatCaption(DriveEntryText(report.number), report.bytes);
    out += '\n';
    for (const PartitionInfo& rec : report.partitions) {
        out += '\n';
        out += FormatDetails(rec, "\n");
        out += '\n';
    }
}

void WriteChs(JsonWriter& w, const char* key, ChsAddress chs)
{
    w.Key(key);
    w.BeginObject();
    w.Key("cylinder");
    w.Int(chs.cylinder);
    w.Key("head");
    w.Int(chs.head);
    w.Key("sector");
    w.Int(chs.sector);
    w.EndObject();
}

void WriteJson(const DriveEntry& drive, const DriveReport& report, JsonWriter& w)
{
    std::string name = DriveEntryText(report.number);
    w.BeginObject();
    w.Key("number");
    w.Int(report.number);
    w.Key("path");
    w.String(drive.path);
    w.Key("name");
    w.String(name);
    w.Key("bytes");
    report.haveBytes ? w.UInt(report.bytes) : w.Null();
    w.Key("caption");
    report.haveBytes ? w.String(FormatCaption(name, report.bytes)) : w.Null();
    w.Key("error");
    report.error == DriveError::None ? w.Null() : w.String(DriveErrorMessage(report.error));
    w.Key("partitions");
    w.BeginArray();
    for (std::size_t k = 0; k < report.partitions.size(); ++k) {
        const PartitionInfo& rec = report.partitions[k];
        w.BeginObject();
        w.Key("index");
        w.UInt(k);
        w.Key("parentSlot");
        w.Int(rec.parentSlot);
        WriteChs(w, "chsStart", rec.chsStart);
        WriteChs(w, "chsEnd", rec.chsEnd);
        w.Key("type");
        w.Int(rec.type);
        w.Key("typeName");
        w.String(rec.typeName);
        w.Key("active");
        w.Bool(rec.active != 0);
        w.Key("sectorsBefore");
        w.UInt(rec.sectorsBefore);
        w.Key("sectorCount");
        w.UInt(rec.sectorCount);
        w.Key("lbaStart");
        w.UInt(rec.lbaStart);
        w.Key("lbaEnd");
        w.UInt(rec.lbaEnd);
        w.Key("details");
        w.String(FormatDetails(rec));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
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
    if (opt.demo) {
        if (!InstallDemoDrive()) {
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

    std::string text;
    JsonWriter json;
    json.BeginObject();
    json.Key("drives");
    json.BeginArray();
    for (int n = 0; n < drives.Count(); ++n) {
        const DriveEntry& drive = *drives.Find(n);
        DriveReport report = RepresentDrive(n, opt.containers);
        if (report.error != DriveError::None) {
            allRead = false;
            ReportError(drive, report);
        }
        if (opt.json) {
            WriteJson(drive, report, json);
        } else {
            // A blank line between the drives.
            if (!text.empty())
                text += '\n';
            WriteText(drive, report, text);
        }
    }
    json.EndArray();
    json.EndObject();

    const std::string& out = opt.json ? json.Text() + "\n" : text;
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
