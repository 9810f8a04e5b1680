// Fuzz target for the file reader: any bytes become a file that LoadTable reads, and the table must
// match a plain model of the file rules written apart from the reader. Built for libFuzzer, and into
// a replay program that runs the kept inputs as an ordinary test.
//
// Two kinds of input say a little more than their bytes, so that short inputs reach far paths. What they say is in
// the selector, the input's first byte, or its third when it begins with UTF-16's byte-order mark (FF FE or FE FF):
// - selector 3 mod 4: the table's KeepLimit is 16 times the selector, small enough to be exceeded;
// - selector 6 mod 8: a long first line puts the text after the mark (all of an input without one) so that its byte
//   at the index given by the byte after the selector is the first byte of the reader's second 64 KiB block. Without a
//   mark the line repeats a pattern of up to four bytes (the input's third byte on, without CR, LF and Ctrl-Z), after
//   one it is 'x' in the mark's byte order.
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
    bool QuestionCut = false;  // longer than the limit in the text
    bool SolutionCut = false;
};

struct TModel {
    std::vector<TModelDataset> Datasets;
    bool Utf8 = true;
    bool HasInvalid = false;
    // Both sides of each valid line cut by bytes, and its TAB; and a note of each cut side.
    std::uint64_t KeptBytes = 0;
};

bool BeginsWithUtf16Mark(std::string_view file) { return file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF"); }

std::string Utf8Of(std::uint32_t point)
{
    if (point < 0x80)
        return std::string(1, static_cast<char>(point));
    const int continuations = point < 0x800 ? 1 : point < 0x10000 ? 2 : 3;
    const std::uint32_t lead[] = {0, 0xC0, 0xE0, 0xF0};
    std::string bytes(1, static_cast<char>(lead[continuations] | point >> (6 * continuations)));
    for (int k = continuations - 1; k >= 0; --k)
        bytes += static_cast<char>(0x80 | (point >> (6 * k) & 0x3F));
    return bytes;
}

// The UTF-8 of UTF-16 bytes after the mark; an unpaired surrogate, and an odd last byte, are U+FFFD.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? a << 8 | b : b << 8 | a);
    };
    const auto isHigh = [](std::uint32_t unit) { return unit >= 0xD800 && unit < 0xDC00; };
    const auto isLow = [](std::uint32_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
    std::string text;
    std::size_t i = 0;
    for (; i + 2 <= bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (isHigh(unit) && i + 4 <= bytes.size() && isLow(unitAt(i + 2))) {
            text += Utf8Of(0x10000 + (unit - 0xD800) * 0x400 + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else {
            text += Utf8Of(isHigh(unit) || isLow(unit) ? 0xFFFD : unit);
        }
    }
    if (i < bytes.size())
        text += Utf8Of(0xFFFD);
    return text;
}

// The text the rules read: UTF-16 after a mark as UTF-8, anything else as it is but for a UTF-8 mark at its start, up
// to the first Ctrl-Z.
std::string TextOf(std::string_view file)
{
    constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
    std::string text = BeginsWithUtf16Mark(file)    ? DecodeUtf16(file.substr(2), file[0] == '\xFE')
                       : file.starts_with(utf8Mark) ? std::string(file.substr(utf8Mark.size()))
                                                    : std::string(file);
    text.resize(std::min(text.size(), text.find('\x1a')));
    return text;
}

// A text without any CR has its lines ended by LF; in any other, CR ends a line and swallows one LF right after it.
std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    const bool crEnds = text.find('\r') != std::string_view::npos;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != (crEnds ? '\r' : '\n'))
            continue;
        lines.push_back(text.substr(start, i - start));
        if (crEnds && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The datasets are views into text.
TModel ReadByTheRules(std::string_view text)
{
    TModel model;
    model.Utf8 = DecodesAsUtf8(text);
    for (const std::string_view line : LinesOf(text)) {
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
        const bool questionCut = question.size() > SideLimit;
        const bool solutionCut = solution.size() > SideLimit;
        model.KeptBytes += std::min(question.size(), SideLimit) + 1 + std::min(solution.size(), SideLimit) +
                           (questionCut + solutionCut) * sizeof(std::uint64_t);
        model.Datasets.push_back(
            {CutSide(question, model.Utf8), CutSide(solution, model.Utf8), questionCut, solutionCut});
    }
    return model;
}

// The limit is checked as each line ends, against the texts and index kept so far plus room for
// one more line of two full sides and two TABs; the kept amount only grows, so the last line decides.
bool ExceedsKeepLimit(const TModel& model, std::uint64_t keepLimit)
{
    if (model.Datasets.empty())
        return false;
    const std::uint64_t index = model.Datasets.size() * sizeof(std::uint32_t);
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
        Require(table.QuestionCut() == expected.QuestionCut, "the question is noted as cut when it was", i);
        Require(table.SolutionCut() == expected.SolutionCut, "the solution is noted as cut when it was", i);
    }
    Require(!table.GotoDataset(table.Count), "there is no dataset past Count");
}

// Where the input's selector is; see the top of this file.
std::size_t SelectorIndex(std::string_view input) { return BeginsWithUtf16Mark(input) ? 2 : 0; }

// The input as the file to read; see the top of this file.
std::string FileBytes(std::string_view input)
{
    const std::size_t selector = SelectorIndex(input);
    if (input.size() < selector + 3 || static_cast<unsigned char>(input[selector]) % 8 != 6)
        return std::string(input);
    const std::string_view mark = input.substr(0, selector);
    std::string pattern;
    if (!mark.empty()) {
        pattern = mark[0] == '\xFE' ? std::string("\0x", 2) : std::string("x\0", 2);
    } else {
        pattern = input.substr(2, 1 + (static_cast<unsigned char>(input[0]) >> 3) % 4);
        // One long line: thousands of short ones would only slow each run, and a Ctrl-Z would end the text before
        // the boundary.
        std::erase_if(pattern, [](char c) { return c == '\r' || c == '\n' || c == '\x1a'; });
        if (pattern.empty())
            pattern = "x";
    }
    std::string file(mark);
    const std::size_t end = vocab::ReadBlockSize - static_cast<unsigned char>(input[selector + 1]);
    file.reserve(end + input.size());
    while (file.size() < end)
        file += pattern;
    file.resize(end);
    return file += input.substr(selector);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int memoryFile = ::memfd_create("quibrell-fuzz", MFD_CLOEXEC);
    Require(memoryFile >= 0, "memfd_create");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string file = FileBytes(input);
    Require(::ftruncate(memoryFile, 0) == 0 &&
                ::pwrite(memoryFile, file.data(), file.size(), 0) == static_cast<ssize_t>(file.size()),
            "writing the file");
    const std::string path = "/proc/self/fd/" + std::to_string(memoryFile);
    const std::string text = TextOf(file);
    const TModel model = ReadByTheRules(text);

    // The lowest free descriptor, to see that loading closes what it opens.
    const int freeDescriptor = ::dup(memoryFile);
    ::close(freeDescriptor);

    vocab::TTxtTable table;
    CheckLoad(table, path, model);
    const std::size_t selector = SelectorIndex(input);
    if (size > selector && data[selector] % 4 == 3) {
        // Again over the loaded table, now with a small limit.
        table.KeepLimit = 16u * data[selector];
        CheckLoad(table, path, model);
    }
    table.FreeTable();
    Require(!table.TableLoaded() && !table.GotoDataset(0), "a freed table is empty");

    const int nextDescriptor = ::dup(memoryFile);
    ::close(nextDescriptor);
    Require(nextDescriptor == freeDescriptor, "loading leaves no descriptor open");
    return 0;
}
