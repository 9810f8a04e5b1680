#include "Letters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "quiz/Canonical.h"
#include "vocab/ByteChunk.h"

namespace quiz {

namespace {

using vocab::ChunkBytes;
using vocab::FirstBytes;

// Below it UTF-8 holds two-byte sequences only, none of which composition changes.
constexpr unsigned char FirstComposingLead = 0xCC;

// The bytes Windows-1252 leaves unassigned; shown as control characters, they cannot be seen on a button.
constexpr std::array<unsigned char, 5> Unassigned1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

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
        if (n > ChunkBytes)
            AddDataset(text.substr(first, n), questions);
        else if (n > 0)
            AddShortDataset(text.data() + first, n, text.size() - first >= ChunkBytes, questions);
        first = last;
    }
}

// Most datasets fit in one chunk of 64 bytes: its masks find the TAB and the bytes beyond ASCII at once, and a side
// without such bytes is counted without a look at each. Readable: 64 bytes may be read at p.
void TLetterCount::AddShortDataset(const char* p, std::size_t n, bool readable, bool questions)
{
    const vocab::TByteChunk chunk = readable ? vocab::TByteChunk(p) : vocab::LoadChunk(p, n);
    const std::uint64_t inside = FirstBytes(n);
    // A kept dataset holds exactly one TAB.
    const auto tab = static_cast<std::size_t>(std::countr_zero(chunk.Equal('\t') & inside));
    const std::uint64_t side = questions ? FirstBytes(tab) : inside & ~FirstBytes(tab + 1);
    const auto bytes = static_cast<std::uint64_t>(std::popcount(side));
    std::uint64_t high = chunk.High() & side;
    if (high == 0) {
        Characters += bytes;
        return;
    }
    if (Encoding == TEncoding::Utf8 && (chunk.AtLeast(FirstComposingLead) & side) != 0) {
        AddSide(questions ? std::string_view(p, tab) : std::string_view(p + tab + 1, n - tab - 1));
        return;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    std::uint64_t sequences = 0;
    while (high != 0) {
        const int i = std::countr_zero(high);
        if (Encoding == TEncoding::Windows1252) {
            ++Low[u[i]];
            high &= high - 1;
            continue;
        }
        // A lead byte and one continuation byte.
        ++Low[(u[i] & 0x1Fu) << 6 | (u[i + 1] & 0x3Fu)];
        ++sequences;
        high &= ~(std::uint64_t{3} << i);
    }
    Characters += bytes - sequences;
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
