#include "Benchmarks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "quiz/Letters.h"
#include "quiz/Quiz.h"
#include "vocab/TxtTable.h"

namespace bench {

std::int64_t FloorLoad(const std::string& path, std::vector<std::uint32_t>* ends)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    ::fstat(fd, &info);
    std::string kept;
    kept.reserve(static_cast<std::size_t>(info.st_size));
    // Fresh pages cost nothing until written, so room for as many lines as there can be is only room.
    if (ends)
        ends->reserve(static_cast<std::size_t>(info.st_size) / 2 + 1);
    std::vector<char> block(vocab::ReadBlockSize);
    ssize_t got;
    while ((got = ::read(fd, block.data(), block.size())) > 0) {
        const char* p = block.data();
        const char* end = p + got;
        while (p < end) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
            const char* lineEnd = cr ? cr : end;
            kept.append(p, static_cast<std::size_t>(lineEnd - p));
            if (ends)
                ends->push_back(static_cast<std::uint32_t>(kept.size()));
            p = cr ? cr + 1 : end;
        }
    }
    ::close(fd);
    return got < 0 ? -1 : static_cast<std::int64_t>(kept.size());
}

namespace {

void Floor(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        const std::int64_t kept = FloorLoad(path, nullptr);
        if (kept < 0) {
            state.SkipWithError("cannot read the file");
            return;
        }
        benchmark::DoNotOptimize(kept);
    }
}

// Whether the file loaded into the table; a benchmark whose file does not load is marked failed.
bool Loaded(benchmark::State& state, vocab::TTxtTable& table, const std::string& path)
{
    if (table.LoadTable(path).Status == vocab::TLoadStatus::Loaded)
        return true;
    state.SkipWithError("cannot load the file");
    return false;
}

void Load(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        vocab::TTxtTable table;
        if (!Loaded(state, table, path))
            return;
        benchmark::DoNotOptimize(table.Count);
    }
}

