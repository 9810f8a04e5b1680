// The input files of the benchmarks, made on the spot: vocabulary lists of word pairs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace bench {

// A new folder below the system's temporary one for the input files; it goes, with all it holds,
// when the object does. Throws when it cannot be made.
class TWorkFolder {
public:
    TWorkFolder();
    ~TWorkFolder();
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;

    std::filesystem::path Path;
};

// Lines of English-looking questions and German-looking answers (some with umlauts, so the text
// is UTF-8), each ending in lineEnd; the same count always gives the same pairs.
void WriteWordPairs(const std::filesystem::path& file, std::int64_t lines, std::string_view lineEnd);

// Lines of "a", TAB, "b", each ending in lineEnd: a table with the most lines for its size.
void WriteShortLines(const std::filesystem::path& file, std::int64_t lines, std::string_view lineEnd);

// The same pairs joined by spaces: the whole file is one line, however large.
void WriteOneLongLine(const std::filesystem::path& file, std::uint64_t bytes);

}  // namespace bench
