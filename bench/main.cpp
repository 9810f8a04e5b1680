// Measures loading, memory, answering and start-up against their floors and prints one table.
// "--smoke" runs everything once on the smallest input, to prove it works; it judges nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <malloc.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "Process.h"
#include "StartUp.h"
#include "Workload.h"
#include "vocab/TxtTable.h"

namespace {

using namespace bench;

// Times loads, answers and start-ups, measures peak memory, and sets the results against floors in
// a list of figures. main either plays the child, when its first argument is one of these two
// flags, or calls Run. Run writes the input files, registers the benchmarks, collects their
// repetitions in one TTimeCollector, starts the programs that measure memory and start-up, and
// last builds the figures. Times are looked up by benchmark name, so a label used in a figure must
// equal the one registered; otherwise the figure stays in the table as "not measured".
constexpr const char* PeakOfLoadFlag = "--peak-rss-of-load";
constexpr const char* PeakOfFloorFlag = "--peak-rss-of-floor";

// The defaults are the full run; ForSmoke shrinks them. The run counts, unlike StartUpWarmUps,
// must stay at 1 or more, since Median needs at least one value.
struct TSettings {
    bool Smoke = false;
    std::int64_t SmallLines = 1'000;
    std::int64_t MediumLines = 100'000;
    std::int64_t LargeLines = 1'000'000;
    std::int64_t HugeLines = 10'000'000;
    std::int64_t ShortLines = 10'000'000;
    // 200 MiB, or 209,715,200 bytes. The 64-bit type is set before the shift, so larger sizes do
    // not overflow an int.
    std::uint64_t LongLineBytes = std::uint64_t{200} << 20;
    int Repetitions = 9;
    // Each load of the largest file takes a second or more, so fewer of them keep the run short.
    int HugeRepetitions = 5;
    double MinSeconds = 0.5;
    std::int64_t AnswersTimed = 1'000;
    std::int64_t AnswersBeforeMemory = 1'000;
    std::int64_t AnswersForMemory = 100'000;
    // What a learner takes to read the first question before a wrong answer.
    double ReadingSeconds = 2;
    int MemoryRuns = 3;
    int StartUpWarmUps = 1;
    int StartUpRuns = 10;