// The load of a check's start: the table, then the pass that finds the letters of its answers for the bar.
void LoadWithLetters(benchmark::State& state, const std::string& path)
{
    using TClock = std::chrono::steady_clock;
    std::chrono::duration<double> load{};
    std::chrono::duration<double> letters{};
    for (auto _ : state) {
        vocab::TTxtTable table;
        const auto start = TClock::now();
        if (!Loaded(state, table, path))
            return;
        const auto loaded = TClock::now();
        const std::vector<std::string> found = quiz::FindLetters(table, false);
        letters += TClock::now() - loaded;
        load += loaded - start;
        if (found.empty()) {
            state.SkipWithError("no letters found");
            return;
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.counters[LoadSeconds] = benchmark::Counter(load.count(), benchmark::Counter::kAvgIterations);
    state.counters[LettersSeconds] = benchmark::Counter(letters.count(), benchmark::Counter::kAvgIterations);
}

// The window as the quiz sees it, minus the drawing: it opens the one file and always types
// the solution on show.
class TAnsweringView : public quiz::IAskView {
public:
    explicit TAnsweringView(std::string path) : Path(std::move(path)) {}

    std::optional<std::string> RunOpenDialog() override { return Path; }
    vocab::TLoadResult LoadFile(std::string_view, const TLoadJob& job) override { return job({}); }
    void SetText(quiz::TDisplay, std::string_view text, quiz::TEncoding) override
    {
        benchmark::DoNotOptimize(text.data());
    }
    std::optional<std::string> ReadAnswer(quiz::TEncoding) override { return std::string(Quiz->Table().GetSolution()); }
    std::vector<quiz::TTypedCharacter> ReadAnswerCharacters(quiz::TEncoding, std::size_t) override { return {}; }
    void SetAnswer(std::string_view, quiz::TEncoding) override {}
    void ClearAnswer() override {}
    void EnableAnswer(bool) override {}
    void FocusAnswer() override {}
    void ShowInfo(std::string_view text, int, quiz::TEncoding) override { Messages.emplace_back(text); }
    void ShowMistake(std::string_view text, quiz::TEncoding, const quiz::TMarkedAnswer&, int) override
    {
        Messages.emplace_back(text);
    }
    void EnableRepeat(bool) override {}
    void EnableHint(bool) override {}
    void EnableOverrule(bool) override {}
    void ShowLetters(const std::vector<std::string>&, quiz::TEncoding) override {}
    void ReportError(std::string_view text, quiz::TEncoding) override { Messages.emplace_back(text); }

    const quiz::TQuiz* Quiz = nullptr;
    std::vector<std::string> Messages;

private:
    std::string Path;
};

// Seconds per answer of the next count answers, each the one on show in the view.
double TimeAnswers(quiz::TQuiz& quiz, std::int64_t count)
{
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < count; ++i)
        quiz.EnglischKeyDown(quiz::TKey::Enter);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(count);
}

void RightAnswers(benchmark::State& state, const std::string& path, std::int64_t count)
{
    TAnsweringView view(path);
    quiz::TQuiz quiz(view);
    view.Quiz = &quiz;
    for (auto _ : state) {
        quiz.Abfragen1Click();
        const std::int64_t last = quiz.Table().Count - 1;
        if (last < 2 * count) {
            state.SkipWithError("the table is too small");
            return;
        }
        const double atStart = TimeAnswers(quiz, count);
        for (std::int64_t dataset = count + 1; dataset <= last - count; ++dataset)
            quiz.EnglischKeyDown(quiz::TKey::Enter);
        const double atEnd = TimeAnswers(quiz, count);
        if (quiz.Table().Current != last || !view.Messages.empty()) {
            state.SkipWithError("the check did not move on as expected");
            return;
        }
        state.SetIterationTime(atEnd);
        state.counters[AtStart] = atStart;
        state.counters[AtEnd] = atEnd;
    }
}

// Types the same wrong answer at every question: the English side of another line, so that in a reversed check each
// answer goes through the marking, the near-miss kinds and the search for the line it answers. The English side of
// the workload is ASCII, a code point a byte.
class TWrongView : public TAnsweringView {
public:
    TWrongView(std::string path, std::string typed) : TAnsweringView(std::move(path)), Typed(std::move(typed)) {}

    // While not, it types the right answer of the reversed line on show, which moves the check on.
    bool Wrong = false;

    std::optional<std::string> ReadAnswer(quiz::TEncoding) override
    {
        return Wrong ? Typed : std::string(Quiz->Table().GetQuestion());
    }
    std::vector<quiz::TTypedCharacter> ReadAnswerCharacters(quiz::TEncoding, std::size_t) override
    {
        std::vector<quiz::TTypedCharacter> typed;
        for (const char byte : Typed)
            typed.push_back({static_cast<char32_t>(byte), std::string(1, byte)});
        return typed;
    }

private:
    std::string Typed;
};

// The English side of line 500 of the table (or of its last line, if shorter), which the files share their first lines
// of: both lists are given the same wrong answer, since a longer one made the marking alone cost more, whatever the
// list's length. Nothing, with the benchmark marked failed, when it cannot be had.
std::optional<std::string> AnotherLinesAnswer(benchmark::State& state, const vocab::TTxtTable& table)
{
    constexpr std::int64_t TypedLine = 500;
    if (table.Count == 0) {
        state.SkipWithError("the file holds no line");
        return std::nullopt;
    }
    std::string typed(table.DatasetAt(std::min(TypedLine, table.Count - 1)).Question);
    if (std::ranges::any_of(typed, [](char byte) { return (byte & 0x80) != 0; })) {
        state.SkipWithError("the question side is not ASCII");
        return std::nullopt;
    }
    return typed;
}

// The other lines of the table that ask what line asked asks in a reversed check: their answers are right too, and a
// wrong answer's message names them.
std::int64_t SameQuestionLines(const vocab::TTxtTable& table, std::int64_t asked)
{
    if (asked >= table.Count)
        return -1;
    const std::string_view question = table.DatasetAt(asked).Solution;
    std::int64_t lines = 0;
    for (std::int64_t i = 0; i < table.Count; ++i)
        lines += i != asked && table.DatasetAt(i).Solution == question;
    return lines;
}

void WrongAnswers(benchmark::State& state, const std::string& path, std::int64_t asked, std::int64_t count,
                  double delaySeconds)
{
    std::optional<std::string> typed;
    std::int64_t sameQuestion = -1;
    {
        vocab::TTxtTable table;  // freed before the quiz loads the file for itself
        if (!Loaded(state, table, path))
            return;
        typed = AnotherLinesAnswer(state, table);
        sameQuestion = SameQuestionLines(table, asked);
    }
    if (!typed)
        return;
    TWrongView view(path, *typed);
    quiz::TQuiz quiz(view);
    quiz.SetReverse(true);
    view.Quiz = &quiz;
    for (auto _ : state) {
        quiz.Abfragen1Click();
        view.Wrong = false;
        for (std::int64_t i = 0; i < asked; ++i)
            quiz.EnglischKeyDown(quiz::TKey::Enter);
        view.Wrong = true;
        if (quiz.Table().Current != asked || !view.Messages.empty()) {
            state.SkipWithError("the check did not reach the line asked");
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(delaySeconds));
        const auto start = std::chrono::steady_clock::now();
        quiz.EnglischKeyDown(quiz::TKey::Enter);
        const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The check stays at that question, so every answer is judged against the same solution.
        const double later = count > 0 ? TimeAnswers(quiz, count) : first;
        if (view.Messages.size() != static_cast<std::size_t>(count + 1)) {
            state.SkipWithError("the answers were not wrong");
            return;
        }
        view.Messages.clear();
        state.SetIterationTime(later);
        state.counters[FirstWrong] = first;
        state.counters[SameQuestion] = static_cast<double>(sameQuestion);
    }
}

}  // namespace

