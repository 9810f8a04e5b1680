// The letters a list's own answers need beyond ASCII, for the bar under the answer box: a learner whose keyboard
// lacks them types them from there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vocab/TxtTable.h"

namespace quiz {

using vocab::TEncoding;

// More would make the bar the whole alphabet of a script, which its own keyboard layout types better.
inline constexpr std::size_t MaxLetters = 24;

// A table with more text than this has its letters counted on two threads, half of it each; a smaller one is
// counted sooner than a thread starts.
inline constexpr std::uint64_t TwoThreadText = std::uint64_t{8} << 20;

// A character the answers use, or an emoji with its variation selector, and how often they use it.
using TLetterUses = std::vector<std::pair<std::u32string, std::uint64_t>>;

// Counts the characters on one side of datasets, each one beyond ASCII on its own, composed (NFC); an emoji with the
// variation selector after it counts as one.
class TLetterCount {
public:
    explicit TLetterCount(TEncoding encoding, std::uint64_t twoThreadText = TwoThreadText)
        : Encoding(encoding), TwoThreadsAbove(twoThreadText)
    {
    }

    // Every dataset's question side, or else its solution side: one pass over the table's memory, and a second one
    // when the sides hold letters of scripts other than Latin, to weigh them against all characters.
    void AddTable(const vocab::TTxtTable& table, bool questions);

    // The characters beyond ASCII that can be seen, most frequent first and the lower code first among equals, at
    // most MaxLetters, each as bytes in the encoding. Where the answers use more than that, in UTF-8, what types all
    // of them with an ASCII keyboard instead, the fewest characters that do: the combining marks the letters share
    // and the letters no mark makes, most used first. None when letters of scripts other than Latin make up more
    // than half of all the characters counted: such a list is typed with a keyboard layout of its own.
    std::vector<std::string> Letters() const;

private:
    void AddChunk(const char* chunkText, std::size_t chunkOffset, std::uint64_t textBytes, bool questions,
                  std::uint64_t& inQuestion);
    void AddLetters(std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends, bool questions);
    void CountAllCharacters(std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends,
                            bool questions);
    void Add(const TLetterCount& other);
    void Recount(std::string_view side);
    void CountLetters(std::string_view side);
    void Count(char32_t character);
    // The characters beyond ASCII counted, with their counts.
    TLetterUses Found() const;
    std::uint64_t OtherScriptLetters() const;

    TEncoding Encoding;
    std::uint64_t TwoThreadsAbove;  // bytes of text
    // By code point, or by byte in Windows-1252; the codes below U+0800 are most of what a Latin list holds.
    std::array<std::uint64_t, 0x800> LowCodeCounts{};
    std::unordered_map<char32_t, std::uint64_t> HighCodeCounts;
    std::map<std::pair<char32_t, char32_t>, std::uint64_t> EmojiWithSelectorCounts;
    std::uint64_t AllCharacters = 0;  // counted only where there are letters of other scripts
    // Kept between runs so that a run costs no allocation: where the run's datasets start, a bit a byte, and the
    // offsets in the run of the leads of characters that composition may change.
    std::vector<std::uint64_t> DatasetStarts;
    std::vector<std::size_t> ComposingOffsets;
};

// The bar's letters for a quiz that expects the question side, or else the solution side, of the table.
std::vector<std::string> FindLetters(const vocab::TTxtTable& table, bool questions);

}  // namespace quiz
