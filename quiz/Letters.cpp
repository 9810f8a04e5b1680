#include "Letters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <future>
#include <system_error>

#include "quiz/Canonical.h"
#include "vocab/ByteChunk.h"

namespace quiz {

namespace {

using vocab::ChunkBytes;
using vocab::FirstBytes;

// The bytes Windows-1252 leaves unassigned; shown as control characters, they cannot be seen on a button.
constexpr std::array<unsigned char, 5> Unassigned1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

// The bytes of a chunk that belong to a question, given where questions start and where TABs end them. Every dataset
// kept holds one TAB or is empty, so the two alternate: each question is the difference of its TAB's bit and its
// start's, and all of them together are the difference of the two masks, a question that runs on past the chunk
// borrowing from the 64th bit. An empty question's start and TAB share a bit and give nothing.
constexpr std::uint64_t QuestionBytes(std::uint64_t starts, std::uint64_t tabs) { return tabs - starts; }

// The code of a two-byte UTF-8 sequence.
std::size_t TwoByteCode(const unsigned char* sequence) { return (sequence[0] & 0x1Fu) << 6 | (sequence[1] & 0x3Fu); }

bool Visible(char32_t code, TEncoding encoding)
{
    if (encoding == TEncoding::Windows1252 && code < 0xA0)
        return std::ranges::find(Unassigned1252, code) == Unassigned1252.end();
    // Not a space, a control, a format character or an unassigned code.
    return u_isgraph(static_cast<UChar32>(code));
}

bool OtherScript(char32_t code)
{
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(code), &error);
    return U_SUCCESS(error) && script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED;
}

std::string Encoded(char32_t code, TEncoding encoding)
{
    if (encoding == TEncoding::Windows1252)
        return std::string(1, static_cast<char>(code));
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    UBool failed = false;
    U8_APPEND(bytes, length, U8_MAX_LENGTH, static_cast<UChar32>(code), failed);
    return failed ? std::string() : std::string(bytes, static_cast<std::size_t>(length));
}

}  // namespace

void TLetterCount::AddTable(const vocab::TTxtTable& table, bool questions)
{
    struct TRun {
        std::string_view Text;
        std::uint64_t Start;
        std::span<const std::uint32_t> Ends;
    };
    std::vector<TRun> runs;
    std::uint64_t textSize = 0;
    table.ForEachRun([&](std::string_view runText, std::uint64_t start, std::span<const std::uint32_t> ends) {
        runs.push_back({runText, start, ends});
        textSize += runText.size();
    });
    const auto countRuns = [questions](TLetterCount& count, std::span<const TRun> part) {
        for (const TRun& run : part)
            count.AddLetters(run.Text, run.Start, run.Ends, questions);
    };
    const std::span<const TRun> allRuns(runs);
    std::size_t runsOnThisThread = allRuns.size();
    std::future<TLetterCount> secondHalfCount;
    if (textSize > TwoThreadsAbove) {
        try {
            secondHalfCount = std::async(std::launch::async, [&, secondHalf = allRuns.subspan(allRuns.size() / 2)] {
                TLetterCount count(Encoding);
                countRuns(count, secondHalf);
                return count;
            });
            runsOnThisThread = allRuns.size() / 2;
        } catch (const std::system_error&) {
            // No thread to be had: this one counts it all.
        }
    }
    countRuns(*this, allRuns.first(runsOnThisThread));
    if (secondHalfCount.valid())
        Add(secondHalfCount.get());

    // A Latin list, the one that gets a bar, is spared the second pass.
    if (OtherScriptLetters() > 0)
        for (const TRun& run : runs)
            CountAllCharacters(run.Text, run.Start, run.Ends, questions);
}

void TLetterCount::Add(const TLetterCount& other)
{
    for (std::size_t code = 0; code < LowCodeCounts.size(); ++code)
        LowCodeCounts[code] += other.LowCodeCounts[code];
    for (const auto& [code, count] : other.HighCodeCounts)
        HighCodeCounts[code] += count;
    AllCharacters += other.AllCharacters;
}

