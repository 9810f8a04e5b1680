/*
 * Writes input files for the benchmarks: tab-separated word pairs, minimal lines, or one long line
 * of an exact size. The pairs come from a generator made anew with the same seed for each file, so
 * a shorter list is the beginning of a longer one with the same line end. Each writer opens, fills
 * and then checks its file, and throws if that fails.
 */
#include "Workload.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

namespace {

class TWordPairs {
public:
    // One pair without its line end, about 30 bytes long.
    const std::string& Next()
    {
        // The caller gets a reference to this one buffer, so the next call overwrites the pair.
        // The order of the picks below shapes the text too: adding or moving one changes the pairs
        // that follow.
        Line.clear();
        if (Pick(4) == 0)
            Line += "to ";
        AddWord(Line, English, 2 + Pick(3));
        if (Pick(2) == 0) {
            Line += ' ';
            AddWord(Line, English, 1 + Pick(3));
        }
        Line += '\t';
        static constexpr std::array<std::string_view, 3> Articles = {"der ", "die ", "das "};
        Line += Articles[Pick(Articles.size())];
        const std::size_t start = Line.size();
        AddWord(Line, German, 2 + Pick(4));
        // A noun begins with a capital: ASCII, or the second byte of a UTF-8 umlaut.
        const std::size_t letter = Line[start] & 0x80 ? start + 1 : start;
        // "ha" gives "Ha" (0x68 to 0x48), and "\xC3\xA4n" gives "\xC3\x84n". This holds only while
        // German syllables begin with a lower-case ASCII letter or an umlaut; a leading \xC3\x9F
        // would break it.
        Line[letter] = static_cast<char>(Line[letter] - 0x20);
        return Line;
    }

private:
    static constexpr std::array<std::string_view, 24> English = {
        "ba",  "ter", "in", "ro",  "sta", "ble",  "ing", "ca",   "mo", "lu", "pre",  "ver",
        "son", "di",  "ly", "ent", "wa",  "ness", "ri",  "tion", "ha", "co", "ment", "ple"};
    static constexpr std::array<std::string_view, 24> German = {
        "ha", "ber",  "ge", "sch\xC3\xB6", "lung",        "ke",  "br\xC3\xBC", "ten",  "ma", "stra", "\xC3\xA4n", "ner",
        "wa", "keit", "fa", "he",          "gro\xC3\x9F", "rei", "tu",         "ster", "mi", "ne",   "sel",       "do"};

    // Plain modulo repeats the same picks with any standard library, which
    // std::uniform_int_distribution does not promise.
    std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(Random() % n); }

    template <std::size_t N>
    void AddWord(std::string& out, const std::array<std::string_view, N>& syllables, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            out += syllables[Pick(N)];
    }

    std::mt19937_64 Random{20240501};
    std::string Line;
};

std::ofstream OpenForWriting(const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return out;
}

void CheckWritten(std::ofstream& out, const std::filesystem::path& file)
{
    // Closing flushes what is still buffered, so a full disk may show only now.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

TWorkFolder::TWorkFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quibrell-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder from " + pattern);
    Path = pattern;
}

TWorkFolder::~TWorkFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(Path, ignored);
}

void WriteWordPairs(const std::filesystem::path& file, std::int64_t lines, std::string_view lineEnd)
{
    std::ofstream out = OpenForWriting(file);
    TWordPairs pairs;
    for (std::int64_t i = 0; i < lines; ++i)
        out << pairs.Next() << lineEnd;
    CheckWritten(out, file);
}

void WriteShortLines(const std::filesystem::path& file, std::int64_t lines, std::string_view lineEnd)
{
    std::ofstream out = OpenForWriting(file);
    const std::string line = "a\tb" + std::string(lineEnd);
    for (std::int64_t i = 0; i < lines; ++i)
        out << line;
    CheckWritten(out, file);
}

void WriteOneLongLine(const std::filesystem::path& file, std::uint64_t bytes)
{
    std::ofstream out = OpenForWriting(file);
    TWordPairs pairs;
    for (std::uint64_t written = 0; written < bytes;) {
        std::string line = pairs.Next() + ' ';
        // Cuts the last piece to fit: with 100 bytes wanted and 90 written, a 31-byte piece
        // shrinks to 10. The minimum also keeps resize from padding with zero bytes.
        line.resize(std::min<std::uint64_t>(line.size(), bytes - written));
        out << line;
        written += line.size();
    }
    CheckWritten(out, file);
}

}  // namespace bench
