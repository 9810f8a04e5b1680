#include "AnswerIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <numeric>
#include <string>
#include <system_error>

#include "quiz/Canonical.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quiz {

namespace {

// Few enough buckets a pass that its writes stay in the cache.
constexpr int DigitBits = 8;
constexpr std::uint32_t DigitValues = std::uint32_t{1} << DigitBits;

// A shorter table is searched within milliseconds of its first wrong answer, without a thread of its own.
constexpr std::int64_t ThreadFrom = 65'536;

// More answers than a word has meanings: the line of other answers counts no further, so that a list that asks one
// question on thousands of lines costs no more than any other.
constexpr std::int64_t MaxOtherAnswersCounted = 32;

// A text in the form the comparisons see it, and the room that form may need.
class TCompared {
public:
    TCompared(std::string_view text, TEncoding encoding) : Text(ComparedForm(text, encoding, Room)) {}
    TCompared(const TCompared&) = delete;
    TCompared& operator=(const TCompared&) = delete;

    bool operator==(std::string_view other) const { return Text == other; }
    std::uint32_t Hash() const { return TTextIndex::HashOf(Text); }

    std::string Room;
    std::string_view Text;
};

// Asks the kernel for large pages under the room reserved: a fresh page of a few KiB costs a fault, and on a virtual
// machine the faults of a 10,000,000-line table's entries took longer than all the rest of the build.
void PreferLargePages(const std::vector<TTextIndex::TEntry>& entries)
{
#ifdef MADV_HUGEPAGE
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(entries.data());
    const std::uintptr_t end = begin + entries.capacity() * sizeof(TTextIndex::TEntry);
    const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
    if (end > first + pageSize)
        // Only advice: without it the entries lie on small pages, as before.
        ::madvise(reinterpret_cast<void*>(first), (end - first) / pageSize * pageSize, MADV_HUGEPAGE);
#else
    (void)entries;
#endif
}

std::unique_ptr<TAnswerSearch> BuildOrNothing(vocab::TTxtTable table, bool reversed, const std::atomic<bool>& stop)
{
    try {
        return TAnswerSearch::Build(std::move(table), reversed, stop);
    } catch (const std::bad_alloc&) {
        // The quiz goes on without what the search finds.
        return nullptr;
    }
}

}  // namespace

bool AsksSolutionSide(std::string_view question, std::string_view solution, bool reversed)
{
    return reversed && !(question == vocab::InvalidQuestion && solution.empty());
}

std::uint32_t TTextIndex::HashOf(std::string_view text)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text) >> 32);
}

TTextIndex::TTextIndex(std::vector<TEntry> entries, std::vector<TEntry>& scratch)
    : StartBits(std::clamp(static_cast<int>(std::bit_width(entries.size())), 1, 16)), Entries(std::move(entries))
{
    // A radix sort by the hash's first StartBits bits, 8 bits a pass; being stable, it keeps equal hashes in file
    // order.
    scratch.resize(Entries.size());
    for (int shift = 32 - StartBits; shift < 32; shift += DigitBits) {
        std::array<std::uint32_t, DigitValues + 1> starts{};
        for (const TEntry& entry : Entries)
            ++starts[((entry.Hash >> shift) & (DigitValues - 1)) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const TEntry& entry : Entries)
            scratch[starts[(entry.Hash >> shift) & (DigitValues - 1)]++] = entry;
        std::swap(Entries, scratch);
    }
    Starts.assign((std::size_t{1} << StartBits) + 1, 0);
    for (const TEntry& entry : Entries)
        ++Starts[(entry.Hash >> (32 - StartBits)) + 1];
    std::partial_sum(Starts.begin(), Starts.end(), Starts.begin());
}

std::unique_ptr<TAnswerSearch> TAnswerSearch::Build(vocab::TTxtTable table, bool reversed,
                                                    const std::atomic<bool>& stop)
{
    const auto count = static_cast<std::size_t>(table.TableLoaded() ? table.Count : 0);
    // All the room at once, so that a table too large for it costs no work before the failure.
    std::vector<TTextIndex::TEntry> questions;
    std::vector<TTextIndex::TEntry> answers;
    std::vector<TTextIndex::TEntry> scratch;
    for (std::vector<TTextIndex::TEntry>* entries : {&questions, &answers, &scratch}) {
        entries->reserve(count);
        PreferLargePages(*entries);
    }
    std::uint32_t i = 0;
    bool stopped = false;
    table.ForEachRun([&](std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends) {
        stopped = stopped || stop;
        if (stopped)
            return;
        std::uint64_t begin = start;
        for (const std::uint32_t end : ends) {
            const vocab::TTxtDataset dataset = vocab::SplitDataset(text.substr(begin - start, end - begin));
            const bool other = AsksSolutionSide(dataset.Question, dataset.Solution, reversed);
            const std::uint32_t question =
                TCompared(other ? dataset.Solution : dataset.Question, table.Encoding).Hash();
            const std::uint32_t answer = TCompared(other ? dataset.Question : dataset.Solution, table.Encoding).Hash();
            questions.push_back({question, answer, i});
            answers.push_back({answer, question, i});
            begin = end;
            ++i;
        }
    });
    if (stopped)
        return nullptr;
    std::unique_ptr<TAnswerSearch> search(new TAnswerSearch(std::move(table), reversed));
    search->Questions = TTextIndex(std::move(questions), scratch);
    if (stop)
        return nullptr;
    search->Answers = TTextIndex(std::move(answers), scratch);
    return search;
}

