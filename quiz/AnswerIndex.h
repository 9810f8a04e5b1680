// What a wrong answer looks up in the running quiz's table: the lines that ask the question on show, whose answers
// count too, and the line whose answer was typed. Built on a thread of its own while the first question is read, so
// that no answer waits for it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vocab/TxtTable.h"

namespace quiz {

// Whether a quiz asks the solution side of the line: a reversed one does, but an invalid line's placeholder is asked as
// it is, since its other side is empty and could not be typed.
bool AsksSolutionSide(std::string_view question, std::string_view solution, bool reversed);

// The datasets of a table by a hash of one of their texts, found in time that does not grow with the table.
class TTextIndex {
public:
    struct TEntry {
        std::uint32_t Hash;
        // The hash of the dataset's other text, its answer in an index of questions: most lines are told apart by it
        // without reading their text.
        std::uint32_t Other;
        std::uint32_t Dataset;
    };
    static std::uint32_t HashOf(std::string_view text);

    TTextIndex() = default;
    // Takes the entries of datasets 0, 1, 2, ... in that order; scratch is room for the sort, as large.
    TTextIndex(std::vector<TEntry> entries, std::vector<TEntry>& scratch);
    // The first dataset in file order whose text has the hash and whose entry is wanted. In the header, so that
    // the test of a long run of entries is inlined.
    template <class TWanted>
    std::optional<std::int64_t> FindIf(std::uint32_t hash, const TWanted& wanted) const
    {
        if (Starts.empty())
            return std::nullopt;
        const std::uint32_t start = hash >> (32 - StartBits);
        for (std::uint32_t k = Starts[start]; k < Starts[start + 1]; ++k)
            if (Entries[k].Hash == hash && wanted(Entries[k]))
                return Entries[k].Dataset;
        return std::nullopt;
    }

private:
    // As many as the entries need, 16 at most: a list of a few lines has few buckets to clear.
    int StartBits = 0;

    // Every dataset by the first StartBits bits of its hash, in file order within them: sorted in a few sequential
    // passes, where a hash table's scattered writes made the first wrong answer on a long list slow.
    std::vector<TEntry> Entries;
    // Where the entries whose hash begins with each StartBits bits start, and one past the last.
    std::vector<std::uint32_t> Starts;
};

// Questions and answers are the same when they are the same text once composed, as SameAnswer judges them.
class TAnswerSearch {
public:
    // The search over a copy of the table that shares its bytes, in the quiz's direction; nothing when stop is set
    // meanwhile. Throws std::bad_alloc when memory runs short.
    static std::unique_ptr<TAnswerSearch> Build(vocab::TTxtTable table, bool reversed, const std::atomic<bool>& stop);

    // Whether typed is the answer of a line that asks what dataset asked asks.
    bool AnswersSameQuestion(std::int64_t asked, std::string_view typed) const;
    // The first line whose answer typed is and that asks something else than dataset asked.
    std::optional<std::int64_t> LineAnswered(std::int64_t asked, std::string_view typed) const;

    // The answers of the other lines that ask what dataset asked asks, each once and none that is its own: the
    // first few as the file has them, and how many more.
    struct TOtherAnswers {
        std::vector<std::string_view> Named;
        std::int64_t More = 0;
        bool AtLeast = false;  // so many lines ask it that the rest were not counted
    };
    TOtherAnswers OtherAnswers(std::int64_t asked, std::size_t named) const;

    // The side of dataset i the quiz shows, and the side it expects.
    std::string_view Shown(std::int64_t i) const;
    std::string_view Expected(std::int64_t i) const;

private:
    TAnswerSearch(vocab::TTxtTable table, bool reversed) : Table(std::move(table)), Reversed(reversed) {}

    vocab::TTxtTable Table;
    bool Reversed;
    TTextIndex Questions;
    TTextIndex Answers;
};

// The search of the running quiz, built on a thread of its own from the quiz's start; an answer that needs it sooner
// waits for it. The thread reads only its own copy of the table and tells the view nothing.
class TAnswerSearchBuild {
public:
    TAnswerSearchBuild() = default;
    TAnswerSearchBuild(const TAnswerSearchBuild&) = delete;
    TAnswerSearchBuild& operator=(const TAnswerSearchBuild&) = delete;
    ~TAnswerSearchBuild() { Stop(); }

    // Drops the search before and starts building the one of this table.
    void Start(const vocab::TTxtTable& table, bool reversed);
    // Drops the search, ending its build early.
    void Stop();
    // The search once built; nothing when there was no memory for it.
    const TAnswerSearch* Search();

private:
    std::atomic<bool> Stopping = false;
    std::future<std::unique_ptr<TAnswerSearch>> Building;
    // When no thread could start, the table to build from when the search is first needed.
    std::optional<vocab::TTxtTable> Unbuilt;
    bool UnbuiltReversed = false;
    std::unique_ptr<TAnswerSearch> Built;
};

}  // namespace quiz
