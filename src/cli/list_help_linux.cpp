// The console tool's usage line and --help text on Linux: whole disks are
// block devices, read with root's rights, the disk group's, or through
// udisks2.
#include "cli/list_help.h"

const char* const kListUsage =
    "usage: slicewatcher-list [--json] [--containers] [--check] [--format text|json|prometheus] [--exit-zero] [--compare SAVED.json] [--no-udisks] [--gpt] [--contents] [--sector-size N|auto] [--physical-sector-size N] [--demo | PATH...]";

std::string ListHelpText()
{
    return std::string(kListUsage) +
           "\n\n"
           "Lists the partitions of each disk as Slicewatcher shows them: the drive's\n"
           "path, its caption, then the details of every partition in its MBR and EBR\n"
           "chains.\n"
           "Without PATH every whole disk of this machine is read (this needs root,\n"
           "membership of the disk group, or udisks2 granting it, which may ask for the\n"
           "administrator's password); PATH may be an image file or a block device.\n"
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
           "  --no-udisks   never ask udisks2 for a disk this user may not open\n"
           "  --gpt         on a disk with a protective MBR, list its GUID partition\n"
           "                table instead\n"
           "  --contents    also say what each partition holds (libblkid: file system,\n"
           "                version, label, UUID) and where it is mounted, and list the\n"
           "                gaps of unallocated space of at least 1 MiB among them\n"
           "  --sector-size N  read image files in sectors of N bytes (512, 1024,\n"
           "                2048 or 4096; block devices report their own); auto: in the\n"
           "                size the image's table was written for, else 512\n"
           "  --physical-sector-size N  the physical sector size of image files (a\n"
           "                power of two from 512; the sector size unless given)\n"
           "  --demo        read the built-in sample disk (with --gpt: a GPT sample\n"
           "                disk, then the MBR one)\n"
           "  --help        this text\n"
           "  --version     the program's version\n\n"
           "Exit status: 0 every drive was read, 1 one was not (or there was none), 2 a\n"
           "usage error; with --check the sum of the bits above (this program's own,\n"
           "not fsck's); 64 alone where the output could not be written.\n";
}