    static TSettings ForSmoke()
    {
        TSettings s;
        s.Smoke = true;
        // Run relies on these being equal: in a smoke run it copies the small file to stand for
        // the large and the huge one instead of writing them.
        s.MediumLines = s.LargeLines = s.HugeLines = s.ShortLines = s.SmallLines;
        s.LongLineBytes = std::uint64_t{1} << 20;
        s.AnswersTimed = 100;
        s.AnswersBeforeMemory = 10;
        s.AnswersForMemory = 100;
        s.ReadingSeconds = 0;
        s.Repetitions = s.HugeRepetitions = s.MemoryRuns = s.StartUpRuns = 1;
        // Warm-up runs are thrown away, so none are needed where the figures are not judged.
        s.StartUpWarmUps = 0;
        s.MinSeconds = 1e-6;
        return s;
    }
};

// The child side of the memory figures: loads the file, if any, with the table or the floor, and prints its own peak
// memory.
int PrintPeakOfLoad(const char* path, bool floor)
{
    // Both holders exist in either mode and also when no file is given, so the idle child carries
    // the same empty objects as the loading ones and they cancel out when its peak is subtracted.
    vocab::TTxtTable table;
    std::vector<std::uint32_t> ends;
    // A null path skips the load and leaves the bare process to be measured. A failed load returns
    // 1 before anything is printed, so no peak is reported for a file that was not read.
    if (path && (floor ? FloorLoad(path, &ends) < 0 : table.LoadTable(path).Status != vocab::TLoadStatus::Loaded))
        return 1;
    // The number in KiB must be the only output, because PeakOfLoad parses the captured text with
    // std::stod.
    std::printf("%lld\n", static_cast<long long>(PeakRssKiB("self")));
    return 0;
}

// Takes a copy, so sorting leaves the caller's order alone, which PairedRatio needs to match
// repetitions by index. An even count gives the mean of the middle two: 4, 1, 3, 2 gives 2.5. The
// values must not be empty, as there would be no middle element to read.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Peak memory in bytes of a child that loads the file (or nothing), the median of several runs.
double PeakOfLoad(const std::optional<std::filesystem::path>& file, int runs, const char* flag = PeakOfLoadFlag)
{
    // Runs this same program again in the child role. A peak never falls within a process, so
    // loads measured in one process would hide behind the largest before them; a new process for
    // each run starts afresh.
    std::vector<std::string> argv = {"/proc/self/exe", flag};
    if (file)
        argv.push_back(file->string());
    std::vector<double> peaks;
    // The child prints KiB, which become bytes here so that they can be set against file sizes.
    // Output that is not a number makes std::stod throw, which ends the whole run through the
    // catch in main.
    for (int i = 0; i < runs; ++i)
        peaks.push_back(1024.0 * std::stod(Capture(argv)));
    return Median(peaks);
}

// Keeps every repetition of every benchmark, by name.
class TTimeCollector : public benchmark::BenchmarkReporter {
public:
    // Returning true lets the benchmarks go ahead; false would make the library stop before
    // running them. Nothing is printed here, so stdout stays free for the table.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // A failed repetition goes to Errors and not to Runs, so it adds neither a time nor a
            // counter. Of the rest only real iterations are kept: with repetitions the library
            // also reports aggregates such as mean and deviation, which would count as extra
            // repetitions.
            if (run.error_occurred)
                Errors.push_back(run.benchmark_name() + ": " + run.error_message);
            else if (run.run_type == Run::RT_Iteration)
                Runs[run.run_name.function_name].push_back(run);
        }
    }
    // Seconds per iteration of each repetition.
    std::vector<double> Seconds(const std::string& name) const
    {
        std::vector<double> seconds;
        // The adjusted time is per iteration in the run's own unit, and the multiplier is that
        // unit's count per second: 2.5 in milliseconds is divided by 1,000 and gives 0.0025.
        for (const Run& run : RunsOf(name))
            seconds.push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        return seconds;
    }
    // The values stand in the order the repetitions were reported, so two counters of one
    // benchmark match index by index; PairedRatio depends on that. An unknown benchmark gives an
    // empty list, but a known one without this counter makes at() throw.
    std::vector<double> Counter(const std::string& name, const std::string& counter) const
    {
        std::vector<double> values;
        for (const Run& run : RunsOf(name))
            values.push_back(run.counters.at(counter).value);
        return values;
    }
    // Nothing for a benchmark that has no successful repetition, which Ratio then shows as not
    // measured.
    std::optional<double> MedianOf(const std::string& name) const
    {
        const std::vector<double> seconds = Seconds(name);
        return seconds.empty() ? std::nullopt : std::optional(Median(seconds));
    }

    std::vector<std::string> Errors;

private:
    std::vector<Run> RunsOf(const std::string& name) const
    {
        const auto it = Runs.find(name);
        return it == Runs.end() ? std::vector<Run>() : it->second;
    }

    // Keyed by the function name alone, without the suffixes the library adds for settings such as
    // repetitions, so that a lookup needs just the name and label.
    std::map<std::string, std::vector<Run>> Runs;
};

