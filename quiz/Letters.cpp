#include "Letters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <future>
#include <optional>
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

// U+2800, the braille pattern without dots: a letter-like sign that draws nothing.
constexpr char32_t BlankBraille = 0x2800;

// Whether a button showing the character (an emoji with its selector shows as the emoji) would show anything. No
// space, control, format or unassigned code; nothing that fonts leave blank (a variation selector on its own, a
// Hangul filler); no private-use code, whose look no one can know.
bool Visible(const std::u32string& letter, TEncoding encoding)
{
    const char32_t code = letter.front();
    if (encoding == TEncoding::Windows1252 && code < 0xA0)
        return std::ranges::find(Unassigned1252, code) == Unassigned1252.end();
    const auto code32 = static_cast<UChar32>(code);
    return u_isgraph(code32) && !u_hasBinaryProperty(code32, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
           u_charType(code32) != U_PRIVATE_USE_CHAR && code != BlankBraille;
}

bool OtherScript(char32_t code)
{
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(code), &error);
    return U_SUCCESS(error) && script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED;
}

std::string Encoded(const std::u32string& letter, TEncoding encoding)
{
    if (encoding == TEncoding::Windows1252)
        return std::string(1, static_cast<char>(letter.front()));
    std::string encoded;
    for (const char32_t code : letter) {
        char bytes[U8_MAX_LENGTH];
        std::int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, code);  // counted from valid UTF-8
        encoded.append(bytes, static_cast<std::size_t>(length));
    }
    return encoded;
}

bool IsMark(char32_t code) { return (U_GET_GC_MASK(static_cast<UChar32>(code)) & U_GC_M_MASK) != 0; }

// The most marks of one letter whose subsets are tried as ways to type it: Vietnamese needs two, Greek three.
constexpr std::size_t MostMarksOfALetter = 4;
// The most marks shared by letters whose subsets are tried; the others are left to the letters that need them.
constexpr std::size_t MostSharedMarks = 16;
// Bounds the search for the fewest characters to about this many looks at a way to type a letter, a few
// milliseconds; past them, the fewest found so far.
constexpr std::uint64_t CoverSteps = std::uint64_t{1} << 21;

// The fewest characters for the bar that, with an ASCII keyboard, type every letter given. A letter is typed as it
// stands, or as a start (its ASCII base, or a letter on the bar that composes the base with some of its marks)
// followed by the marks it still lacks, each from the bar; the answer box composes them. Every subset of the marks
// that two letters or more could use is tried, all of them first and the least shared left out first, and what it
// leaves is covered by the starts that type the most of it; among bars of one size, the one that types the letters
// in the fewest presses wins.
class TBarCover {
public:
    explicit TBarCover(const TLetterUses& letters);
    // The bar's characters, each with how often the letters use it; none when more than MaxLetters are needed.
    std::optional<TLetterUses> Fewest() const;

private:
    static constexpr int Keyboard = -1;
    struct TWay {
        int Start;       // a start on the bar, or Keyboard: the letter's ASCII base, or nothing before its marks
        unsigned Marks;  // bits of SharedMarks
    };
    struct TBar {
        unsigned Marks = 0;
        std::vector<int> Starts;
    };

    static bool Types(const TWay& way, const TBar& bar);
    const TWay& EasiestWay(std::size_t letter, const TBar& bar) const;
    // The bar of the marks and the starts that type the most letters left with them, one by one; none when it
    // needs more than limit characters. Counts its looks at a way in steps.
    std::optional<TBar> CompleteBar(unsigned marks, std::size_t limit, std::uint64_t& steps) const;
    std::uint64_t Presses(const TBar& bar) const;

    std::vector<std::u32string> Starts;   // every start a way has
    std::u32string SharedMarks;           // fewest letters first
    std::vector<std::vector<TWay>> Ways;  // by letter
    std::vector<std::uint64_t> Uses;      // by letter
};

// Every way to type the letter: a start, the base composed with some of the marks, then the marks it lacks. The
// letter as it stands is the first.
std::vector<std::pair<std::u32string, std::u32string>> WaysToType(const std::u32string& letter)
{
    std::vector<std::pair<std::u32string, std::u32string>> ways{{letter, {}}};
    const std::u32string parts = letter.size() == 1 ? Decomposed(letter) : letter;
    const std::size_t markCount = parts.size() - 1;
    if (letter.size() != 1 || markCount > MostMarksOfALetter || !std::all_of(parts.begin() + 1, parts.end(), IsMark))
        return ways;
    for (unsigned taken = 0; taken + 1 < 1u << markCount; ++taken) {
        std::u32string start(1, parts.front());
        std::u32string rest;
        for (std::size_t i = 0; i < markCount; ++i)
            (taken >> i & 1u ? start : rest) += parts[i + 1];
        start = Composed(start);
        if (start.size() == 1 && Composed(start + rest) == letter)
            ways.emplace_back(start, rest);
    }
    return ways;
}

