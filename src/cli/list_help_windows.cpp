// The console tool's usage line and --help text on Windows: whole disks are
// the physical drives, which only an elevated prompt may read (the tool
// runs with the rights of whoever starts it). There is no udisks2 there:
// --no-udisks is accepted as on Linux (it holds trivially) and not offered.
#include "cli/list_help.h"

const char* const kListUsage =
    "usage: slicewatcher-list [--json] [--containers] [--check] [--format text|json|prometheus] [--exit-zero] [--compare SAVED.json] [--gpt] [--contents] [--sector-size N|auto] [--physical-sector-size N] [--demo | PATH...]";

std::string ListHelpText()
{
    return std::string(kListUsage) +
           "\n\n"
           "Lists the partitions of each disk as Slicewatcher shows them: the drive's\n"
           "path, its caption, then the details of every partition in its MBR and EBR\n"
           "chains.\n"
           "Without PATH every physical drive of this computer is read\n"
           "(\\\\.\\PhysicalDrive0 to \\\\.\\PhysicalDrive31); this needs administrator\n"
           "rights: run it from a command prompt started as administrator. PATH may be\n"
           "an image file, a drive (\\\\.\\PhysicalDriveN) or a volume (\\\\.\\X:).\n"
           "Nothing is ever written.\n\n"
           "  --json        one JSON document instead of text\n"
           "  --containers  also list extended partitions and the links between EBRs\n"
           "  --check       check each disk's tables instead: \"PATH: no problems\n"
           "                found\", or the counts of errors, warnings and notes and a\n"
           "                line per finding; the exit status adds 4 for an error, 8\n"
           "                for a warning, 1 for a disk that could not be read whole\n"
           "  --format F    text (the default), json (as --json) or prometheus: the\n"
           "                check in Prometheus's text exposition format, for\n"
           "                node_exporter's textfile collector\n"
           "  --exit-zero   exit 0 whenever the output was written, whatever was found\n"
           "                (for fact scripts and monitoring wrappers, which read the\n"
           "                findings from --json)\n"
           "  --compare SAVED.json  compare the disks now with a listing saved by\n"
           "                --json: drives matched by identity, partitions in bytes;\n"
           "                a line per change (--json: a JSON document); the exit\n"
           "                status adds 16 for any change, 32 for a new error, and\n"
           "                is 2 for a saved file that cannot be read\n"
           "  --gpt         on a disk with a protective MBR, list its GUID partition\n"
           "                table instead\n"
           "  --contents    also say what each partition holds and where it is\n"
           "                mounted, as Windows' own volumes say it (file system,\n"
           "                label, drive letters and mount folders; \"Contents:\n"
           "                unknown\" where Windows has no volume, and on image files),\n"
           "                and list the gaps of unallocated space of at least 1 MiB\n"
           "                among them\n"
           "  --sector-size N  read image files in sectors of N bytes (512, 1024,\n"
           "                2048 or 4096; drives report their own); auto: in the\n"
           "                size the image's table was written for, else 512\n"
           "  --physical-sector-size N  the physical sector size of image files (a\n"
           "                power of two from 512; the sector size unless given)\n"
           "  --demo        read the built-in sample disk (with --gpt: a GPT sample\n"
           "                disk, then the MBR one)\n"
           "  --help, /?    this text\n"
           "  --version     the program's version\n\n"
           "Exit status: 0 every drive was read, 1 one was not (or there was none), 2 a\n"
           "usage error; with --check the sum of the bits above (this program's own,\n"
           "not fsck's); 64 alone where the output could not be written.\n";
}