// Counts the letters of one 64-byte chunk of a run. chunkOffset is where the chunk starts in the run; textBytes has a
// bit for each of its bytes that is text (the run's last chunk is a padded copy). inQuestion carries, from one chunk to
// the next, whether a question runs on past the chunk's end. Called for every 64 bytes of the table, and so kept
// inside the loop.
[[gnu::always_inline]] inline void TLetterCount::AddChunk(const char* chunkText, std::size_t chunkOffset,
                                                          std::uint64_t textBytes, bool questions,
                                                          std::uint64_t& inQuestion)
{
    const vocab::TByteChunk chunk(chunkText);
    const std::uint64_t tabs = chunk.Equal('\t');
    const std::uint64_t question = QuestionBytes(DatasetStarts[chunkOffset / ChunkBytes] | inQuestion, tabs);
    inQuestion = question >> 63;
    const std::uint64_t sideBytes = (questions ? question : ~(question | tabs)) & textBytes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunkText);
    if (Encoding == TEncoding::Windows1252) {
        for (std::uint64_t bits = chunk.High() & sideBytes; bits != 0; bits &= bits - 1)
            ++LowCodeCounts[bytes[std::countr_zero(bits)]];
        return;
    }
    std::uint64_t composingLeads = 0;
    if (chunk.AnyAtLeast(FirstComposingLead)) [[unlikely]] {
        composingLeads = chunk.AtLeast(FirstComposingLead) & sideBytes;
        for (std::uint64_t bits = composingLeads; bits != 0; bits &= bits - 1)
            ComposingOffsets.push_back(chunkOffset + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    // Valid UTF-8, so every lead is followed by the rest of its sequence. How many leads a chunk holds is hard to
    // foresee, so the first two are counted without a branch (std::countr_zero has one): where there is no lead, the
    // mask is 0 and code 0 is counted, which no letter has, read from the chunk's start.
    std::uint64_t leads = chunk.Leads() & sideBytes & ~composingLeads;
    for (int i = 0; i < 2; ++i) {
        const std::size_t anyLead = 0 - std::size_t{leads != 0};
        ++LowCodeCounts[TwoByteCode(bytes + (__builtin_ctzll(leads | std::uint64_t{1} << 63) & anyLead)) & anyLead];
        leads &= leads - 1;
    }
    for (; leads != 0; leads &= leads - 1)
        ++LowCodeCounts[TwoByteCode(bytes + std::countr_zero(leads))];
}

// A run is a stretch of the table's text; start is where it lies in the table, and ends are where its datasets end,
// counted from the table's start too. It is taken 64 bytes at a time, however long its datasets: a question starts
// where a dataset starts and ends at its TAB, so these two marks tell every byte's side at once. The letters are
// counted from the chunk's masks; the rare side that composition may change is counted again whole once the run is
// done.
void TLetterCount::AddLetters(std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends,
                              bool questions)
{
    // A dataset starts at the run's start and at every dataset's end; one word more than the text takes the end of
    // the last dataset.
    DatasetStarts.assign(text.size() / ChunkBytes + 1, 0);
    DatasetStarts[0] = 1;
    for (const std::uint32_t end : ends) {
        const std::uint64_t offset = end - start;
        DatasetStarts[offset / ChunkBytes] |= std::uint64_t{1} << offset % ChunkBytes;
    }
    ComposingOffsets.clear();
    std::uint64_t inQuestion = 0;  // 1 while a question carries on from the chunk before
    const std::size_t wholeChunksEnd = text.size() - text.size() % ChunkBytes;
    for (std::size_t offset = 0; offset < wholeChunksEnd; offset += ChunkBytes)
        AddChunk(text.data() + offset, offset, ~std::uint64_t{0}, questions, inQuestion);
    if (wholeChunksEnd < text.size()) {
        // A copy, so that nothing past the text is read.
        char lastChunk[ChunkBytes] = {};
        std::memcpy(lastChunk, text.data() + wholeChunksEnd, text.size() - wholeChunksEnd);
        AddChunk(lastChunk, wholeChunksEnd, FirstBytes(text.size() - wholeChunksEnd), questions, inQuestion);
    }

    auto datasetEnd = ends.begin();
    std::size_t recountedUpTo = 0;  // the run's offset where the dataset counted again last ends
    for (const std::size_t offset : ComposingOffsets) {
        if (offset < recountedUpTo)
            continue;
        datasetEnd = std::upper_bound(datasetEnd, ends.end(), start + offset);
        const std::uint64_t datasetStart = datasetEnd == ends.begin() ? start : *(datasetEnd - 1);
        const std::string_view dataset = text.substr(datasetStart - start, *datasetEnd - datasetStart);
        const std::size_t tab = dataset.find('\t');
        Recount(questions ? dataset.substr(0, tab) : dataset.substr(tab + 1));
        recountedUpTo = *datasetEnd - start;
    }
}

// Takes back what the chunks counted of a side and counts it composed.
void TLetterCount::Recount(std::string_view side)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(side.data());
    for (std::size_t i = 0; i < side.size(); ++i)
        if (bytes[i] >= 0xC0 && bytes[i] < FirstComposingLead)
            --LowCodeCounts[TwoByteCode(bytes + i)];
    CountLetters(side);
}