std::string Grouped(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    std::string grouped;
    // A comma goes before a digit when the digits left, itself included, are a multiple of three,
    // except at the start: 1234567 has 7 digits, so commas come at i = 1 and i = 4, giving
    // 1,234,567.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// The format must take exactly one double. Text past 63 characters is cut off by snprintf.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Duration(double seconds)
{
    // Milliseconds are the largest unit, so 2 seconds reads "2000.0 ms"; 0.0000045 reads "4.5 us"
    // and anything below a microsecond is in whole nanoseconds.
    return seconds >= 1e-3   ? Format("%.1f ms", seconds * 1e3)
           : seconds >= 1e-6 ? Format("%.1f us", seconds * 1e6)
                             : Format("%.0f ns", seconds * 1e9);
}

std::string Bytes(double bytes)
{
    // The switch is at 1 MiB: 524,288 bytes reads "512 KiB" and 209,715,200 reads "200.0 MiB".
    return bytes < (1 << 20) ? Format("%.0f KiB", bytes / 1024) : Format("%.1f MiB", bytes / (1 << 20));
}

// One row of the table. Value and Target are in Unit, and a unit other than "x" brings its own
// leading space, since ShowValue and ShowTarget append it directly to the number.
struct TFigure {
    std::string Name;
    std::string Measured;          // the two sides of the ratio, or why it is missing
    std::optional<double> Value;   // nothing when it could not be measured
    std::string Unit;              // "x" for a ratio
    std::optional<double> Target;  // nothing for a figure shown only as context

    // A value equal to the target holds. A figure that could not be measured does not hold, so in
    // a judged run it shows "NO" and lowers the count of targets held.
    bool Holds() const { return Value && Target && *Value <= *Target; }
};

TFigure Ratio(std::string name, std::optional<double> value, std::optional<double> floor, std::optional<double> target,
              const std::function<std::string(double)>& show, const std::string& floorName)
{
    TFigure figure{std::move(name), "not measured", std::nullopt, "x", target};
    // The floor can be zero or below, as memory floors are differences of two measured peaks. A
    // ratio would then mean nothing, so the figure stays unmeasured. With 12 ms against 10 ms the
    // value is 1.2.
    if (value && floor && *floor > 0) {
        figure.Value = *value / *floor;
        figure.Measured = show(*value) + " vs " + floorName + " " + show(*floor);
    }
    return figure;
}

std::string ShowValue(const TFigure& f)
{
    // Rounding is for display alone. Holds compares the full value, so 1.204 against a target of
    // 1.2 shows "1.20x" and still "NO".
    return !f.Value ? "-" : f.Unit == "x" ? Format("%.2fx", *f.Value) : Format("%.1f", *f.Value) + f.Unit;
}

std::string ShowTarget(const TFigure& f)
{
    // Ratios use %g so that targets such as 1.15 and 1.2 keep just the digits they have; other
    // targets are rounded to whole units.
    return !f.Target ? "" : f.Unit == "x" ? Format("<= %gx", *f.Target) : Format("<= %.0f", *f.Target) + f.Unit;
}

// Numbers the figures with a target; the others stand indented under the one before.
void PrintTable(const std::vector<TFigure>& figures, bool judged)
{
    std::vector<std::vector<std::string>> rows = {{"Figure", "Measured", "Value", "Target", "Holds"}};
    int targets = 0;
    for (const TFigure& f : figures) {
        // The number rises only for figures with a target, and the final line reuses the count as
        // its total. A figure shown as context therefore has to be placed right after the one it
        // belongs to.
        const std::string number = f.Target ? std::to_string(++targets) + ". " : "   ";
        const std::string holds = !f.Target ? "" : !judged ? "not judged" : f.Holds() ? "yes" : "NO";
        rows.push_back({number + f.Name, f.Measured, ShowValue(f), ShowTarget(f), holds});
    }
    std::vector<std::size_t> widths(rows[0].size());
    // Widths have to be known for all rows, the heading included, before the first is printed.
    // They count bytes, not characters.
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i)
            line += row[i] + std::string(widths[i] - row[i].size() + 2, ' ');
        // Cuts the padding after the last filled cell, so rows with empty last columns leave no
        // trailing spaces.
        std::cout << line.substr(0, line.find_last_not_of(' ') + 1) << '\n';
    }
    if (judged)
        std::cout << std::count_if(figures.begin(), figures.end(), [](const TFigure& f) { return f.Holds(); }) << " of "
                  << targets << " targets hold\n";
    else
        std::cout << "Smoke run on the smallest input: figures not judged\n";
}

