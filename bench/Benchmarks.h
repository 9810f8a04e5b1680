// The timed benchmarks, registered with Google Benchmark under the names below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// "Load/<label>" reads the file into a vocabulary table; "Floor/<label>" does the least any loader
// that keeps the text of a file with CR line ends must do with it. Both pay for fresh memory in every iteration.
// The floor's work: reads the file in the reader's blocks, finds each CR with memchr and appends the bytes of every
// line to one buffer reserved at the file's size, and, given ends, one 32-bit end per line to them; returns the bytes
// kept, or -1.
std::int64_t FloorLoad(const std::string& path, std::vector<std::uint32_t>* ends);

void RegisterLoad(const std::string& label, const std::string& path, int repetitions, double minSeconds);
void RegisterFloor(const std::string& label, const std::string& path, int repetitions, double minSeconds);
// "LoadWithLetters/<label>": the same load followed by the pass that finds the letters of the answers for the bar
// under the answer box, as a quiz's start does, with the seconds per iteration of each (counters LoadSeconds and
// LettersSeconds): timing both in the same iterations pairs them against changes in the machine's speed, which
// move two separate benchmarks' medians by more than the pass costs.
inline constexpr const char* LoadSeconds = "LoadSeconds";
inline constexpr const char* LettersSeconds = "LettersSeconds";
void RegisterLoadWithLetters(const std::string& label, const std::string& path, int repetitions, double minSeconds);

// "RightAnswers": a check over the whole file through the quiz, with the seconds per right answer
// of the count answers that move the cursor to datasets 1, 2, ... (counter AtStart) and of the
// count answers that reach the last dataset (counter AtEnd). Counting many smooths out what
// differs between single datasets, such as the length of the solution typed; timing both in the
// same run pairs them against changes in the machine's load.
inline constexpr const char* AtStart = "AtStart";
inline constexpr const char* AtEnd = "AtEnd";
void RegisterRightAnswers(const std::string& path, std::int64_t count, int repetitions);

// "WrongAnswers/<label>": a reversed check of the file, moved on to dataset asked with right answers, whose question
// there gets the question side of line 500 (or of the last line of a shorter file) as its answer, given delaySeconds
// after the question shows and then count times more: the time of the first (counter FirstWrong), which waits for what
// the quiz's start builds for a wrong answer if it is not done yet, and the seconds per answer of the count after it
// (or of the first, without any). Counter SameQuestion: how many other lines ask that question; their answers are
// searched and named in every message, so two files compare alike only where it is the same.
inline constexpr const char* FirstWrong = "FirstWrong";
inline constexpr const char* SameQuestion = "SameQuestion";
void RegisterWrongAnswers(const std::string& label, const std::string& path, std::int64_t asked, std::int64_t count,
                          double delaySeconds, int repetitions);
// The first dataset before before whose reversed question no other line of the file asks; 0 when there is none.
std::int64_t UniquelyAskedLine(const std::string& path, std::int64_t before);

}  // namespace bench