std::string_view TAnswerSearch::Shown(std::int64_t i) const
{
    const vocab::TTxtDataset dataset = Table.DatasetAt(i);
    return AsksSolutionSide(dataset.Question, dataset.Solution, Reversed) ? dataset.Solution : dataset.Question;
}

std::string_view TAnswerSearch::Expected(std::int64_t i) const
{
    const vocab::TTxtDataset dataset = Table.DatasetAt(i);
    return AsksSolutionSide(dataset.Question, dataset.Solution, Reversed) ? dataset.Question : dataset.Solution;
}

bool TAnswerSearch::AnswersSameQuestion(std::int64_t asked, std::string_view typed) const
{
    const TCompared question(Shown(asked), Table.Encoding);
    const TCompared answer(typed, Table.Encoding);
    const std::uint32_t answerHash = answer.Hash();
    return Questions
        .FindIf(question.Hash(),
                [&](const TTextIndex::TEntry& entry) {
                    return entry.Other == answerHash &&
                           TCompared(Expected(entry.Dataset), Table.Encoding) == answer.Text &&
                           TCompared(Shown(entry.Dataset), Table.Encoding) == question.Text;
                })
        .has_value();
}

std::optional<std::int64_t> TAnswerSearch::LineAnswered(std::int64_t asked, std::string_view typed) const
{
    const TCompared question(Shown(asked), Table.Encoding);
    const TCompared answer(typed, Table.Encoding);
    const std::uint32_t questionHash = question.Hash();
    return Answers.FindIf(answer.Hash(), [&](const TTextIndex::TEntry& entry) {
        return TCompared(Expected(entry.Dataset), Table.Encoding) == answer.Text &&
               (entry.Other != questionHash || !(TCompared(Shown(entry.Dataset), Table.Encoding) == question.Text));
    });
}

// The answers are told apart by their hashes, and only the named ones are read: two answers of one question that
// share a 32-bit hash would be counted once.
TAnswerSearch::TOtherAnswers TAnswerSearch::OtherAnswers(std::int64_t asked, std::size_t named) const
{
    const TCompared question(Shown(asked), Table.Encoding);
    std::vector<std::uint32_t> seen{TCompared(Expected(asked), Table.Encoding).Hash()};
    TOtherAnswers others;
    std::int64_t counted = 0;
    Questions.FindIf(question.Hash(), [&](const TTextIndex::TEntry& entry) {
        if (entry.Dataset == asked || std::ranges::find(seen, entry.Other) != seen.end())
            return false;
        if (others.Named.size() < named) {
            if (!(TCompared(Shown(entry.Dataset), Table.Encoding) == question.Text))
                return false;
            others.Named.push_back(Expected(entry.Dataset));
        } else if (counted == MaxOtherAnswersCounted) {
            others.AtLeast = true;
            return true;
        } else {
            ++others.More;
        }
        ++counted;
        seen.push_back(entry.Other);
        return false;
    });
    return others;
}

void TAnswerSearchBuild::Start(const vocab::TTxtTable& table, bool reversed)
{
    Stop();
    try {
        if (table.Count >= ThreadFrom)
            Building = std::async(std::launch::async, [this, copy = table.SharingCopy(), reversed]() mutable {
                return BuildOrNothing(std::move(copy), reversed, Stopping);
            });
    } catch (const std::system_error&) {
        // No thread to be had: the first answer that needs the search builds it.
    } catch (const std::bad_alloc&) {
    }
    if (Building.valid())
        return;
    try {
        Unbuilt.emplace(table.SharingCopy());
        UnbuiltReversed = reversed;
    } catch (const std::bad_alloc&) {
    }
}

void TAnswerSearchBuild::Stop()
{
    if (Building.valid()) {
        Stopping = true;
        Building.wait();
        Building = {};
        Stopping = false;
    }
    Unbuilt.reset();
    Built.reset();
}

const TAnswerSearch* TAnswerSearchBuild::Search()
{
    if (Building.valid())
        Built = Building.get();
    else if (Unbuilt) {
        vocab::TTxtTable table = std::move(*Unbuilt);
        Unbuilt.reset();
        Built = BuildOrNothing(std::move(table), UnbuiltReversed, Stopping);
    }
    return Built.get();
}

}  // namespace quiz
