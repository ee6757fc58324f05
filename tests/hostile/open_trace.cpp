/*
 * Runs a program under strace, turns the log into OpenCall records and picks out the ones a test
 * wants to see. TraceOpens puts strace in front of the child's arguments, lets RunChild run it,
 * and feeds each log line through ParseLine, which decodes the path with DecodeHexString. OpensOf
 * and WritingReopens then filter the collected list without touching the trace again, so
 * TraceOpens has to succeed first.
 */
#include "open_trace.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// With -xx strace writes every byte of a string as \xHH, so the bytes come
// back exactly, whatever the name holds.
bool DecodeHexString(const std::string& text, std::string* out)
{
    out->clear();
    // Each byte takes four characters, so "\x2f\x64" gives two bytes. A length that is not a
    // multiple of four fails here, and empty text decodes to an empty path.
    for (std::size_t i = 0; i < text.size(); i += 4) {
        if (i + 4 > text.size() || text[i] != '\\' || text[i + 1] != 'x')
            return false;
        int hi = HexDigit(text[i + 2]), lo = HexDigit(text[i + 3]);
        if (hi < 0 || lo < 0)
            return false;
        out->push_back(static_cast<char>(hi << 4 | lo));
    }
    return true;
}

// One line of the log: "PID openat(AT_FDCWD, "\x2f...", O_RDONLY|O_CLOEXEC) = 3".
// Lines that resume an interrupted call carry no path and are skipped.
bool ParseLine(const std::string& line, OpenCall* call)
{
    static const char* const kCalls[] = {"openat2(", "openat(", "open(", "creat("};
    std::size_t at = std::string::npos;
    for (const char* name : kCalls) {
        std::size_t pos = line.find(name);
        // The name must start the line or follow a space, so a longer call name that merely ends
        // in "open(" is not taken for open.
        if (pos != std::string::npos && (pos == 0 || line[pos - 1] == ' ')) {
            at = pos;
            call->syscall.assign(name, std::string(name).size() - 1);
            break;
        }
    }
    if (at == std::string::npos)
        return false;
    std::size_t open = line.find('"', at);
    // Without an opening quote, close becomes npos too, so the single test below covers both
    // missing quotes.
    std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos || !DecodeHexString(line.substr(open + 1, close - open - 1), &call->path))
        return false;
    // This is the whole rest of the line, the result included, as in ", O_RDONLY|O_CLOEXEC) = 3".
    // Failed opens are therefore recorded as well.
    call->flags = line.substr(close + 1);
    // creat takes no flags argument yet always opens for writing, so the flag search below could
    // not detect it.
    call->writes = call->syscall == "creat";
    for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"})
        call->writes = call->writes || call->flags.find(flag) != std::string::npos;
    return true;
}

std::string Resolved(const std::string& path)
{
    char buf[PATH_MAX];
    // realpath fails for a path that does not exist, and the empty result means "not resolvable"
    // to OpensOf.
    return realpath(path.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

}  // namespace

bool TraceOpens(const ChildOptions& child, std::vector<OpenCall>* opens, ChildResult* result,
                std::string* why)
{
    opens->clear();
    char logPattern[] = "/tmp/slicewatcher-trace-XXXXXX";
    int logFd = mkstemp(logPattern);
    if (logFd < 0) {
        *why = "no scratch file for the trace";
        return false;
    }
    // mkstemp serves to reserve a unique name; strace opens the file itself through -o.
    close(logFd);
    const std::string log = logPattern;

    ChildOptions traced = child;
    // -f follows child processes, signal=none keeps signal lines out of the log, and "--" stops
    // strace from reading the child's own options as its own.
    traced.argv = {"strace", "-f", "-qq", "-xx", "-s", "65536", "-e", "trace=open,openat,openat2,creat",
                   "-e", "signal=none", "-o", log, "--"};
    traced.argv.insert(traced.argv.end(), child.argv.begin(), child.argv.end());
    // LeakSanitizer cannot work under ptrace and would fail the run.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The leak setting goes after the caller's options because the sanitizer lets a later setting
    // override an earlier one.
    traced.env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0");

    bool ran = RunChild(traced, result);
    std::ifstream in(log);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        OpenCall call;
        if (ParseLine(line, &call))
            opens->push_back(call);
    }
    // Removed before the outcome is judged, so the failure return leaves no log behind either.
    unlink(log.c_str());
    // Every dynamically linked program opens its libraries first, so an
    // empty trace means that strace itself failed.
    if (!ran || result->exitStatus == 127 || lines == 0 || opens->empty()) {
        *why = "strace could not trace here: " + (result->err.empty() ? std::string("is it installed?") : result->err);
        return false;
    }
    return true;
}

std::vector<OpenCall> OpensOf(const std::vector<OpenCall>& opens, const std::string& target)
{
    // Paths are resolved now, after the run, not when the child opened them. If the target does
    // not resolve, the comparison is skipped; otherwise every unresolvable path would match it as
    // an equal empty string.
    const std::string resolvedTarget = Resolved(target);
    std::vector<OpenCall> out;
    for (const OpenCall& call : opens)
        if (call.path == target || (!resolvedTarget.empty() && Resolved(call.path) == resolvedTarget))
            out.push_back(call);
    return out;
}

std::vector<OpenCall> WritingReopens(const std::vector<OpenCall>& opens)
{
    std::vector<OpenCall> out;
    for (const OpenCall& call : opens) {
        // rfind with position 0 is a prefix test. "/proc/self/fd/3" and "/proc/12/task/12/fd/3"
        // both match.
        bool viaProc = call.path.rfind("/proc/", 0) == 0 && call.path.find("/fd/") != std::string::npos;
        bool viaDevFd = call.path.rfind("/dev/fd/", 0) == 0;
        if (call.writes && (viaProc || viaDevFd))
            out.push_back(call);
    }
    return out;
}
