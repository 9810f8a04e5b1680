// Starting the programs under measurement and reading their memory.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// Starts argv[0] (a path) with argv and this process's environment; its standard output goes to
// stdoutFd when that is not -1, its error output nowhere when quiet. Throws when it cannot start.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd = -1, bool quiet = false);

// A pipe whose ends close when it goes out of scope; neither end is inherited by programs started.
class TPipe {
public:
    TPipe();
    ~TPipe();
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    // Once the writer has started, so that reading ends when the writer closes its copy.
    void CloseWrite();

    int Read = -1;
    int Write = -1;
};

// Waits for the process to end; its exit status, or -1 when a signal ended it.
int WaitFor(pid_t pid);

// Runs the command to its end and gives what it wrote to standard output; throws when it fails.
std::string Capture(const std::vector<std::string>& argv);

// The peak resident memory (VmHWM) in KiB of a running process, "self" for this one; -1 when unknown.
std::int64_t PeakRssKiB(const std::string& process);

}  // namespace bench
