/*
 * Runs one child process to its end or to a deadline and hands back its exit status and all it
 * wrote. The arguments are quoted into a single command line, and the child inherits three
 * handles: NUL for input and a temporary file each for stdout and stderr. Files rather than pipes
 * mean the child cannot block on a full buffer, and they are read only once it has ended. Complete
 * JSON listings are also passed on to KeepListing.
 */
#include "run_program.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/utf16_text.h"
#include "support/kept_listing.h"

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted when it holds a space, a tab or a quote (or is empty), and
// backslashes doubled where they come before a quote.
std::u16string Quote(const std::u16string& arg)
{
    // Backslashes alone need no quoting, so a plain path passes as it is.
    if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos)
        return arg;
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : arg) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows their meaning. One before a
        // quote becomes three, two for itself and one to escape the quote; before any other
        // character the count is unchanged.
        out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

// A temporary file the child writes into and that goes when it is closed.
HANDLE CaptureFile()
{
    wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, dir) == 0 || GetTempFileNameW(dir, L"swo", 0, name) == 0)
        return INVALID_HANDLE_VALUE;
    // TRUE makes the handle inheritable; without it the child could not write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string ReadAll(HANDLE h)
{
    std::string out;
    LARGE_INTEGER zero{};
    // The child's inherited handle shares this file position, which stands at the end after its
    // writes, so reading has to start with a rewind.
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN))
        return out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
        out.append(buf, got);
    return out;
}

// Whether the command runs slicewatcher-list.exe with --json.
bool ListsJson(const std::vector<std::string>& args)
{
    std::string name = std::filesystem::path(args.at(0)).filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "slicewatcher-list.exe" && std::find(args.begin() + 1, args.end(), "--json") != args.end();
}

}  // namespace

bool RunProgram(const std::vector<std::string>& args, ProgramRun* run, unsigned long timeoutMs)
{
    std::u16string commandLine;
    for (const std::string& arg : args) {
        if (!commandLine.empty())
            commandLine += u' ';
        commandLine += Quote(Utf8ToUtf16(arg));
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr);
    HANDLE out = CaptureFile(), err = CaptureFile();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::u16string program = Utf8ToUtf16(args.at(0));
    // The process is created only if all three handles opened. CreateProcessW may write into the
    // command line, so it gets a mutable buffer.
    run->started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                   CreateProcessW(reinterpret_cast<const wchar_t*>(program.c_str()),
                                  reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    if (run->started) {
        // A failed wait counts as a timeout too. The function still returns true then, so callers
        // must check timedOut themselves.
        run->timedOut = WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0;
        if (run->timedOut) {
            TerminateProcess(process.hProcess, 255);
            // Termination is asynchronous; this wait makes the exit code final and the output
            // complete before they are read.
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run->exitCode = code;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        run->out = ReadAll(out);
        run->err = ReadAll(err);
        // A JSON listing that ran to its end is kept for the schema check.
        if (ListsJson(args) && !run->timedOut && !run->out.empty())
            KeepListing(run->out);
    }
    // Closing also deletes the capture files, so it has to come after ReadAll.
    for (HANDLE h : {in, out, err}) {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    return run->started;
}

std::string WindowsPath(const std::string& path)
{
    // Only a leading slash marks a Unix path; "C:/x" keeps its forward slashes.
    if (path.empty() || path[0] != '/')
        return path;
    std::string out = "Z:" + path;
    for (char& c : out) {
        if (c == '/')
            c = '\\';
    }
    return out;
}

