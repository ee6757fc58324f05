// The parts of the console tool's --help text that read the same on every
// platform; list_help_linux.cpp and list_help_windows.cpp put them
// between their own paragraphs.
#pragma once

// What the tool shows.
inline constexpr char kListHelpIntro[] =
    "Lists the partitions of each disk as Slicewatcher shows them: the drive's\n"
    "path, its caption, then the details of every partition in its MBR and EBR\n"
    "chains.\n";

// The options for what is listed and how, up to --compare.
inline constexpr char kListHelpOutputOptions[] =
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
    "                is 2 for a saved file that cannot be read\n";

// --gpt.
inline constexpr char kListHelpGptOption[] =
    "  --gpt         on a disk with a protective MBR, list its GUID partition\n"
    "                table instead\n";

// --physical-sector-size and --demo.
inline constexpr char kListHelpSampleOptions[] =
    "  --physical-sector-size N  the physical sector size of image files (a\n"
    "                power of two from 512; the sector size unless given)\n"
    "  --demo        read the built-in sample disk (with --gpt: a GPT sample\n"
    "                disk, then the MBR one)\n";

// --version, then the exit status.
inline constexpr char kListHelpClosing[] =
    "  --version     the program's version\n\n"
    "Exit status: 0 every drive was read, 1 one was not (or there was none), 2 a\n"
    "usage error; with --check the sum of the bits above (this program's own,\n"
    "not fsck's); 64 alone where the output could not be written.\n";
