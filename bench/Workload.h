// The input files of the benchmarks, made on the spot: vocabulary lists of word pairs.
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

// Lines of English-looking questions and German-looking answers (some with umlauts, so the text
// is UTF-8), ending in CR LF; the same count always gives the same bytes.
void WriteWordPairs(const std::filesystem::path& file, std::int64_t lines);

// The same pairs joined by LF alone: the whole file is one line, however large.
void WriteOneLongLine(const std::filesystem::path& file, std::uint64_t bytes);

}  // namespace bench
