// Proof that a program never opens a disk for writing: it runs under
// strace -f, every open call of it and of its children is recorded with its
// flags, and the calls that name a given disk can then be inspected. Any of
// the programs (slicewatcher-list, the window) can be checked this way.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"

struct OpenCall {
    std::string syscall;  // open, openat, openat2 or creat
    std::string path;     // exactly the bytes the program passed
    std::string flags;    // the flags as strace spells them
    bool writes = false;  // O_WRONLY, O_RDWR, O_CREAT or O_TRUNC, or creat
};

// Runs the child under strace and collects its open calls. False, with the
// reason in *why, where strace is missing or may not trace.
bool TraceOpens(const ChildOptions& child, std::vector<OpenCall>* opens, ChildResult* result,
                std::string* why);

// The calls that opened `target` itself or a path that resolves to it.
std::vector<OpenCall> OpensOf(const std::vector<OpenCall>& opens, const std::string& target);

// Opens for writing of another descriptor through /proc/PID/fd or /dev/fd,
// which could reach a disk by the back door.
std::vector<OpenCall> WritingReopens(const std::vector<OpenCall>& opens);
