// The console tool's usage line and --help text on Linux: whole disks are
// block devices, read with root's rights, the disk group's, or through
// udisks2.
#include "cli/list_help.h"
#include "cli/list_help_shared.h"

// A const object at namespace scope would be local to this file by default; the extern declaration
// in list_help.h gives it the external linkage other files need.
const char* const kListUsage =
    "usage: slicewatcher-list [--json] [--containers] [--check] [--format text|json|prometheus] [--exit-zero] [--compare SAVED.json] [--no-udisks] [--gpt] [--contents] [--sector-size N|auto] [--physical-sector-size N] [--demo | PATH...]";

std::string ListHelpText()
{
    // The conversion to std::string must come first, since two plain character pointers cannot be
    // added. The shared pieces each end in a line break, so the options written here can stand
    // between them as whole lines. kListHelpClosing comes last because it begins with the
    // --version option and goes on to the exit status, which must follow the last option.
    return std::string(kListUsage) +
           "\n\n" +
           kListHelpIntro +
           "Without PATH every whole disk of this machine is read (this needs root,\n"
           "membership of the disk group, or udisks2 granting it, which may ask for the\n"
           "administrator's password); PATH may be an image file or a block device.\n"
           "Nothing is ever written.\n\n" +
           kListHelpOutputOptions +
           "  --no-udisks   never ask udisks2 for a disk this user may not open\n" +
           kListHelpGptOption +
           "  --contents    also say what each partition holds (libblkid: file system,\n"
           "                version, label, UUID) and where it is mounted, and list the\n"
           "                gaps of unallocated space of at least 1 MiB among them\n"
           "  --sector-size N  read image files in sectors of N bytes (512, 1024,\n"
           "                2048 or 4096; block devices report their own); auto: in the\n"
           "                size the image's table was written for, else 512\n" +
           kListHelpSampleOptions +
           "  --help        this text\n" +
           kListHelpClosing;
}