namespace {

using TTimed = void (*)(benchmark::State&, const std::string&);

void RegisterTimed(const std::string& name, TTimed function, const std::string& path, int repetitions,
                   double minSeconds)
{
    benchmark::RegisterBenchmark(name.c_str(), function, path)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->MinTime(minSeconds)
        ->UseRealTime();
}

}  // namespace

void RegisterLoad(const std::string& label, const std::string& path, int repetitions, double minSeconds)
{
    RegisterTimed("Load/" + label, Load, path, repetitions, minSeconds);
}

void RegisterLoadWithLetters(const std::string& label, const std::string& path, int repetitions, double minSeconds)
{
    RegisterTimed("LoadWithLetters/" + label, LoadWithLetters, path, repetitions, minSeconds);
}

void RegisterFloor(const std::string& label, const std::string& path, int repetitions, double minSeconds)
{
    RegisterTimed("Floor/" + label, Floor, path, repetitions, minSeconds);
}

void RegisterRightAnswers(const std::string& path, std::int64_t count, int repetitions)
{
    benchmark::RegisterBenchmark("RightAnswers", RightAnswers, path, count)
        ->Unit(benchmark::kNanosecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime();
}

void RegisterWrongAnswers(const std::string& label, const std::string& path, std::int64_t asked, std::int64_t count,
                          double delaySeconds, int repetitions)
{
    benchmark::RegisterBenchmark(("WrongAnswers/" + label).c_str(), WrongAnswers, path, asked, count, delaySeconds)
        ->Unit(benchmark::kNanosecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime();
}

std::int64_t UniquelyAskedLine(const std::string& path, std::int64_t before)
{
    vocab::TTxtTable table;
    if (table.LoadTable(path).Status != vocab::TLoadStatus::Loaded)
        return 0;
    std::unordered_map<std::string_view, std::int64_t> asking;
    for (std::int64_t i = 0; i < table.Count && table.GotoDataset(i); ++i)
        ++asking[table.GetSolution()];
    for (std::int64_t i = 0; i < std::min(before, table.Count) && table.GotoDataset(i); ++i)
        if (asking[table.GetSolution()] == 1)
            return i;
    return 0;
}

}  // namespace bench