// The median of each repetition's own ratio of two times taken in it, so that a change in the machine's speed
// between repetitions cancels out.
TFigure PairedRatio(std::string name, const std::vector<double>& values, const std::vector<double>& floors,
                    double target, const std::string& floorName)
{
    TFigure figure{std::move(name), "not measured", std::nullopt, "x", target};
    // Values and floors are matched by index, so lists of different lengths cannot be paired, and
    // a floor of zero would give an infinite or undefined ratio.
    if (values.empty() || values.size() != floors.size() || std::ranges::find(floors, 0.0) != floors.end())
        return figure;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < values.size(); ++i)
        ratios.push_back(values[i] / floors[i]);
    // This is the median of the ratios, not the ratio of the medians printed beside it, and the
    // two can differ: values 10, 20, 12 over floors 10, 20, 8 give ratios 1, 1, 1.5 and so 1,
    // while the medians are 12 and 10.
    figure.Value = Median(ratios);
    figure.Measured = Duration(Median(values)) + " vs " + floorName + Duration(Median(floors)) + ", medians";
    return figure;
}

TFigure AnswerFigure(const TTimeCollector& times, const TSettings& settings)
{
    // Datasets are numbered from 0 here, so the last of 1,000,000 is 999,999, and 1,000 timed
    // answers make the label read 999,000-999,999.
    const std::int64_t last = settings.LargeLines - 1;
    return PairedRatio("Right answer reaching datasets " + Grouped(last - settings.AnswersTimed + 1) + "-" +
                           Grouped(last) + ", vs 1-" + Grouped(settings.AnswersTimed),
                       times.Counter("RightAnswers", AtEnd), times.Counter("RightAnswers", AtStart), 1.2, "");
}

// The load and the pass of the same iterations, against the load alone.
TFigure LettersFigure(const TTimeCollector& times, const std::string& label)
{
    const std::string name = "LoadWithLetters/" + label;
    const std::vector<double> loads = times.Counter(name, LoadSeconds);
    std::vector<double> withLetters = times.Counter(name, LettersSeconds);
    // The second counter holds just the pass over the letters, so the load of the same repetition
    // is added to get the whole. If the lengths differ nothing is added, and PairedRatio then
    // rejects the lists.
    if (withLetters.size() == loads.size())
        for (std::size_t i = 0; i < loads.size(); ++i)
            withLetters[i] += loads[i];
    return PairedRatio("Load " + label + " and find the letters of their answers", withLetters, loads, 1.05,
                       "load alone ");
}

constexpr const char* LargeWrong = "large";
constexpr const char* SmallWrong = "small";
// The first wrong answer alone, once the first question has been read.
constexpr const char* LargeLater = "large, later";
constexpr const char* HugeLater = "huge, later";

// A wrong answer searches the indexes of every line's question and answer, which must not slow it down on a long list;
// and they are built while the learner reads the first question, so that the first wrong answer comes at once too.
std::vector<TFigure> WrongAnswerFigures(const TTimeCollector& times, const TSettings& settings)
{
    // The part after the slash is the label Run gives to RegisterWrongAnswers; sharing the
    // constants keeps both sides in step.
    const std::string large = "WrongAnswers/" + std::string(LargeWrong);
    const std::string small = "WrongAnswers/" + std::string(SmallWrong);
    std::vector<TFigure> figures{Ratio("Wrong answer, another line's, on " + Grouped(settings.LargeLines) +
                                           " lines vs " + Grouped(settings.SmallLines),
                                       times.MedianOf(large), times.MedianOf(small), 1.2, Duration,
                                       Grouped(settings.SmallLines))};
    // Other lines that ask the question timed make its message search and name more: unlike lists compare nothing.
    const std::vector<double> sameLarge = times.Counter(large, SameQuestion);
    const std::vector<double> sameSmall = times.Counter(small, SameQuestion);
    // The first repetition stands for the others, as each asks the same line. A missing counter on
    // either side is treated like unlike questions: the ratio is withdrawn, so the target does not
    // hold, and the text says what was found.
    if (sameLarge.empty() || sameSmall.empty() || sameLarge.front() != sameSmall.front()) {
        figures.front().Value = std::nullopt;
        figures.front().Measured = "unlike questions: other lines asking it " +
                                   (sameLarge.empty() ? "?" : Format("%g", sameLarge.front())) + " vs " +
                                   (sameSmall.empty() ? "?" : Format("%g", sameSmall.front()));
    }
    // Builds a figure in absolute time instead of a ratio. Seconds become milliseconds to match
    // the unit, so a median of 0.004 gives 4 against a target of 10. Without a target it is
    // context only.
    const auto milliseconds = [](std::string name, const std::vector<double>& seconds, std::optional<double> target) {
        TFigure figure{std::move(name), "not measured", std::nullopt, " ms", target};
        if (!seconds.empty()) {
            figure.Value = Median(seconds) * 1000;
            figure.Measured = Duration(Median(seconds)) + ", median";
        }
        return figure;
    };
    const std::string reading = Format("%g s", settings.ReadingSeconds);
    const auto later = [&](const char* label, std::int64_t lines) {
        return milliseconds("The first wrong answer on " + Grouped(lines) + " lines, " + reading +
                                " after the first question shows",
                            times.Counter("WrongAnswers/" + std::string(label), FirstWrong), 10);
    };
    figures.push_back(later(LargeLater, settings.LargeLines));
    // Taken from the "large" benchmark, which is registered with no reading time, so its first
    // wrong answer comes at once. It has no target and has to follow the figure that its "the
    // same" refers to.
    figures.push_back(milliseconds("the same at once, waiting for the search being built",
                                   times.Counter(large, FirstWrong), std::nullopt));
    figures.push_back(later(HugeLater, settings.HugeLines));
    return figures;
}

