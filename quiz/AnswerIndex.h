// The line an answer belongs to, for a wrong answer that is another line's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace quiz {

// Finds the dataset whose expected answer a text is, in time that does not grow with the table. The index
// is built at the first search, so a quiz without mistakes never pays for it.
class TAnswerIndex {
public:
    // The expected answer of dataset i.
    using TAnswerOf = std::function<std::string_view(std::int64_t i)>;

    // Forgets the index, for a new table or direction.
    void Clear();
    // The first of the count datasets whose answer is text.
    std::optional<std::int64_t> Find(std::int64_t count, const TAnswerOf& answerOf, std::string_view text);

private:
    void Build(std::int64_t count, const TAnswerOf& answerOf);

    struct TEntry {
        std::uint32_t Hash;
        std::uint32_t Dataset;
    };
    // Every dataset's answer by the first 16 bits of its hash, in file order within them: built in a few
    // sequential passes, where a hash table's scattered writes made the first wrong answer on a long list slow.
    std::vector<TEntry> Entries;
    // Where the entries whose hash begins with each 16 bits start, and one past the last.
    std::vector<std::uint32_t> Starts;
    bool Built = false;
};

}  // namespace quiz
