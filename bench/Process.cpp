/*
 * Starts child programs with posix_spawn, waits for them, and reads their output or their peak
 * memory from /proc. Capturing output needs a fixed order: make the pipe, start the child on its
 * write end, close the parent's copy, read to the end, then collect the exit status. A failed
 * start throws, while an exit status or memory figure that cannot be had comes back as -1.
 */
#include "Process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, bool quiet)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made by dup2 lacks close-on-exec, so a TPipe end reaches the child as its
    // standard output alone.
    if (stdoutFd != -1)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TPipe::TPipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    Read = fds[0];
    Write = fds[1];
}

TPipe::~TPipe()
{
    ::close(Read);
    CloseWrite();
}

void TPipe::CloseWrite()
{
    if (Write >= 0)
        ::close(Write);
    // With -1 here the destructor can call this again without closing a descriptor number that has
    // since been reused.
    Write = -1;
}

std::string Capture(const std::vector<std::string>& argv)
{
    TPipe pipe;
    const pid_t pid = Spawn(argv, pipe.Write);
    pipe.CloseWrite();
    std::string output;
    char buffer[4096];
    ssize_t got;
    // Reading comes before waiting: a child that has filled the pipe blocks until somebody reads,
    // and would never end.
    while ((got = ::read(pipe.Read, buffer, sizeof buffer)) != 0) {
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    if (WaitFor(pid) != 0)
        throw std::runtime_error(argv[0] + " failed");
    return output;
}

std::int64_t PeakRssKiB(const std::string& process)
{
    std::ifstream status("/proc/" + process + "/status");
    std::string field;
    while (status >> field) {
        if (field == "VmHWM:") {
            std::int64_t kib = -1;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

}  // namespace bench