// The time a line of the larger file takes against a line of the smaller, so that a table that slows down as it
// grows shows.
TFigure CostPerLineFigure(const TTimeCollector& times, const std::string& label, std::int64_t lines,
                          const std::string& smallerLabel, std::int64_t smallerLines)
{
    // Dividing by the line count makes files of different sizes comparable: 2 s over 10,000,000
    // lines is 200 ns a line, and 0.19 s over 1,000,000 is 190 ns, a ratio of about 1.05. No time
    // for the benchmark gives no value.
    const auto perLine = [&](const std::string& name, std::int64_t count) -> std::optional<double> {
        const auto seconds = times.MedianOf("Load/" + name);
        return seconds ? std::optional(*seconds / static_cast<double>(count)) : std::nullopt;
    };
    // The floor's name is the smaller label up to its first space, so "1,000,000 lines" becomes
    // "1,000,000".
    return Ratio("Load time a line of " + label + ", vs " + smallerLabel, perLine(label, lines),
                 perLine(smallerLabel, smallerLines), 1.2, Duration, smallerLabel.substr(0, smallerLabel.find(' ')));
}

// The counted runs of one program; both lists grow together, so an index means the same run in
// each.
struct TStartUps {
    std::vector<double> Seconds;
    std::vector<double> PeakBytes;
};

// Takes turns between the programs, so that a burst of load on the machine hits both alike; the
// first runs fill the font and file caches and are not counted.
std::map<std::string, TStartUps> MeasureStartUps(const std::vector<std::string>& programs, const TSettings& settings)
{
    // One screen serves all the runs and lives until the last has been measured, so making it is
    // not part of a program's time.
    const TVirtualScreen screen;
    std::map<std::string, TStartUps> results;
    for (int run = 0; run < settings.StartUpWarmUps + settings.StartUpRuns; ++run) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            // The run number shifts the order: with two programs, run 0 goes first, second and run
            // 1 goes second, first. Neither always starts right after the other.
            const std::string& program = programs[(i + static_cast<std::size_t>(run)) % programs.size()];
            const TStartUp startUp = MeasureStartUp(program, screen);
            if (run < settings.StartUpWarmUps)
                continue;
            results[program].Seconds.push_back(startUp.FirstFrameSeconds);
            results[program].PeakBytes.push_back(1024.0 * static_cast<double>(startUp.IdlePeakRssKiB));
        }
    }
    return results;
}

// Progress goes to stderr, so redirecting stdout catches the table alone.
void Say(const std::string& what) { std::cerr << what << std::endl; }

