#include "Mistake.h"

#include <unicode/brkiter.h>
#include <unicode/localpointer.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "quiz/Canonical.h"

namespace quiz {

namespace {

// What the typed answer is compared with: it comes composed, and so must the solution.
std::string ComposedSolution(std::string_view solution, TEncoding encoding)
{
    return encoding == TEncoding::Utf8 ? Composed(solution) : std::string(solution);
}

// Where the letter as a reader sees it that holds the byte at offset of UTF-8 text ends: a grapheme cluster, such as
// "ọ̀" (which has no code point of its own), a flag or an emoji sequence; past the character at offset, whose end is
// given, if ICU cannot tell.
std::size_t LetterEnd(std::string_view utf8, std::size_t offset, std::size_t characterEnd)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::BreakIterator> letters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    icu::LocalUTextPointer units(utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status));
    if (U_FAILURE(status))
        return characterEnd;
    letters->setText(units.getAlias(), status);
    const int32_t end = letters->following(static_cast<int32_t>(offset));
    if (U_FAILURE(status) || end == icu::BreakIterator::DONE)
        return characterEnd;
    return std::max(characterEnd, static_cast<std::size_t>(end));
}

}  // namespace

std::vector<std::string_view> SplitCharacters(std::string_view text, TEncoding encoding)
{
    const auto continues = [&](std::size_t i) {
        return encoding == TEncoding::Utf8 && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80;
    };
    std::vector<std::string_view> characters;
    std::size_t first = 0;
    for (std::size_t end = 1; end <= text.size(); ++end)
        if (end == text.size() || !continues(end)) {
            characters.push_back(text.substr(first, end - first));
            first = end;
        }
    return characters;
}

TMarkedAnswer MarkAnswer(std::string_view solution, TEncoding encoding, std::vector<TTypedCharacter> typed)
{
    TMarkedAnswer answer;
    answer.Encoding = encoding;
    answer.Cut = typed.size() > MaxComparedCharacters;
    typed.resize(std::min(typed.size(), MaxComparedCharacters));
    for (const TTypedCharacter& character : typed)
        answer.Typed += character.CodePoint;

    const std::string composed = ComposedSolution(solution, encoding);
    const std::vector<std::string_view> wanted = SplitCharacters(composed, encoding);
    const std::size_t n = wanted.size();
    const std::size_t m = typed.size();
    const auto same = [&](std::size_t i, std::size_t j) { return typed[j].Encoded == wanted[i]; };
    // common[i][j]: the length of the longest common subsequence of wanted from i and typed from j.
    std::vector<std::uint16_t> common((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return common[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = same(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));

    std::vector<TMarkedRange>& ranges = answer.Differing;
    // Touching marks become one, so a wrong letter is one mark rather than a missing and an extra one.
    const auto mark = [&ranges](std::size_t first, std::size_t end, std::string_view missing) {
        if (!ranges.empty() && ranges.back().End == first) {
            ranges.back().End = end;
            ranges.back().Missing += missing;
        } else {
            ranges.push_back({first, end, std::string(missing)});
        }
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && same(i, j)) {
            ++i;
            ++j;
        } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
            mark(j, j + 1, {});
            ++j;
        } else {
            mark(j, j, wanted[i]);
            ++i;
        }
    }
    return answer;
}

std::optional<std::string> HintedAnswer(std::string_view solution, TEncoding encoding,
                                        const std::vector<TTypedCharacter>& typed)
{
    const std::string composed = ComposedSolution(solution, encoding);
    const std::vector<std::string_view> wanted = SplitCharacters(composed, encoding);
    std::size_t agreeing = 0;
    while (agreeing < typed.size() && agreeing < wanted.size() && typed[agreeing].Encoded == wanted[agreeing])
        ++agreeing;
    if (agreeing == wanted.size() && agreeing == typed.size())
        return std::nullopt;
    if (agreeing == wanted.size())
        return composed;
    // Every character of wanted is a view into composed.
    const auto offset = static_cast<std::size_t>(wanted[agreeing].data() - composed.data());
    const std::size_t characterEnd = offset + wanted[agreeing].size();
    // No character of Windows-1252 joins the one before it: there a letter is a byte.
    return composed.substr(0, encoding == TEncoding::Utf8 ? LetterEnd(composed, offset, characterEnd) : characterEnd);
}

}  // namespace quiz
