// Disk images as files for the tests that run the programs: a disk built in
// memory written out, and a file's bytes and modification time read back to
// show that nothing changed them.
#pragma once

#include <ctime>
#include <string>

#include "disk/memory_disk.h"

// Writes the disk as an image of exactly its length; sectors that were never
// written become holes. False when any step fails.
bool WriteImageFile(const MemoryDisk& disk, const std::string& path);

struct FileState {
    std::string bytes;
    struct timespec modified {};
};

// The whole content and the modification time of a file or block device
// (Linux builds: the tests that look for writes run there).
bool ReadFileState(const std::string& path, FileState* state);

bool operator==(const FileState& a, const FileState& b);