int Run(const TSettings& settings)
{
    // Fixed thresholds keep every large buffer on fresh pages, as on a program's first load, instead
    // of glibc's adaptive ones recycling the previous iteration's memory; and keep the small ones on
    // a heap that is never given back, instead of trimming and refaulting it at every iteration.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());

    // Must outlive each step that reads the files, child programs included. As a local it is also
    // destroyed when an exception leaves Run, which removes the files then too.
    const TWorkFolder dir;
    const auto small = dir.Path / "small.txt";
    const auto medium = dir.Path / "medium.txt";
    const auto large = dir.Path / "large.txt";
    const auto huge = dir.Path / "huge.txt";
    const auto shortLines = dir.Path / "short.txt";
    const auto largeLf = dir.Path / "large-lf.txt";
    const auto longLine = dir.Path / "long-line.txt";
    Say("Writing the input files to " + dir.Path.string());
    WriteWordPairs(small, settings.SmallLines, "\r\n");
    if (!settings.Smoke) {
        WriteWordPairs(medium, settings.MediumLines, "\r\n");
        WriteWordPairs(large, settings.LargeLines, "\r\n");
        WriteWordPairs(huge, settings.HugeLines, "\r\n");
    } else {
        // Works because ForSmoke gives these files the same line count. The medium file is not
        // made at all, as no smoke size below uses it.
        std::filesystem::copy_file(small, large);
        std::filesystem::copy_file(small, huge);
    }
    WriteShortLines(shortLines, settings.ShortLines, "\r\n");
    WriteWordPairs(largeLf, settings.LargeLines, "\n");
    WriteOneLongLine(longLine, settings.LongLineBytes);

    struct TLoadSize {
        std::string Label;
        std::filesystem::path File;
    };
    // Kept out of loadSizes because it has its own repetition count and its own target.
    const TLoadSize hugeSize{Grouped(settings.HugeLines) + " lines", huge};
    RegisterFloor(hugeSize.Label, huge.string(), settings.HugeRepetitions, settings.MinSeconds);
    RegisterLoad(hugeSize.Label, huge.string(), settings.HugeRepetitions, settings.MinSeconds);
    // The large size must come first: front() is the one that is judged, gives its label to the
    // LF, letters and memory figures, and serves as the smaller side of the cost per line.
    std::vector<TLoadSize> loadSizes = {{Grouped(settings.LargeLines) + " lines", large}};
    if (!settings.Smoke) {
        loadSizes.push_back({Grouped(settings.MediumLines) + " lines", medium});
        loadSizes.push_back({Grouped(settings.SmallLines) + " lines", small});
    }
    for (const TLoadSize& size : loadSizes) {
        RegisterFloor(size.Label, size.File.string(), settings.Repetitions, settings.MinSeconds);
        RegisterLoad(size.Label, size.File.string(), settings.Repetitions, settings.MinSeconds);
    }
    RegisterLoadWithLetters(loadSizes.front().Label, large.string(), settings.Repetitions, settings.MinSeconds);
    // No floor is registered under this label; its figure is set against the floor of the CR LF
    // file.
    const std::string lfLabel = loadSizes.front().Label + " with LF ends";
    RegisterLoad(lfLabel, largeLf.string(), settings.Repetitions, settings.MinSeconds);
    RegisterRightAnswers(large.string(), settings.AnswersTimed, settings.Repetitions);
    // A question no other line asks in either file (the small one holds the large one's first lines), so that both
    // messages search and name as much.
    const std::int64_t asked = UniquelyAskedLine(large.string(), settings.SmallLines);
    for (const auto& [label, file] : {std::pair{LargeWrong, large}, std::pair{SmallWrong, small}})
        RegisterWrongAnswers(label, file.string(), asked, settings.AnswersTimed, 0, settings.Repetitions);
    // No further answers are timed here, just the first wrong one after the reading time, which is
    // why WrongAnswerFigures takes nothing but the FirstWrong counter from these two.
    RegisterWrongAnswers(LargeLater, large.string(), 0, 0, settings.ReadingSeconds, settings.Repetitions);
    RegisterWrongAnswers(HugeLater, huge.string(), 0, 0, settings.ReadingSeconds, settings.HugeRepetitions);
    Say("Timing loads and answers");
    TTimeCollector times;
    // Returns when all registered benchmarks have run. A failed one does not stop the others or
    // the measurements below; it shows in the exit code at the end.
    benchmark::RunSpecifiedBenchmarks(&times);
    for (const std::string& error : times.Errors)
        Say("Error: " + error);

    Say("Measuring peak memory");
    // The peak of a child that loads nothing. Subtracting it from the others leaves the growth due
    // to the load, without what the process needs anyway.
    const double idle = PeakOfLoad(std::nullopt, settings.MemoryRuns);
    const double loadedLarge = PeakOfLoad(large, settings.MemoryRuns);
    const double loadedHuge = PeakOfLoad(huge, settings.MemoryRuns);
    const double loadedShort = PeakOfLoad(shortLines, settings.MemoryRuns);
    const double floorShort = PeakOfLoad(shortLines, settings.MemoryRuns, PeakOfFloorFlag);
    const double loadedLongLine = PeakOfLoad(longLine, settings.MemoryRuns);

    const std::string program = QUIBRELL_PROGRAM;
    const std::string minimal = MINIMAL_WINDOW;
    std::optional<double> startUp, minimalStartUp, idlePeak, minimalIdlePeak;
    if (program.empty()) {
        Say("No window program was built: start-up not measured");
    } else {
        Say("Timing start-up under Xvfb");
        auto startUps = MeasureStartUps({program, minimal}, settings);
        // Median needs a counted run for each program, which StartUpRuns of at least 1 provides.
        // The map is indexed with the same strings that were passed in.
        startUp = Median(startUps[program].Seconds);
        minimalStartUp = Median(startUps[minimal].Seconds);
        idlePeak = Median(startUps[program].PeakBytes);
        minimalIdlePeak = Median(startUps[minimal].PeakBytes);
    }

    const std::string answerMemory = ANSWER_MEMORY;
    std::optional<double> answeredPeak, warmPeak;
    if (answerMemory.empty()) {
        Say("No window program was built: memory over answers not measured");
    } else {
        Say("Typing answers into the window");
        // The arguments are the file, the answers typed before the first reading, the answers for
        // the second and the reading time in whole milliseconds, so 2 s is passed as 2000.
        std::istringstream peaks(Capture({answerMemory, large.string(), std::to_string(settings.AnswersBeforeMemory),
                                          std::to_string(settings.AnswersForMemory),
                                          std::to_string(std::lround(settings.ReadingSeconds * 1000))}));
        double before = 0, after = 0;
        // Expects two numbers in KiB. If either is missing, both optionals stay empty and the
        // figure reads "not measured" instead of showing a growth from zero.
        if (peaks >> before >> after) {
            warmPeak = 1024 * before;
            answeredPeak = 1024 * after;
        }
    }

    std::vector<TFigure> figures;
    for (const TLoadSize& size : loadSizes) {
        const std::string bytes = Bytes(static_cast<double>(std::filesystem::file_size(size.File)));
        // Compares addresses, so the loop variable has to be a reference; a copy would never be
        // the first element, and no load size would get its target.
        const bool judged = &size == &loadSizes.front();
        figures.push_back(Ratio((judged ? "Load " : "the same, ") + size.Label + " (" + bytes + ")" +
                                    (judged ? ", page cache warm" : ""),
                                times.MedianOf("Load/" + size.Label), times.MedianOf("Floor/" + size.Label),
                                judged ? std::optional(1.5) : std::nullopt, Duration, "floor"));
    }
    // The floor finds lines by their CRs, so it is measured on the same lines with CR LF ends.
    const std::string lfBytes = Bytes(static_cast<double>(std::filesystem::file_size(largeLf)));
    figures.push_back(Ratio("Load the same lines with LF ends (" + lfBytes + ")", times.MedianOf("Load/" + lfLabel),
                            times.MedianOf("Floor/" + loadSizes.front().Label), 2.0, Duration, "CR LF floor"));
    const auto largeBytes = static_cast<double>(std::filesystem::file_size(large));
    const auto hugeBytes = static_cast<double>(std::filesystem::file_size(huge));
    figures.push_back(Ratio("Load " + hugeSize.Label + " (" + Bytes(hugeBytes) + ")",
                            times.MedianOf("Load/" + hugeSize.Label), times.MedianOf("Floor/" + hugeSize.Label), 1.3,
                            Duration, "floor"));
    figures.push_back(
        CostPerLineFigure(times, hugeSize.Label, settings.HugeLines, loadSizes.front().Label, settings.LargeLines));
    figures.push_back(Ratio("Peak RSS growth loading " + loadSizes.front().Label + ", vs file size", loadedLarge - idle,
                            largeBytes, 2.0, Bytes, "file"));
    figures.push_back(Ratio("Peak RSS growth loading " + hugeSize.Label + ", vs file size", loadedHuge - idle,
                            hugeBytes, 1.15, Bytes, "file"));
    figures.push_back(Ratio("Peak RSS growth loading " + Grouped(settings.ShortLines) + " lines \"a<TAB>b\" (" +
                                Bytes(static_cast<double>(std::filesystem::file_size(shortLines))) +
                                "), vs the floor's",
                            loadedShort - idle, floorShort - idle, 1.1, Bytes, "floor"));
    // The file is 200 MiB in a full run and the growth may be 16 MiB at most, so a load that keeps
    // the whole line in memory fails this target.
    figures.push_back({"Peak RSS growth loading one " + Bytes(static_cast<double>(settings.LongLineBytes)) +
                           " line without a line end",
                       Bytes(loadedLongLine) + " vs " + Bytes(idle) + " loading nothing",
                       (loadedLongLine - idle) / (1 << 20), " MiB", 16});
    figures.push_back(AnswerFigure(times, settings));
    figures.push_back(Ratio("Start-up to the first frame, vs a minimal Qt Widgets program", startUp, minimalStartUp,
                            1.05, Duration, "minimal"));
    figures.push_back(
        Ratio("Peak RSS once idle, vs the minimal program", idlePeak, minimalIdlePeak, 1.05, Bytes, "minimal"));
    TFigure answering{"Peak RSS growth over " + Grouped(settings.AnswersForMemory) +
                          " right answers typed into the window",
                      "not measured", std::nullopt, " MiB", 1};
    if (answeredPeak && warmPeak) {
        // The growth between two peaks, so memory taken up to the first reading is left out. Peaks
        // of 101 MiB and 100.5 MiB give 0.5 against a target of 1.
        answering.Value = (*answeredPeak - *warmPeak) / (1 << 20);
        answering.Measured = Bytes(*answeredPeak) + " vs " + Bytes(*warmPeak) + " after the first " +
                             Grouped(settings.AnswersBeforeMemory);
    }
    figures.push_back(answering);
    figures.push_back(LettersFigure(times, loadSizes.front().Label));
    for (TFigure& figure : WrongAnswerFigures(times, settings))
        figures.push_back(std::move(figure));
    PrintTable(figures, !settings.Smoke);
    // Missed targets do not change the exit code; only benchmark errors do. A caller that needs
    // the verdict has to read the table.
    return times.Errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Checked before the benchmark library is set up, so a child does nothing but its load and its
    // one line of output. Without a second argument the path is null and the child measures itself
    // idle.
    for (const char* flag : {PeakOfLoadFlag, PeakOfFloorFlag})
        if (argc >= 2 && std::strcmp(argv[1], flag) == 0)
            return PrintPeakOfLoad(argc >= 3 ? argv[2] : nullptr, flag == PeakOfFloorFlag);
    const bool smoke = argc >= 2 && std::strcmp(argv[1], "--smoke") == 0;
    // Repetitions of different benchmarks take turns, so a burst of load on the machine spreads over all.
    std::vector<char*> args = {argv[0], const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    int count = static_cast<int>(args.size());
    // The library gets this made-up argument list, not the user's, so its own command-line options
    // have no effect here.
    benchmark::Initialize(&count, args.data());
    // Catching here makes sure the stack unwinds and the work folder is removed; for an uncaught
    // exception the language leaves that open.
    try {
        return Run(smoke ? TSettings::ForSmoke() : TSettings());
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << '\n';
        return 1;
    }
}
