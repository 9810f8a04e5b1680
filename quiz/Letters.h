// The letters a list's own answers need beyond ASCII, for the bar under the answer box: a learner whose keyboard
// lacks them types them from there.
#pragma once

#include <array>
#include <cstdint>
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

// Counts the characters on one side of datasets, each one beyond ASCII on its own, composed (NFC).
class TLetterCount {
public:
    // What a dataset of at most 64 bytes holds where, a bit a byte.
    struct TMasks {
        std::uint64_t Tabs = 0;
        std::uint64_t High = 0;       // beyond ASCII
        std::uint64_t Composing = 0;  // the bytes that begin a character composition may change
    };

    explicit TLetterCount(TEncoding encoding) : Encoding(encoding) {}

    // Every dataset's question side, or else its solution side, in one pass over the table's memory.
    void AddTable(const vocab::TTxtTable& table, bool questions);
    void AddSide(std::string_view side);

    // The characters beyond ASCII that can be seen, most frequent first and the lower code first among equals, at
    // most MaxLetters, each as bytes in the encoding. None when letters of scripts other than Latin make up more
    // than half of all the characters counted: such a list is typed with a keyboard layout of its own.
    std::vector<std::string> Letters() const;

private:
    void AddRun(std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends, bool questions);
    void AddMasked(const char* p, std::size_t n, const TMasks& masks, bool questions);
    void AddDataset(std::string_view dataset, bool questions);
    void Count(char32_t character);

    TEncoding Encoding;
    std::uint64_t Characters = 0;
    // By code point, or by byte in Windows-1252; the codes below U+0800 are most of what a Latin list holds.
    std::array<std::uint64_t, 0x800> Low{};
    std::unordered_map<char32_t, std::uint64_t> High;
};

// The bar's letters for a quiz that expects the question side, or else the solution side, of the table.
std::vector<std::string> FindLetters(const vocab::TTxtTable& table, bool questions);

}  // namespace quiz
