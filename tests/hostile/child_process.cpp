#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/kept_listing.h"

extern char** environ;

namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeChild(const ChildOptions& options, int outFd, int errFd, char** argv, char** envp)
{
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
        _exit(127);
    // Its own process group, so that the deadline kills whatever it started.
    setpgid(0, 0);
    if (options.gid != static_cast<gid_t>(-1) &&
        (setgroups(0, nullptr) != 0 || setgid(options.gid) != 0))
        _exit(127);
    if (options.uid != static_cast<uid_t>(-1) && setuid(options.uid) != 0)
        _exit(127);
    execvpe(argv[0], argv, envp);
    _exit(127);
}

// Whether the command runs slicewatcher-list with --json, directly or under
// a tracer (whose own options come first).
bool ListsJson(const std::vector<std::string>& argv)
{
    auto list = std::find_if(argv.begin(), argv.end(), [](const std::string& arg) {
        return std::filesystem::path(arg).filename() == "slicewatcher-list";
    });
    return list != argv.end() && std::find(list, argv.end(), "--json") != argv.end();
}

}  // namespace

bool RunChild(const ChildOptions& options, ChildResult* result)
{
    *result = ChildResult{};
    if (options.argv.empty())
        return false;
    std::vector<std::string> args = options.argv;
    // The given variables replace ours of the same name, since a program
    // sees only the first of two.
    auto overridden = [&](const char* entry) {
        for (const std::string& e : options.env) {
            std::size_t eq = e.find('=');
            if (eq != std::string::npos && std::strncmp(entry, e.c_str(), eq + 1) == 0)
                return true;
        }
        return false;
    };
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
        if (!overridden(*e))
            envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), options.env.begin(), options.env.end());
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(envStrings);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return false;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]), close(outPipe[1]);
        return false;
    }
    pid_t pid = fork();
    if (pid == 0)
        BecomeChild(options, outPipe[1], errPipe[1], argv.data(), envp.data());
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]), close(errPipe[0]);
        return false;
    }
    result->started = true;
    setpgid(pid, pid);  // also here, so that the group exists before any kill

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result->out, &result->err};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result->timedOut = true;
            kill(-pid, SIGKILL);
            break;
        }
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0)
                continue;
            char buf[4096];
            ssize_t got = read(fds[k].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[k]->append(buf, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0)
            close(p.fd);
    // The output may close before the child ends, so the deadline holds
    // for the wait as well.
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, result->timedOut ? 0 : WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
            result->timedOut = true;
            kill(-pid, SIGKILL);
        } else if (done == 0) {
            usleep(10000);
        }
    }
    if (WIFEXITED(status))
        result->exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result->signal = WTERMSIG(status);
    // A JSON listing that ran to its end is kept for the schema check.
    if (ListsJson(options.argv) && !result->timedOut && WIFEXITED(status) && !result->out.empty())
        KeepListing(result->out);
    return true;
}