TBarCover::TBarCover(const TLetterUses& letters)
{
    std::vector<std::vector<std::pair<std::u32string, std::u32string>>> ways;
    std::map<char32_t, std::size_t> markLetters;  // how many letters a way through the mark has
    for (const auto& [letter, uses] : letters) {
        ways.push_back(WaysToType(letter));
        Uses.push_back(uses);
        std::u32string marks;
        for (const auto& [start, rest] : ways.back())
            marks += rest;
        std::ranges::sort(marks);
        for (auto mark = marks.begin(); mark != marks.end(); mark = std::upper_bound(mark, marks.end(), *mark))
            ++markLetters[*mark];
    }
    for (const auto& [mark, count] : markLetters)
        if (count >= 2)
            SharedMarks += mark;
    std::ranges::stable_sort(SharedMarks, [&](char32_t a, char32_t b) { return markLetters[a] > markLetters[b]; });
    SharedMarks.resize(std::min(SharedMarks.size(), MostSharedMarks));
    std::ranges::reverse(SharedMarks);

    for (const auto& letterWays : ways) {
        std::vector<TWay>& kept = Ways.emplace_back();
        for (const auto& [start, rest] : letterWays) {
            // A mark not tried is never on the bar as a mark.
            if (std::ranges::any_of(rest,
                                    [this](char32_t mark) { return SharedMarks.find(mark) == std::u32string::npos; }))
                continue;
            TWay way{Keyboard, 0};
            for (const char32_t mark : rest)
                way.Marks |= 1u << SharedMarks.find(mark);
            if (start.size() == 1 && SharedMarks.find(start.front()) != std::u32string::npos) {
                way.Marks |= 1u << SharedMarks.find(start.front());  // a mark on its own, after an ASCII letter
            } else if (start.front() >= 0x80) {
                const auto known = std::ranges::find(Starts, start);
                way.Start = static_cast<int>(known - Starts.begin());
                if (known == Starts.end())
                    Starts.push_back(start);
            }
            kept.push_back(way);
        }
    }
}

bool TBarCover::Types(const TWay& way, const TBar& bar)
{
    return (way.Marks & ~bar.Marks) == 0 &&
           (way.Start == Keyboard || std::ranges::find(bar.Starts, way.Start) != bar.Starts.end());
}

const TBarCover::TWay& TBarCover::EasiestWay(std::size_t letter, const TBar& bar) const
{
    const TWay* easiest = nullptr;
    for (const TWay& way : Ways[letter])
        if (Types(way, bar) && (!easiest || std::popcount(way.Marks) < std::popcount(easiest->Marks)))
            easiest = &way;
    return *easiest;
}

std::optional<TBarCover::TBar> TBarCover::CompleteBar(unsigned marks, std::size_t limit, std::uint64_t& steps) const
{
    TBar bar{marks, {}};
    std::vector<std::pair<int, std::size_t>> startLetters;  // the starts of ways the marks allow, and their letters
    std::vector<bool> left(Ways.size());
    std::size_t leftCount = 0;
    for (std::size_t letter = 0; letter < Ways.size(); ++letter) {
        steps += Ways[letter].size();
        bool typed = false;
        for (const TWay& way : Ways[letter])
            if ((way.Marks & ~marks) == 0) {
                typed = typed || way.Start == Keyboard;
                if (way.Start != Keyboard)
                    startLetters.emplace_back(way.Start, letter);
            }
        left[letter] = !typed;
        leftCount += !typed;
    }
    auto size = static_cast<std::size_t>(std::popcount(marks));
    std::vector<std::pair<std::size_t, std::uint64_t>> typedBy(Starts.size());  // letters left, and their uses
    while (leftCount > 0) {
        if (size++ == limit)
            return std::nullopt;
        steps += startLetters.size() + typedBy.size();
        std::ranges::fill(typedBy, std::pair<std::size_t, std::uint64_t>{});
        for (const auto& [start, letter] : startLetters)
            if (left[letter]) {
                ++typedBy[static_cast<std::size_t>(start)].first;
                typedBy[static_cast<std::size_t>(start)].second += Uses[letter];
            }
        const auto pick = static_cast<int>(std::ranges::max_element(typedBy) - typedBy.begin());
        bar.Starts.push_back(pick);
        for (const auto& [start, letter] : startLetters)
            if (start == pick && left[letter]) {
                left[letter] = false;
                --leftCount;
            }
    }
    return bar;
}

