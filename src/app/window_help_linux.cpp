// The window's usage line and --help text on Linux: whole disks are block
// devices, read with the disk group's rights or through udisks2; never with
// root's, as the window would draw with them on the user's display.
#include "app/command_line.h"

// Keeps the window's command-line texts for Linux in the program itself: a one-line summary and a
// function that puts the long help below it. The summary ends without a line break, so a caller
// that prints it alone has to add one. The Windows file defines the same two names, so a program
// can link only one of the two files.
const char* const kWindowUsage =
    "usage: slicewatcher [--screenshot FILE.png] [--no-udisks] [--gpt] [--contents] [--sector-size N|auto] [--physical-sector-size N] [--demo | PATH...]";

// Starts from kWindowUsage, so the help and the usage line cannot drift apart. The option list is
// separate text: an option added or renamed has to be changed in both by hand.
std::string WindowHelpText()
{
    // The std::string has to come first, as two character pointers cannot be added. The compiler
    // joins the literals after it into one. Descriptions start at column 24; only
    // --physical-sector-size N is too long for that and pushes its first line right.
    return std::string(kWindowUsage) +
           "\n\n"
           "Shows how each disk is partitioned: a bar of the partitions in the MBR and\n"
           "EBR chains of the chosen drive, a colour legend, and the details of the\n"
           "partition under the mouse pointer. Without PATH every whole disk of this\n"
           "machine is listed (reading them needs membership of the disk group, or\n"
           "udisks2 granting it, which may ask for the administrator's password; do\n"
           "not run the window as root); PATH may be an image file or a block device.\n"
           "Nothing is written.\n\n"
           "  --demo                the built-in sample disk; with --gpt a GPT sample\n"
           "                        disk first, then the MBR one\n"
           "  --gpt                 start in the GPT view: on a disk with a protective\n"
           "                        MBR show its GUID partition table (also in the\n"
           "                        window menu: Show GPT Partitions)\n"
           "  --contents            start in the contents view: each partition's details\n"
           "                        say what it holds, and the unallocated space shows\n"
           "                        in white (also in the window menu: Show Contents)\n"
           "  --sector-size N       read image files in sectors of N bytes (512, 1024,\n"
           "                        2048 or 4096; block devices report their own); auto:\n"
           "                        in the size the image's table was written for\n"
           "  --physical-sector-size N  the physical sector size of image files\n"
           "                        (a power of two from 512; the sector size unless\n"
           "                        given)\n"
           "  --screenshot FILE.png start without showing the window, represent the\n"
           "                        first drive, write the window as a PNG and exit\n"
           "  --no-udisks           never ask udisks2 for a disk this user may not open\n"
           "  --help                this text\n"
           "  --version             the program's version\n";
}
