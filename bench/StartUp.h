// Start-up of a Qt program on a virtual screen, watched from outside: no hook in the program.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace bench {

// Xvfb on a free display while the object lives; programs started meanwhile show on it.
class TVirtualScreen {
public:
    TVirtualScreen();
    ~TVirtualScreen();
    TVirtualScreen(const TVirtualScreen&) = delete;
    TVirtualScreen& operator=(const TVirtualScreen&) = delete;

    std::string Display;

private:
    pid_t Pid = -1;
};

struct TStartUp {
    double FirstFrameSeconds = 0;     // from starting the process to the first drawing into its window
    std::int64_t IdlePeakRssKiB = 0;  // peak resident memory once it has shown itself and idled
};

// Starts the program on the screen, waits for the first frame of one of its top-level windows,
// lets it idle for a moment, reads its peak memory and ends it.
TStartUp MeasureStartUp(const std::string& program, const TVirtualScreen& screen);

}  // namespace bench
