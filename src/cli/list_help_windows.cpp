// The console tool's usage line and --help text on Windows: whole disks are
// the physical drives, which only an elevated prompt may read (the tool
// runs with the rights of whoever starts it). There is no udisks2 there:
// --no-udisks is accepted as on Linux (it holds trivially) and not offered.
#include "cli/list_help.h"
#include "cli/list_help_shared.h"

const char* const kListUsage =
    "usage: slicewatcher-list [--json] [--containers] [--check] [--format text|json|prometheus] [--exit-zero] [--compare SAVED.json] [--gpt] [--contents] [--sector-size N|auto] [--physical-sector-size N] [--demo | PATH...]";

std::string ListHelpText()
{
    return std::string(kListUsage) +
           "\n\n" +
           kListHelpIntro +
           "Without PATH every physical drive of this computer is read\n"
           "(\\\\.\\PhysicalDrive0 to \\\\.\\PhysicalDrive31); this needs administrator\n"
           "rights: run it from a command prompt started as administrator. PATH may be\n"
           "an image file, a drive (\\\\.\\PhysicalDriveN) or a volume (\\\\.\\X:).\n"
           "Nothing is ever written.\n\n" +
           kListHelpOutputOptions +
           kListHelpGptOption +
           "  --contents    also say what each partition holds and where it is\n"
           "                mounted, as Windows' own volumes say it (file system,\n"
           "                label, drive letters and mount folders; \"Contents:\n"
           "                unknown\" where Windows has no volume, and on image files),\n"
           "                and list the gaps of unallocated space of at least 1 MiB\n"
           "                among them\n"
           "  --sector-size N  read image files in sectors of N bytes (512, 1024,\n"
           "                2048 or 4096; drives report their own); auto: in the\n"
           "                size the image's table was written for, else 512\n" +
           kListHelpSampleOptions +
           "  --help, /?    this text\n" +
           kListHelpClosing;
}
