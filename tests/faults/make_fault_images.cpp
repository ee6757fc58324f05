// Writes the fault tests' disks into a directory, for the tests that serve
// them through a FUSE file system: seven.img (seven MBR partitions, 512-byte
// sectors) and gpt4096.img (a GPT disk of 4096-byte sectors, whose MBR,
// header and arrays each start a 4 KiB page of their own).
#include <cstdio>
#include <string>

#include "fault_images.h"
#include "support/image_file.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fault_images DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    MemoryDisk seven;
    WriteSevenPartitions(seven);
    MemoryDisk gpt(0, 4096);
    WriteGptDisk(gpt, 4096);
    if (!WriteImageFile(seven, dir + "/seven.img") || !WriteImageFile(gpt, dir + "/gpt4096.img")) {
        std::fprintf(stderr, "make_fault_images: could not write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
