#include "AnswerIndex.h"

#include <array>
#include <numeric>

namespace quiz {

namespace {

// Few enough buckets a pass that its writes stay in the cache.
constexpr int DigitBits = 8;
constexpr std::uint32_t DigitValues = std::uint32_t{1} << DigitBits;
constexpr int StartBits = 16;

std::uint32_t HashOf(std::string_view text)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text) >> 32);
}

}  // namespace

void TAnswerIndex::Clear()
{
    Entries = {};
    Starts = {};
    Built = false;
}

void TAnswerIndex::Build(std::int64_t count, const TAnswerOf& answerOf)
{
    Entries.resize(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        Entries[static_cast<std::size_t>(i)] = {HashOf(answerOf(i)), static_cast<std::uint32_t>(i)};
    // A radix sort by the hash's first 16 bits, 8 bits a pass; being stable, it keeps equal hashes in file order.
    std::vector<TEntry> sorted(Entries.size());
    for (int shift = 32 - StartBits; shift < 32; shift += DigitBits) {
        std::array<std::uint32_t, DigitValues + 1> starts{};
        for (const TEntry& entry : Entries)
            ++starts[((entry.Hash >> shift) & (DigitValues - 1)) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const TEntry& entry : Entries)
            sorted[starts[(entry.Hash >> shift) & (DigitValues - 1)]++] = entry;
        std::swap(Entries, sorted);
    }
    Starts.assign((std::size_t{1} << StartBits) + 1, 0);
    for (const TEntry& entry : Entries)
        ++Starts[(entry.Hash >> (32 - StartBits)) + 1];
    std::partial_sum(Starts.begin(), Starts.end(), Starts.begin());
    Built = true;
}

std::optional<std::int64_t> TAnswerIndex::Find(std::int64_t count, const TAnswerOf& answerOf, std::string_view text)
{
    if (!Built)
        Build(count, answerOf);
    const std::uint32_t hash = HashOf(text);
    const std::uint32_t start = hash >> (32 - StartBits);
    for (std::uint32_t k = Starts[start]; k < Starts[start + 1]; ++k)
        if (Entries[k].Hash == hash && answerOf(Entries[k].Dataset) == text)
            return Entries[k].Dataset;
    return std::nullopt;
}

}  // namespace quiz