std::uint64_t TBarCover::Presses(const TBar& bar) const
{
    std::uint64_t presses = 0;
    for (std::size_t letter = 0; letter < Ways.size(); ++letter)
        presses += Uses[letter] * static_cast<std::uint64_t>(1 + std::popcount(EasiestWay(letter, bar).Marks));
    return presses;
}

std::optional<TLetterUses> TBarCover::Fewest() const
{
    // A letter with no other way to type it takes a button of its own.
    if (std::ranges::count_if(Ways, [](const auto& ways) {
            return ways.size() == 1 && ways.front().Start != Keyboard;
        }) > static_cast<std::ptrdiff_t>(MaxLetters))
        return std::nullopt;
    std::optional<TBar> best;
    std::size_t bestSize = MaxLetters;
    std::uint64_t bestPresses = 0;
    std::uint64_t steps = 0;
    for (unsigned marks = (1u << SharedMarks.size()) - 1; steps < CoverSteps; --marks) {
        if (static_cast<std::size_t>(std::popcount(marks)) <= bestSize) {
            if (std::optional<TBar> bar = CompleteBar(marks, bestSize, steps)) {
                const std::size_t size = static_cast<std::size_t>(std::popcount(marks)) + bar->Starts.size();
                const std::uint64_t presses = Presses(*bar);
                if (!best || size < bestSize || presses < bestPresses) {
                    best = std::move(bar);
                    bestSize = size;
                    bestPresses = presses;
                }
            }
        }
        if (marks == 0)
            break;
    }
    if (!best)
        return std::nullopt;
    std::map<std::u32string, std::uint64_t> uses;
    for (std::size_t letter = 0; letter < Ways.size(); ++letter) {
        const TWay& way = EasiestWay(letter, *best);
        if (way.Start != Keyboard)
            uses[Starts[static_cast<std::size_t>(way.Start)]] += Uses[letter];
        for (std::size_t i = 0; i < SharedMarks.size(); ++i)
            if (way.Marks >> i & 1u)
                uses[std::u32string(1, SharedMarks[i])] += Uses[letter];
    }
    return TLetterUses(uses.begin(), uses.end());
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
    for (const auto& [emoji, count] : other.EmojiWithSelectorCounts)
        EmojiWithSelectorCounts[emoji] += count;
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
        std::int32_t afterNext = i;
        UChar32 next = 0;
        if (i < length)
            U8_NEXT(composed.data(), afterNext, length, next);
        // The selector chooses how the emoji looks; typed without it, the answer would not be the same.
        if (u_hasBinaryProperty(next, UCHAR_VARIATION_SELECTOR) && u_hasBinaryProperty(code, UCHAR_EMOJI)) {
            ++EmojiWithSelectorCounts[{static_cast<char32_t>(code), static_cast<char32_t>(next)}];
            i = afterNext;
        } else if (code >= 0x80) {
            Count(static_cast<char32_t>(code));
        }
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

TLetterUses TLetterCount::Found() const
{
    TLetterUses found;
    for (char32_t code = 0x80; code < LowCodeCounts.size(); ++code)
        if (LowCodeCounts[code] > 0)
            found.emplace_back(std::u32string(1, code), LowCodeCounts[code]);
    for (const auto& [code, count] : HighCodeCounts)
        found.emplace_back(std::u32string(1, code), count);
    for (const auto& [emoji, count] : EmojiWithSelectorCounts)
        found.emplace_back(std::u32string{emoji.first, emoji.second}, count);
    return found;
}

std::uint64_t TLetterCount::OtherScriptLetters() const
{
    std::uint64_t letters = 0;
    if (Encoding == TEncoding::Utf8)
        for (const auto& [letter, count] : Found())
            if (OtherScript(letter.front()))
                letters += count;
    return letters;
}

std::vector<std::string> TLetterCount::Letters() const
{
    if (2 * OtherScriptLetters() > AllCharacters)
        return {};
    TLetterUses found = Found();
    std::erase_if(found, [this](const auto& entry) { return !Visible(entry.first, Encoding); });
    // Windows-1252 has no marks to offer.
    if (found.size() > MaxLetters && Encoding == TEncoding::Utf8)
        if (std::optional<TLetterUses> cover = TBarCover(found).Fewest())
            found = std::move(*cover);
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
