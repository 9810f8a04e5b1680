#include "AnswerIndex.h"

#include <array>
#include <numeric>
#include <string>
#include <system_error>
#include <unordered_set>

#include "quiz/Canonical.h"

namespace quiz {

namespace {

// Few enough buckets a pass that its writes stay in the cache.
constexpr int DigitBits = 8;
constexpr std::uint32_t DigitValues = std::uint32_t{1} << DigitBits;
constexpr int StartBits = 16;

// A question that thousands of lines ask is a broken list; the line of other answers counts no further.
constexpr std::int64_t MaxOtherLinesLookedAt = 1000;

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

TTextIndex::TTextIndex(std::vector<TEntry> entries, std::vector<TEntry>& scratch) : Entries(std::move(entries))
{
    // A radix sort by the hash's first 16 bits, 8 bits a pass; being stable, it keeps equal hashes in file order.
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

std::size_t TTextIndex::Count(std::uint32_t hash) const
{
    if (Starts.empty())
        return 0;
    const std::uint32_t start = hash >> (32 - StartBits);
    std::size_t count = 0;
    for (std::uint32_t k = Starts[start]; k < Starts[start + 1]; ++k)
        count += Entries[k].Hash == hash;
    return count;
}

std::optional<std::int64_t> TTextIndex::FindIf(std::uint32_t hash,
                                                const std::function<bool(std::int64_t)>& wanted) const
{
    if (Starts.empty())
        return std::nullopt;
    const std::uint32_t start = hash >> (32 - StartBits);
    for (std::uint32_t k = Starts[start]; k < Starts[start + 1]; ++k)
        if (Entries[k].Hash == hash && wanted(Entries[k].Dataset))
            return Entries[k].Dataset;
    return std::nullopt;
}

std::unique_ptr<TAnswerSearch> TAnswerSearch::Build(vocab::TTxtTable table, bool reversed,
                                                    const std::atomic<bool>& stop)
{
    const auto count = static_cast<std::size_t>(table.TableLoaded() ? table.Count : 0);
    // All the room at once, so that a table too large for it costs no work before the failure.
    std::vector<TTextIndex::TEntry> questions(count);
    std::vector<TTextIndex::TEntry> answers(count);
    std::vector<TTextIndex::TEntry> scratch(count);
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
            questions[i] = {TCompared(other ? dataset.Solution : dataset.Question, table.Encoding).Hash(), i};
            answers[i] = {TCompared(other ? dataset.Question : dataset.Solution, table.Encoding).Hash(), i};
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
    const auto both = [&](std::int64_t i) {
        return TCompared(Expected(i), Table.Encoding) == answer.Text &&
               TCompared(Shown(i), Table.Encoding) == question.Text;
    };
    // The lines that could make it right are those with the answer and those with the question: the fewer are read.
    const std::uint32_t questionHash = question.Hash();
    const std::uint32_t answerHash = answer.Hash();
    if (Questions.Count(questionHash) <= Answers.Count(answerHash))
        return Questions.FindIf(questionHash, both).has_value();
    return Answers.FindIf(answerHash, both).has_value();
}

std::optional<std::int64_t> TAnswerSearch::LineAnswered(std::int64_t asked, std::string_view typed) const
{
    const TCompared question(Shown(asked), Table.Encoding);
    const TCompared answer(typed, Table.Encoding);
    return Answers.FindIf(answer.Hash(), [&](std::int64_t i) {
        return TCompared(Expected(i), Table.Encoding) == answer.Text &&
               !(TCompared(Shown(i), Table.Encoding) == question.Text);
    });
}

TAnswerSearch::TOtherAnswers TAnswerSearch::OtherAnswers(std::int64_t asked, std::size_t named) const
{
    const TCompared question(Shown(asked), Table.Encoding);
    std::unordered_set<std::string> seen{std::string(TCompared(Expected(asked), Table.Encoding).Text)};
    TOtherAnswers others;
    std::int64_t looked = 0;
    Questions.FindIf(question.Hash(), [&](std::int64_t i) {
        if (i == asked || !(TCompared(Shown(i), Table.Encoding) == question.Text))
            return false;
        if (++looked > MaxOtherLinesLookedAt) {
            others.AtLeast = true;
            return true;
        }
        const std::string_view answer = Expected(i);
        if (!seen.insert(std::string(TCompared(answer, Table.Encoding).Text)).second)
            return false;
        if (others.Named.size() < named)
            others.Named.push_back(answer);
        else
            ++others.More;
        return false;
    });
    return others;
}

void TAnswerSearchBuild::Start(const vocab::TTxtTable& table, bool reversed)
{
    Stop();
    try {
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
