// slicewatcher-list: the window's drive texts in a terminal, as text or JSON.
//
//   slicewatcher-list [--json] [--containers] [--no-udisks] [--gpt] [--sector-size N]
//                     [--demo | PATH...]
//
// Exit status: 0 when every drive was read, 1 when any was not (or there was
// no drive at all), 2 for a usage error.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/drive_args.h"
#include "app/drive_report.h"
#include "app/drive_texts.h"
#include "app/version.h"
#include "base/format_text.h"
#include "cli/json_writer.h"
#include "disk/drive_map.h"
#include "disk/udisks_open.h"
#include "partition/demo_disk.h"
#include "partition/gpt_types.h"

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

// The GPT view could not use the disk's GPT: say why, and list its MBR.
void ReportGptError(const DriveEntry& drive, const DriveReport& report)
{
    std::fprintf(stderr, "%s: no valid GUID partition table: %s\n", drive.path.c_str(),
                 report.tables.gpt.error.c_str());
}

bool ShowsGpt(const DriveReport& report)
{
    return report.tables.table == DriveTable::Gpt;
}

std::string DriveCaption(const DriveReport& report)
{
    std::string caption = FormatCaption(DriveEntryText(report.number), report.bytes);
    if (ShowsGpt(report))
        caption += GptCaptionSuffix(report.tables.gpt);
    return caption;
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
    out += DriveCaption(report);
    out += '\n';
    if (ShowsGpt(report)) {
        for (const GptPartition& part : report.tables.gpt.partitions) {
            out += '\n';
            out += FormatGptDetails(part, report.tables.gpt, "\n");
            out += '\n';
        }
        return;
    }
    for (const PartitionInfo& rec : report.partitions) {
        out += '\n';
        out += FormatDetails(rec, "\n", report.sectorSize);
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

void WriteStrings(JsonWriter& w, const char* key, const std::vector<std::string>& texts)
{
    w.Key(key);
    w.BeginArray();
    for (const std::string& text : texts)
        w.String(text);
    w.EndArray();
}

// The GPT view's account of the table behind a protective MBR.
void WriteGptTable(JsonWriter& w, const DriveTables& tables)
{
    const GptTable& gpt = tables.gpt;
    w.Key("gpt");
    w.BeginObject();
    if (tables.table != DriveTable::Gpt) {
        w.Key("error");
        w.String(gpt.error);
        w.EndObject();
        return;
    }
    w.Key("header");
    w.String(gpt.header == GptHeaderUsed::Backup ? "backup" : "primary");
    w.Key("mbr");
    w.String(gpt.hybridMbr ? "hybrid" : "protective");
    w.Key("diskGuid");
    w.String(FormatGuid(gpt.diskGuid));
    w.Key("firstUsable");
    w.UInt(gpt.firstUsable);
    w.Key("lastUsable");
    w.UInt(gpt.lastUsable);
    w.Key("entryCount");
    w.UInt(gpt.entryCount);
    w.Key("entrySize");
    w.UInt(gpt.entrySize);
    WriteStrings(w, "warnings", gpt.warnings);
    w.EndObject();
}

// A GPT entry, with the keys of an MBR record where they mean the same.
void WriteGptPartition(JsonWriter& w, const GptPartition& part, const GptTable& gpt)
{
    const std::uint64_t count = GptSectorCount(part);
    w.BeginObject();
    w.Key("index");
    w.UInt(part.index);
    w.Key("parentSlot");
    w.Int(0);
    w.Key("chsStart");
    w.Null();
    w.Key("chsEnd");
    w.Null();
    w.Key("type");
    w.Int(GptMbrType(part));
    w.Key("typeName");
    w.String(GptTypeName(part.typeGuid));
    w.Key("typeCode");
    w.String(GptTypeCode(part.typeGuid));
    w.Key("typeGuid");
    w.String(FormatGuid(part.typeGuid));
    w.Key("partGuid");
    w.String(FormatGuid(part.partGuid));
    w.Key("name");
    w.String(part.name);
    w.Key("attributes");
    w.String(FormatText("%016" PRIX64, part.attributes));
    w.Key("active");
    w.Bool((part.attributes & 4) != 0);
    w.Key("sectorsBefore");
    w.UInt(part.firstLba);
    w.Key("sectorCount");
    w.UInt(count);
    w.Key("lbaStart");
    w.UInt(part.firstLba);
    w.Key("lbaEnd");
    w.UInt(part.firstLba + count);
    WriteStrings(w, "problems", part.problems);
    w.Key("details");
    w.String(FormatGptDetails(part, gpt));
    w.EndObject();
}

void WriteJson(const DriveEntry& drive, const DriveReport& report, bool gptView, JsonWriter& w)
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
    w.Key("sectorSize");
    report.haveBytes ? w.UInt(report.sectorSize) : w.Null();
    w.Key("caption");
    report.haveBytes ? w.String(DriveCaption(report)) : w.Null();
    w.Key("error");
    report.error == DriveError::None ? w.Null() : w.String(DriveErrorMessage(report.error));
    w.Key("table");
    w.String(ShowsGpt(report) ? "gpt" : "mbr");
    if (gptView && report.tables.protectiveMbr)
        WriteGptTable(w, report.tables);
    w.Key("partitions");
    w.BeginArray();
    if (ShowsGpt(report)) {
        for (const GptPartition& part : report.tables.gpt.partitions)
            WriteGptPartition(w, part, report.tables.gpt);
    }
    for (std::size_t k = 0; !ShowsGpt(report) && k < report.partitions.size(); ++k) {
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
        w.String(FormatDetails(rec, "\r\n", report.sectorSize));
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
    if (opt.sectorSize != 0)
        drives.SetImageSectorSize(opt.sectorSize);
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

    std::string text;
    JsonWriter json;
    json.BeginObject();
    json.Key("drives");
    json.BeginArray();
    for (int n = 0; n < drives.Count(); ++n) {
        const DriveEntry& drive = *drives.Find(n);
        DriveReadOptions options;
        options.showContainers = opt.containers;
        options.gpt = opt.gpt;
        DriveReport report = RepresentDrive(n, options);
        if (report.error != DriveError::None) {
            allRead = false;
            ReportError(drive, report);
        } else if (report.tables.protectiveMbr && !ShowsGpt(report)) {
            ReportGptError(drive, report);
        }
        if (opt.json) {
            WriteJson(drive, report, opt.gpt, json);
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
