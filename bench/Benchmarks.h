// The timed benchmarks, registered with Google Benchmark under the names below.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// "Load/<label>" reads the file into a vocabulary table; "Floor/<label>" does the least any loader
// that keeps the text must do with the same file. Both pay for fresh memory in every iteration.
void RegisterLoad(const std::string& label, const std::string& path, int repetitions, double minSeconds);

// "RightAnswers/<first>": the time per answer of count right answers in a check over the file, the
// ones that move the cursor to datasets first, first + 1, ... (0-based). Counting many smooths out
// what differs between single datasets, such as the length of the solution typed.
void RegisterRightAnswers(const std::string& path, std::int64_t firstDataset, std::int64_t count, int repetitions);

}  // namespace bench
