// Fuzz target for the file reader: any bytes become a file that LoadTable reads, and the table must
// match a plain model of the file rules written apart from the reader. Built for libFuzzer, and into
// a replay program that runs the kept inputs as an ordinary test.
//
// Two kinds of input say a little more than their bytes, so that short inputs reach far paths:
// - first byte 3 mod 4: the table's KeepLimit is 16 times that byte, small enough to be exceeded;
// - first byte 6 mod 8: the file starts with one line of a pattern of up to four bytes (the input's third
//   byte on, without CR and Ctrl-Z), repeated so that the input's byte at the index given by its second
//   byte is the first byte of the reader's second 64 KiB block.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "vocab/TxtTable.h"

namespace {

constexpr std::size_t SideLimit = vocab::MaxSideLength;

void Require(bool ok, const char* what, std::int64_t dataset = -1)
{
    if (ok)
        return;
    if (dataset >= 0)
        std::fprintf(stderr, "fuzz check failed: %s (dataset %lld)\n", what, static_cast<long long>(dataset));
    else
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Decodes code point by code point; rejects overlong forms, surrogates and anything past U+10FFFF.
bool DecodesAsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        std::uint32_t point;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A side longer than the limit keeps its first bytes; in UTF-8 the cut moves back to where a character starts.
std::string_view CutSide(std::string_view side, bool utf8)
{
    if (side.size() <= SideLimit)
        return side;
    std::size_t cut = SideLimit;
    while (utf8 && cut > 0 && (static_cast<unsigned char>(side[cut]) & 0xC0) == 0x80)
        --cut;
    return side.substr(0, cut);
}

struct TModelDataset {
    std::string_view Question;
    std::string_view Solution;
};

struct TModel {
    std::vector<TModelDataset> Datasets;
    bool Utf8 = true;
    bool HasInvalid = false;
    std::uint64_t KeptBytes = 0;  // both sides of each valid line cut by bytes, and its TAB
};

// The datasets are views into file.
TModel ReadByTheRules(std::string_view file)
{
    const std::string_view text = file.substr(0, file.find('\x1a'));
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));

    TModel model;
    model.Utf8 = DecodesAsUtf8(text);
    for (const std::string_view line : lines) {
        if (line.empty())
            continue;
        if (std::count(line.begin(), line.end(), '\t') != 1) {
            model.Datasets.push_back({vocab::InvalidQuestion, ""});
            model.HasInvalid = true;
            continue;
        }
        const std::size_t tab = line.find('\t');
        const std::string_view question = line.substr(0, tab);
        const std::string_view solution = line.substr(tab + 1);
        model.KeptBytes += std::min(question.size(), SideLimit) + 1 + std::min(solution.size(), SideLimit);
        model.Datasets.push_back({CutSide(question, model.Utf8), CutSide(solution, model.Utf8)});
    }
    return model;
}

// The limit is checked as each line ends, against the texts and index kept so far plus room for
// one more line of two full sides and two TABs; the kept amount only grows, so the last line decides.
bool ExceedsKeepLimit(const TModel& model, std::uint64_t keepLimit)
{
    if (model.Datasets.empty())
        return false;
    const std::uint64_t index = (model.Datasets.size() + 1) * sizeof(std::uint32_t);
    return model.KeptBytes + index + 2 * SideLimit + 2 + sizeof(std::uint32_t) > keepLimit;
}

void CheckLoad(vocab::TTxtTable& table, const std::string& path, const TModel& model)
{
    const vocab::TLoadResult result = table.LoadTable(path);
    if (ExceedsKeepLimit(model, table.KeepLimit)) {
        Require(result.Status == vocab::TLoadStatus::TooLarge, "a table past KeepLimit is refused");
        Require(!table.TableLoaded() && !table.GotoDataset(0), "a refused table is not loaded");
        return;
    }
    Require(result.Status == vocab::TLoadStatus::Loaded, "the file loads");
    Require(table.TableLoaded(), "the table is loaded");
    Require(table.Count == static_cast<std::int64_t>(model.Datasets.size()), "Count is the number of non-empty lines");
    Require(table.Encoding == (model.Utf8 ? vocab::TEncoding::Utf8 : vocab::TEncoding::Windows1252),
            "the encoding agrees with the UTF-8 decoder");
    Require(result.HasInvalid == model.HasInvalid, "HasInvalid says whether a line lacked a single TAB");
    for (std::int64_t i = 0; i < table.Count; ++i) {
        const TModelDataset& expected = model.Datasets[static_cast<std::size_t>(i)];
        Require(table.GotoDataset(i), "every dataset can be reached", i);
        const std::string_view question = table.GetQuestion();
        const std::string_view solution = table.GetSolution();
        Require(question.size() <= SideLimit, "the question fits", i);
        Require(solution.size() <= SideLimit, "the solution fits", i);
        Require(question == expected.Question, "the question is the line's text before its TAB", i);
        Require(solution == expected.Solution, "the solution is the line's text after its TAB", i);
    }
    Require(!table.GotoDataset(table.Count), "there is no dataset past Count");
}

// The input as the file to read; see the top of this file.
std::string FileBytes(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (size < 3 || data[0] % 8 != 6)
        return input;
    std::string pattern = input.substr(2, 1 + (data[0] >> 3) % 4);
    // One long line: thousands of short ones would only slow each run, and a Ctrl-Z would end the
    // text before the boundary.
    std::erase_if(pattern, [](char c) { return c == '\r' || c == '\x1a'; });
    if (pattern.empty())
        pattern = "x";
    std::string file;
    const std::size_t padding = vocab::ReadBlockSize - data[1];
    file.reserve(padding + size);
    while (file.size() < padding)
        file += pattern;
    file.resize(padding);
    return file + input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int memoryFile = ::memfd_create("quibrell-fuzz", MFD_CLOEXEC);
    Require(memoryFile >= 0, "memfd_create");
    const std::string file = FileBytes(data, size);
    Require(::ftruncate(memoryFile, 0) == 0 && ::pwrite(memoryFile, file.data(), file.size(), 0) ==
                                                   static_cast<ssize_t>(file.size()),
            "writing the file");
    const std::string path = "/proc/self/fd/" + std::to_string(memoryFile);
    const TModel model = ReadByTheRules(file);

    // The lowest free descriptor, to see that loading closes what it opens.
    const int freeDescriptor = ::dup(memoryFile);
    ::close(freeDescriptor);

    vocab::TTxtTable table;
    CheckLoad(table, path, model);
    if (size > 0 && data[0] % 4 == 3) {
        // Again over the loaded table, now with a small limit.
        table.KeepLimit = 16u * data[0];
        CheckLoad(table, path, model);
    }
    table.FreeTable();
    Require(!table.TableLoaded() && !table.GotoDataset(0), "a freed table is empty");

    const int nextDescriptor = ::dup(memoryFile);
    ::close(nextDescriptor);
    Require(nextDescriptor == freeDescriptor, "loading leaves no descriptor open");
    return 0;
}
