#include "Letters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quiz/Canonical.h"
#include "vocab/ByteChunk.h"

namespace quiz {

namespace {

using TMasks = TLetterCount::TMasks;
using vocab::ChunkBytes;
using vocab::FirstBytes;

constexpr std::size_t HalfChunk = ChunkBytes / 2;

// Below it UTF-8 holds two-byte sequences only, none of which composition changes.
constexpr unsigned char FirstComposingLead = 0xCC;

// The bytes Windows-1252 leaves unassigned; shown as control characters, they cannot be seen on a button.
constexpr std::array<unsigned char, 5> Unassigned1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

#if defined(__SSE2__)
// Most datasets are shorter than half a chunk, and half a chunk costs half as much. 32 bytes at p may be read.
TMasks HalfChunkMasks(const char* p, std::size_t n)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i composing = _mm_set1_epi8(static_cast<char>(FirstComposingLead));
    const auto atLeast = [composing](__m128i v) { return _mm_cmpeq_epi8(_mm_max_epu8(v, composing), v); };
    const auto bits = [](__m128i low, __m128i high) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(low))} |
               std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(high))} << 16;
    };
    const std::uint64_t inside = FirstBytes(n);
    return {bits(_mm_cmpeq_epi8(first, tab), _mm_cmpeq_epi8(second, tab)) & inside, bits(first, second) & inside,
            bits(atLeast(first), atLeast(second)) & inside};
}
#endif

// The masks of the n bytes at p, n at most ChunkBytes, of which readable may be read.
TMasks ChunkMasks(const char* p, std::size_t n, std::size_t readable)
{
    const vocab::TByteChunk chunk = readable >= ChunkBytes ? vocab::TByteChunk(p) : vocab::LoadChunk(p, n);
    const std::uint64_t inside = FirstBytes(n);
    return {chunk.Equal('\t') & inside, chunk.High() & inside, chunk.AtLeast(FirstComposingLead) & inside};
}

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
    table.ForEachRun([&](std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends) {
        AddRun(text, start, ends, questions);
    });
}

void TLetterCount::AddRun(std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends,
                          bool questions)
{
    std::size_t first = 0;
    for (const std::uint32_t end : ends) {
        const std::size_t last = end - start;
        const std::size_t n = last - first;
        const char* p = text.data() + first;
        const std::size_t readable = text.size() - first;
        if (n == 0) {
            // An invalid line keeps nothing.
        }
#if defined(__SSE2__)
        else if (n <= HalfChunk && readable >= HalfChunk)
            AddMasked(p, n, HalfChunkMasks(p, n), questions);
#endif
        else if (n <= ChunkBytes)
            AddMasked(p, n, ChunkMasks(p, n, readable), questions);
        else
            AddDataset(text.substr(first, n), questions);
        first = last;
    }
}

// The masks find a short dataset's TAB and its bytes beyond ASCII at once, and a side without such bytes is counted
// without a look at each. Called for nearly every dataset, and so kept inside the loop.
[[gnu::always_inline]] inline void TLetterCount::AddMasked(const char* p, std::size_t n, const TMasks& masks,
                                                           bool questions)
{
    // A kept dataset holds exactly one TAB.
    const auto tab = static_cast<std::size_t>(std::countr_zero(masks.Tabs));
    const std::uint64_t side = questions ? FirstBytes(tab) : FirstBytes(n) & ~FirstBytes(tab + 1);
    std::uint64_t high = masks.High & side;
    // The side's bytes lie together; std::popcount would be a call on processors without the instruction.
    std::uint64_t characters = questions ? tab : n - tab - 1;
    if (Encoding == TEncoding::Utf8 && (masks.Composing & side) != 0) {
        AddSide(questions ? std::string_view(p, tab) : std::string_view(p + tab + 1, n - tab - 1));
        return;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (Encoding == TEncoding::Windows1252) {
        for (; high != 0; high &= high - 1)
            ++Low[u[std::countr_zero(high)]];
    } else {
        // Below the composing lead bytes every sequence is a lead byte and one continuation byte. Whether a side
        // holds one is hard to foresee, so the first is counted without a branch: a side without one counts code 0,
        // which no letter has.
        static constexpr unsigned char NoSequence[2] = {};
        const int first = std::countr_zero(high | std::uint64_t{1} << 63);
        const unsigned char* sequence = high != 0 ? u + first : NoSequence;
        ++Low[(sequence[0] & 0x1Fu) << 6 | (sequence[1] & 0x3Fu)];
        characters -= high != 0;
        high &= ~(std::uint64_t{3} << first);
        for (; high != 0; high &= ~(std::uint64_t{3} << std::countr_zero(high))) {
            const int i = std::countr_zero(high);
            ++Low[(u[i] & 0x1Fu) << 6 | (u[i + 1] & 0x3Fu)];
            --characters;
        }
    }
    Characters += characters;
}

void TLetterCount::AddDataset(std::string_view dataset, bool questions)
{
    const std::size_t tab = dataset.find('\t');
    AddSide(questions ? dataset.substr(0, tab) : dataset.substr(tab + 1));
}

void TLetterCount::AddSide(std::string_view side)
{
    if (Encoding == TEncoding::Windows1252) {
        for (const char byte : side)
            if (static_cast<unsigned char>(byte) >= 0x80)
                ++Low[static_cast<unsigned char>(byte)];
        Characters += side.size();
        return;
    }
    std::string composed;
    if (!IsComposed(side)) {
        composed = Composed(side);
        side = composed;
    }
    const auto length = static_cast<std::int32_t>(side.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 code = 0;
        U8_NEXT(side.data(), i, length, code);
        ++Characters;
        if (code >= 0x80)
            Count(static_cast<char32_t>(code));
    }
}

void TLetterCount::Count(char32_t character)
{
    if (character < Low.size())
        ++Low[character];
    else
        ++High[character];
}

std::vector<std::string> TLetterCount::Letters() const
{
    std::vector<std::pair<char32_t, std::uint64_t>> found;
    for (char32_t code = 0x80; code < Low.size(); ++code)
        if (Low[code] > 0)
            found.emplace_back(code, Low[code]);
    found.insert(found.end(), High.begin(), High.end());

    std::uint64_t otherScript = 0;
    if (Encoding == TEncoding::Utf8)
        for (const auto& [code, count] : found)
            if (OtherScript(code))
                otherScript += count;
    if (2 * otherScript > Characters)
        return {};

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
