// The window's usage line and --help text on Windows: whole disks are the
// physical drives, read with administrator rights, which the program's
// manifest asks for when it starts. There is no udisks2 there: --no-udisks
// is accepted as on Linux (it holds trivially) and not offered.
#include "app/command_line.h"

// Supplies the usage line and help that a Windows build links in place of the Linux pair. The
// function joins the line and a fixed description; it reads no state and touches no drive. Facts
// such as the range of drive numbers are typed into the text, so a change of behaviour elsewhere
// has to be carried over here by hand.
const char* const kWindowUsage =
    "usage: slicewatcher [--screenshot FILE.png] [--gpt] [--contents] [--sector-size N|auto] [--physical-sector-size N] [--demo | PATH...]";

// Most option texts repeat the Linux wording, so a change to a shared option belongs in both
// files. Those for --sector-size, --screenshot and --help differ on purpose: here the window shows
// for a moment, and /? is offered too.
std::string WindowHelpText()
{
    // Backslashes are doubled in the source, so the volume form written with four, a dot and two
    // more prints as \\.\X:. The two line breaks that follow end the usage line and leave one
    // blank line.
    return std::string(kWindowUsage) +
           "\n\n"
           "Shows how each disk is partitioned: a bar of the partitions in the MBR and\n"
           "EBR chains of the chosen drive, a colour legend, and the details of the\n"
           "partition under the mouse pointer. Without PATH every physical drive of\n"
           "this computer is listed (\\\\.\\PhysicalDrive0 to \\\\.\\PhysicalDrive31);\n"
           "reading them needs administrator rights, which slicewatcher.exe asks for\n"
           "when it starts. PATH may be an image file, a drive (\\\\.\\PhysicalDriveN)\n"
           "or a volume (\\\\.\\X:). Nothing is written.\n\n"
           "  --demo                the built-in sample disk; with --gpt a GPT sample\n"
           "                        disk first, then the MBR one\n"
           "  --gpt                 start in the GPT view: on a disk with a protective\n"
           "                        MBR show its GUID partition table (also in the\n"
           "                        window menu: Show GPT Partitions)\n"
           "  --contents            start in the contents view: each partition's details\n"
           "                        say what it holds, and the unallocated space shows\n"
           "                        in white (also in the window menu: Show Contents)\n"
           "  --sector-size N       read image files in sectors of N bytes (512, 1024,\n"
           "                        2048 or 4096; drives report their own); auto:\n"
           "                        in the size the image's table was written for\n"
           "  --physical-sector-size N  the physical sector size of image files\n"
           "                        (a power of two from 512; the sector size unless\n"
           "                        given)\n"
           "  --screenshot FILE.png show the window for a moment, represent the first\n"
           "                        drive, write the window as a PNG and exit\n"
           "  --help, /?            this text\n"
           "  --version             the program's version\n";
}