void TLetterCount::CountLetters(std::string_view side)
{
    const std::string composed = Composed(side);
    const auto length = static_cast<std::int32_t>(composed.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 code = 0;
        U8_NEXT(composed.data(), i, length, code);
        if (code >= 0x80)
            Count(static_cast<char32_t>(code));
    }
}

// Dataset by dataset: a list that gets here gets no bar, or few letters in it.
void TLetterCount::CountAllCharacters(std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends,
                                      bool questions)
{
    std::uint64_t datasetStart = start;
    for (const std::uint32_t end : ends) {
        const std::string_view dataset = text.substr(datasetStart - start, end - datasetStart);
        datasetStart = end;
        if (dataset.empty())
            continue;  // an invalid line
        const std::size_t tab = dataset.find('\t');
        const std::string side = Composed(questions ? dataset.substr(0, tab) : dataset.substr(tab + 1));
        AllCharacters += static_cast<std::uint64_t>(
            std::ranges::count_if(side, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80; }));
    }
}

void TLetterCount::Count(char32_t character)
{
    if (character < LowCodeCounts.size())
        ++LowCodeCounts[character];
    else
        ++HighCodeCounts[character];
}

std::vector<std::pair<char32_t, std::uint64_t>> TLetterCount::Found() const
{
    std::vector<std::pair<char32_t, std::uint64_t>> found;
    for (char32_t code = 0x80; code < LowCodeCounts.size(); ++code)
        if (LowCodeCounts[code] > 0)
            found.emplace_back(code, LowCodeCounts[code]);
    found.insert(found.end(), HighCodeCounts.begin(), HighCodeCounts.end());
    return found;
}

std::uint64_t TLetterCount::OtherScriptLetters() const
{
    std::uint64_t letters = 0;
    if (Encoding == TEncoding::Utf8)
        for (const auto& [code, count] : Found())
            if (OtherScript(code))
                letters += count;
    return letters;
}

std::vector<std::string> TLetterCount::Letters() const
{
    if (2 * OtherScriptLetters() > AllCharacters)
        return {};
    std::vector<std::pair<char32_t, std::uint64_t>> found = Found();
    std::erase_if(found, [this](const auto& entry) { return !Visible(entry.first, Encoding); });
    std::ranges::sort(found, [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::vector<std::string> letters;
    for (std::size_t i = 0; i < found.size() && i < MaxLetters; ++i)
        letters.push_back(Encoded(found[i].first, Encoding));
    return letters;
}

std::vector<std::string> FindLetters(const vocab::TTxtTable& table, bool questions)
{
    TLetterCount count(table.Encoding);
    count.AddTable(table, questions);
    return count.Letters();
}

}  // namespace quiz
