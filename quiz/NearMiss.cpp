#include "NearMiss.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "quiz/Mistake.h"

namespace quiz {

namespace {

// The marks that accents and other diacritics on letters are made of. The marks of other scripts, such as the
// Japanese voicing mark or the vowel signs of Devanagari, make other letters and stay letters of their own here.
bool IsDiacritic(UChar32 c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

// A letter as Unicode decomposes it, with the diacritics on it.
struct TLetter {
    UChar32 Base = 0;  // 0 for diacritics before any letter
    std::u32string Marks;

    bool IsSpace() const { return Marks.empty() && u_isUWhiteSpace(Base); }
};

// Cedilla and comma below make different letters of one ("ş", "ș"), where marks above only accent it.
std::u32string MarksBelow(const std::u32string& marks)
{
    std::u32string below;
    std::ranges::copy_if(marks, std::back_inserter(below), [](char32_t mark) {
        const std::uint8_t placement = u_getCombiningClass(static_cast<UChar32>(mark));
        return placement == 202 || placement == 220;
    });
    return below;
}

bool SameLetter(const TLetter& a, const TLetter& b, bool ignoreMarks)
{
    if (a.Base != b.Base)
        return false;
    if (a.Marks == b.Marks)
        return true;
    if (!ignoreMarks)
        return false;
    const std::u32string belowA = MarksBelow(a.Marks);
    const std::u32string belowB = MarksBelow(b.Marks);
    return belowA.empty() || belowB.empty() || belowA == belowB;
}

using TLetters = std::vector<TLetter>;

// Case is folded before the decomposition, for folding may compose ("ẞ" folds to "ss", "İ" to "i" and a dot).
TLetters Letters(icu::UnicodeString text, bool foldCase)
{
    if (foldCase)
        text.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    if (U_SUCCESS(status))
        text = decomposition->normalize(text, status);
    TLetters letters;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (!IsDiacritic(c))
            letters.push_back({c, {}});
        else if (letters.empty())
            letters.push_back({0, std::u32string(1, static_cast<char32_t>(c))});
        else
            letters.back().Marks += static_cast<char32_t>(c);
    }
    return letters;
}

template <class TRange>
bool SameLetters(const TRange& a, const TRange& b, bool ignoreMarks)
{
    return std::ranges::equal(
        a, b, [ignoreMarks](const TLetter& x, const TLetter& y) { return SameLetter(x, y, ignoreMarks); });
}

TLetters WithoutSpaces(const TLetters& letters)
{
    TLetters kept;
    std::ranges::copy_if(letters, std::back_inserter(kept), [](const TLetter& letter) { return !letter.IsSpace(); });
    return kept;
}

// The spaces at the start, the letters between, and the spaces at the end.
struct TSpacedText {
    std::span<const TLetter> Start;
    std::span<const TLetter> Inside;
    std::span<const TLetter> End;
};

TSpacedText SplitSpaces(const TLetters& letters)
{
    const std::span<const TLetter> all(letters);
    const auto first = std::ranges::find_if_not(all, &TLetter::IsSpace);
    const auto isSpace = [](const TLetter& letter) { return letter.IsSpace(); };
    const auto last = std::find_if_not(all.rbegin(), std::make_reverse_iterator(first), isSpace).base();
    return {{all.begin(), first}, {first, last}, {last, all.end()}};
}

// Where two texts that differ only in spaces differ: "at the end", "at both ends and between the words".
std::string WhereSpacesDiffer(const TLetters& solution, const TLetters& typed, bool ignoreMarks)
{
    const TSpacedText a = SplitSpaces(solution);
    const TSpacedText b = SplitSpaces(typed);
    const bool start = !SameLetters(a.Start, b.Start, false);
    const bool end = !SameLetters(a.End, b.End, false);
    std::vector<std::string> places;
    if (start && end)
        places.push_back("at both ends");
    else if (start || end)
        places.push_back(start ? "at the start" : "at the end");
    if (!SameLetters(a.Inside, b.Inside, ignoreMarks))
        places.push_back("between the words");
    std::string where;
    for (const std::string& place : places)
        where += (where.empty() ? "" : " and ") + place;
    return where;
}

icu::UnicodeString Decoded(std::string_view text, TEncoding encoding)
{
    const auto length = static_cast<int32_t>(text.size());
    if (encoding == TEncoding::Utf8)
        return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length));
    return icu::UnicodeString(text.data(), length, "windows-1252");
}

struct TKinds {
    bool Case = false;
    bool Marks = false;
    bool Spaces = false;
};

// Fewest kinds first, so that the line names only what differs.
constexpr std::array<TKinds, 8> KindsToTry = {{{false, false, false},
                                               {true, false, false},
                                               {false, true, false},
                                               {false, false, true},
                                               {true, true, false},
                                               {true, false, true},
                                               {false, true, true},
                                               {true, true, true}}};

}  // namespace

std::string NearMissKind(std::string_view solution, TEncoding encoding, const std::vector<TTypedCharacter>& typed)
{
    // What lies past the cut could differ in any way.
    if (typed.size() > MaxComparedCharacters)
        return {};
    icu::UnicodeString typedText;
    for (const TTypedCharacter& character : typed)
        typedText.append(static_cast<UChar32>(character.CodePoint));
    const icu::UnicodeString solutionText = Decoded(solution, encoding);
    const std::array<TLetters, 2> solutionLetters = {Letters(solutionText, false), Letters(solutionText, true)};
    const std::array<TLetters, 2> typedLetters = {Letters(typedText, false), Letters(typedText, true)};

    for (const TKinds& kinds : KindsToTry) {
        const TLetters& a = solutionLetters[kinds.Case];
        const TLetters& b = typedLetters[kinds.Case];
        if (!(kinds.Spaces ? SameLetters(WithoutSpaces(a), WithoutSpaces(b), kinds.Marks)
                           : SameLetters(a, b, kinds.Marks)))
            continue;
        std::vector<std::string> parts;
        if (kinds.Case)
            parts.push_back("capital letters");
        if (kinds.Marks)
            parts.push_back("accents or other marks on letters");
        if (kinds.Spaces)
            parts.push_back("spaces " + WhereSpacesDiffer(a, b, kinds.Marks));
        // Nothing differs but the way the letters are composed: nothing a learner could see.
        if (parts.empty())
            return {};
        std::string named;
        for (std::size_t i = 0; i < parts.size(); ++i)
            named += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        return "Only " + named + " differ.";
    }
    return {};
}

}  // namespace quiz
