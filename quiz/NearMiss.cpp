#include "NearMiss.h"

#include <unicode/localpointer.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <span>
#include <utility>

#include "quiz/Mistake.h"

namespace quiz {

namespace {

// The kinds of difference a near miss may consist of, in the order the line names them.
constexpr unsigned Case = 1u << 0;
constexpr unsigned Marks = 1u << 1;
constexpr unsigned Spaces = 1u << 2;
constexpr unsigned SharpS = 1u << 3;
constexpr unsigned DottedI = 1u << 4;
constexpr unsigned FinalSigma = 1u << 5;
constexpr unsigned Ligatures = 1u << 6;
constexpr unsigned Quotes = 1u << 7;
constexpr unsigned Dashes = 1u << 8;
constexpr unsigned OtherScript = 1u << 9;
constexpr int KindCount = 10;

constexpr UChar32 SharpSmallS = 0x00DF;
constexpr UChar32 SharpCapitalS = 0x1E9E;
constexpr UChar32 DotlessSmallI = 0x0131;
constexpr UChar32 DottedCapitalI = 0x0130;
constexpr UChar32 CombiningDotAbove = 0x0307;
constexpr UChar32 Sigma = 0x03C3;
constexpr UChar32 FinalSmallSigma = 0x03C2;

// The marks that accents and other diacritics on letters are made of. The marks of other scripts, such as the
// Japanese voicing mark or the vowel signs of Devanagari, make other letters and stay letters of their own here.
bool IsDiacritic(UChar32 c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

bool IsI(UChar32 c) { return c == U'i' || c == U'I' || c == DotlessSmallI || c == DottedCapitalI; }

// A letter written as two or more that Unicode keeps only for compatibility: "ﬁ", "ﬆ", "ĳ".
bool IsLigature(UChar32 c, const icu::Normalizer2& compatibility)
{
    if (!u_isalpha(c) || u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) != U_DT_COMPAT)
        return false;
    icu::UnicodeString letters;
    return compatibility.getDecomposition(c, letters) && letters.countChar32() > 1;
}

// A letter as Unicode decomposes it, with the diacritics on it.
struct TLetter {
    UChar32 Base = 0;  // 0 for diacritics before any letter
    std::u32string Marks;

    bool IsSpace() const { return Marks.empty() && u_isUWhiteSpace(Base); }
};

using TLetters = std::vector<TLetter>;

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

// The letters of a text, "ß" and ligatures written out where the kinds (SharpS, Ligatures) say so. "İ" stays a
// letter of its own: its dot is no accent but what tells it from "I".
TLetters Letters(const icu::UnicodeString& text, unsigned writtenOut)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString spelled;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        icu::UnicodeString letters;
        if ((writtenOut & SharpS) && (c == SharpSmallS || c == SharpCapitalS))
            spelled.append(c == SharpSmallS ? u"ss" : u"SS");
        else if ((writtenOut & Ligatures) && IsLigature(c, *compatibility) &&
                 compatibility->getDecomposition(c, letters))
            spelled.append(letters);
        else
            spelled.append(c);
    }
    const icu::UnicodeString decomposed = decomposition->normalize(spelled, status);
    TLetters letters;
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        if (c == CombiningDotAbove && !letters.empty() && letters.back().Base == U'I' && letters.back().Marks.empty())
            letters.back().Base = DottedCapitalI;
        else if (!IsDiacritic(c))
            letters.push_back({c, {}});
        else if (letters.empty())
            letters.push_back({0, std::u32string(1, static_cast<char32_t>(c))});
        else
            letters.back().Marks += static_cast<char32_t>(c);
    }
    return letters;
}

// Two letters of which one is the other's capital: "Σ" is the capital of "σ" and of the final "ς", but "σ" and "ς"
// are no case of each other; "İ" and "I" are two capitals of their own (Turkish "i" and "ı"), though both lower to
// "i" outside Turkish.
bool CaseVariants(UChar32 a, UChar32 b)
{
    if (u_toupper(a) == b || u_toupper(b) == a)
        return true;
    return u_tolower(a) == u_tolower(b) && !(u_isupper(a) && u_isupper(b));
}

bool IsRealScript(UScriptCode script)
{
    return script != USCRIPT_COMMON && script != USCRIPT_INHERITED && script != USCRIPT_UNKNOWN;
}

UScriptCode ScriptOf(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(c, &status);
}

// ICU's confusable data, opened when a wrong answer first needs it and kept for the program's life; nothing when ICU
// cannot open it.
const USpoofChecker* SpoofChecker()
{
    static const icu::LocalUSpoofCheckerPointer checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::LocalUSpoofCheckerPointer opened(uspoof_open(&status));
        uspoof_setChecks(opened.getAlias(), USPOOF_CONFUSABLE, &status);
        return U_SUCCESS(status) ? std::move(opened) : icu::LocalUSpoofCheckerPointer();
    }();
    return checker.getAlias();
}

// Compares letters under a set of kinds of difference.
class TLetterMatch {
public:
    bool SameBase(UChar32 a, UChar32 b, unsigned kinds)
    {
        if (a == b || ((kinds & Case) && CaseVariants(a, b)))
            return true;
        if ((kinds & DottedI) && IsI(a) && IsI(b)) {
            // Without the dot, what is left is "ı" or "I".
            const UChar32 dotlessA = a == U'i' ? DotlessSmallI : a == DottedCapitalI ? U'I' : a;
            const UChar32 dotlessB = b == U'i' ? DotlessSmallI : b == DottedCapitalI ? U'I' : b;
            if (dotlessA == dotlessB || ((kinds & Case) && CaseVariants(dotlessA, dotlessB)))
                return true;
        }
        if ((kinds & FinalSigma) && std::min(a, b) == FinalSmallSigma && std::max(a, b) == Sigma)
            return true;
        const bool typographic = a > 0x7F || b > 0x7F;
        if ((kinds & Quotes) && typographic && IsQuoteLike(a) && IsQuoteLike(b))
            return true;
        if ((kinds & Dashes) && typographic && u_hasBinaryProperty(a, UCHAR_DASH) && u_hasBinaryProperty(b, UCHAR_DASH))
            return true;
        return (kinds & OtherScript) && LookAlike(a, b, kinds & Case);
    }

    // Letters of different scripts that ICU's confusable data draws alike: Greek "ο" and Latin "o".
    bool LookAlike(UChar32 a, UChar32 b, bool ignoreCase)
    {
        const UScriptCode scriptA = ScriptOf(a);
        const UScriptCode scriptB = ScriptOf(b);
        if (scriptA == scriptB || !IsRealScript(scriptA) || !IsRealScript(scriptB))
            return false;
        return Skeleton(a) == Skeleton(b) || (ignoreCase && Skeleton(u_tolower(a)) == Skeleton(u_tolower(b)));
    }

    bool SameLetter(const TLetter& a, const TLetter& b, unsigned kinds)
    {
        if (!SameBase(a.Base, b.Base, kinds))
            return false;
        if (a.Marks == b.Marks)
            return true;
        if (!(kinds & Marks))
            return false;
        const std::u32string belowA = MarksBelow(a.Marks);
        const std::u32string belowB = MarksBelow(b.Marks);
        return belowA.empty() || belowB.empty() || belowA == belowB;
    }

    bool SameLetters(std::span<const TLetter> a, std::span<const TLetter> b, unsigned kinds)
    {
        return std::ranges::equal(a, b, [&](const TLetter& x, const TLetter& y) { return SameLetter(x, y, kinds); });
    }

    bool IsQuoteLike(UChar32 c)
    {
        if (u_hasBinaryProperty(c, UCHAR_QUOTATION_MARK))
            return true;
        // Also "ʼ", "´" and "′", which are written for an apostrophe. Only such signs are looked up, so that a letter
        // such as "ü" needs no confusable data.
        if (!u_ispunct(c) && u_charType(c) != U_MODIFIER_LETTER && u_charType(c) != U_MODIFIER_SYMBOL)
            return false;
        const icu::UnicodeString& skeleton = Skeleton(c);
        return skeleton == u"'" || skeleton == u"''";
    }

    const icu::UnicodeString& Skeleton(UChar32 c)
    {
        const auto [known, added] = Skeletons.try_emplace(c);
        if (added) {
            const USpoofChecker* checker = SpoofChecker();
            UErrorCode status = U_ZERO_ERROR;
            if (checker)
                uspoof_getSkeletonUnicodeString(checker, 0, icu::UnicodeString(c), known->second, &status);
            if (!checker || U_FAILURE(status))
                known->second = icu::UnicodeString(c);
        }
        return known->second;
    }

private:
    std::map<UChar32, icu::UnicodeString> Skeletons;
};

TLetters WithoutSpaces(std::span<const TLetter> letters)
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

TSpacedText SplitSpaces(std::span<const TLetter> all)
{
    const auto first = std::ranges::find_if_not(all, &TLetter::IsSpace);
    const auto isSpace = [](const TLetter& letter) { return letter.IsSpace(); };
    const auto last = std::find_if_not(all.rbegin(), std::make_reverse_iterator(first), isSpace).base();
    return {{all.begin(), first}, {first, last}, {last, all.end()}};
}

// Where two texts that differ only in spaces differ: "at the end", "at both ends and between the words".
std::string WhereSpacesDiffer(std::span<const TLetter> solution, std::span<const TLetter> typed, unsigned kinds,
                              TLetterMatch& match)
{
    const TSpacedText a = SplitSpaces(solution);
    const TSpacedText b = SplitSpaces(typed);
    const bool start = !match.SameLetters(a.Start, b.Start, 0);
    const bool end = !match.SameLetters(a.End, b.End, 0);
    std::vector<std::string> places;
    if (start && end)
        places.push_back("at both ends");
    else if (start || end)
        places.push_back(start ? "at the start" : "at the end");
    if (!match.SameLetters(a.Inside, b.Inside, kinds & ~Spaces))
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

// The text in the encoding, or nothing when the encoding lacks one of its characters.
std::optional<std::string> Encoded(const icu::UnicodeString& text, TEncoding encoding)
{
    std::string bytes;
    if (encoding == TEncoding::Utf8)
        return text.toUTF8String(bytes);
    UErrorCode status = U_ZERO_ERROR;
    const icu::LocalUConverterPointer converter(ucnv_open("windows-1252", &status));
    ucnv_setFromUCallBack(converter.getAlias(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One byte a UTF-16 unit at most.
    bytes.resize(static_cast<std::size_t>(text.length()) + 1);
    const int32_t length = ucnv_fromUChars(converter.getAlias(), bytes.data(), static_cast<int32_t>(bytes.size()),
                                           text.getBuffer(), text.length(), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

// The kinds that could explain a difference at all: those whose characters occur in either text.
unsigned PossibleKinds(const std::array<const TLetters*, 2>& texts, TLetterMatch& match)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKDInstance(status);
    unsigned kinds = 0;
    const auto note = [&kinds](bool found, unsigned kind) { kinds |= found ? kind : 0; };
    std::set<UScriptCode> scripts;
    for (const TLetters* letters : texts)
        for (const TLetter& letter : *letters) {
            const UChar32 c = letter.Base;
            const bool typographic = c > 0x7F;
            note(u_hasBinaryProperty(c, UCHAR_CASED), Case);
            note(!letter.Marks.empty(), Marks);
            note(letter.IsSpace(), Spaces);
            note(c == SharpSmallS || c == SharpCapitalS, SharpS);
            note(c == DotlessSmallI || c == DottedCapitalI, DottedI);
            note(c == FinalSmallSigma, FinalSigma);
            note(U_SUCCESS(status) && IsLigature(c, *compatibility), Ligatures);
            note(typographic && match.IsQuoteLike(c), Quotes);
            note(typographic && u_hasBinaryProperty(c, UCHAR_DASH), Dashes);
            if (const UScriptCode script = ScriptOf(c); IsRealScript(script))
                scripts.insert(script);
        }
    note(scripts.size() > 1, OtherScript);
    return kinds;
}

// Every set of the possible kinds, fewest kinds first, so that the line names only what differs.
std::vector<unsigned> KindSets(unsigned possible)
{
    std::vector<unsigned> sets;
    for (unsigned kinds = 0; kinds < 1u << KindCount; ++kinds)
        if ((kinds & ~possible) == 0)
            sets.push_back(kinds);
    std::ranges::stable_sort(sets, {}, [](unsigned kinds) { return std::popcount(kinds); });
    return sets;
}

bool Contains(const icu::UnicodeString& text, UChar32 c) { return text.indexOf(c) >= 0; }

// What a kind is called in the line, in the plural ("Only ... differ.") unless said otherwise.
struct TPart {
    icu::UnicodeString Name;
    bool Singular = false;
};

TPart PartOf(unsigned kind, const icu::UnicodeString& solution, const std::string& spacesWhere,
             const icu::Normalizer2& compatibility)
{
    const auto hasLigature = [&](const icu::UnicodeString& text) {
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
            if (IsLigature(text.char32At(i), compatibility))
                return true;
        return false;
    };
    switch (kind) {
    case Case: return {u"capital letters"};
    case Marks: return {u"accents or other marks on letters"};
    case Spaces: return {icu::UnicodeString::fromUTF8("spaces " + spacesWhere)};
    case SharpS:
        if (Contains(solution, SharpSmallS) || Contains(solution, SharpCapitalS))
            return {u"ß written as ss", true};
        return {u"ss written as ß", true};
    case DottedI: return {u"dotted and dotless i"};
    case FinalSigma: return {u"final and medial sigma"};
    case Ligatures:
        return {hasLigature(solution) ? u"ligatures written as separate letters"
                                      : u"separate letters written as ligatures"};
    case Quotes: return {u"the forms of apostrophes or quotes"};
    case Dashes: return {u"the forms of dashes"};
    default: return {u"look-alike letters of another script"};
    }
}

// "a", "a and b", "a, b and c".
icu::UnicodeString Listed(const std::vector<icu::UnicodeString>& items)
{
    icu::UnicodeString listed;
    for (std::size_t i = 0; i < items.size(); ++i)
        listed += icu::UnicodeString(i == 0 ? u"" : i + 1 == items.size() ? u" and " : u", ") + items[i];
    return listed;
}

// What a kind cannot say in general about the letters that differ: which "i" the answer has, which letters belong to
// another script.
std::vector<icu::UnicodeString> Details(std::span<const TLetter> solution, std::span<const TLetter> typed,
                                        unsigned kinds, TLetterMatch& match)
{
    // In a mostly Latin answer the Greek letter is the odd one, and in a Cyrillic one the Latin letter typed.
    std::map<UScriptCode, std::size_t> scripts;
    for (const TLetter& letter : solution)
        ++scripts[ScriptOf(letter.Base)];
    const UScriptCode mainScript =
        scripts.empty() ? USCRIPT_INVALID_CODE
                        : std::ranges::max_element(scripts, {}, &decltype(scripts)::value_type::second)->first;
    // The odd letters by side and script, a few of each.
    struct TOdd {
        bool Typed;
        UScriptCode Script;
        std::vector<icu::UnicodeString> Letters;
    };
    constexpr std::size_t FewLetters = 3;
    std::vector<TOdd> odd;
    std::optional<icu::UnicodeString> dot;
    for (std::size_t i = 0; i < std::min(solution.size(), typed.size()); ++i) {
        const UChar32 a = solution[i].Base;
        const UChar32 b = typed[i].Base;
        if (a == b)
            continue;
        if ((kinds & DottedI) && !dot && IsI(a) && IsI(b) && !match.SameBase(a, b, kinds & Case))
            dot = icu::UnicodeString(a) + u" and " + icu::UnicodeString(b) + u" are different letters";
        if ((kinds & OtherScript) && !match.SameBase(a, b, kinds & ~OtherScript) &&
            match.LookAlike(a, b, kinds & Case)) {
            const bool typedOdd = ScriptOf(b) != mainScript;
            const UChar32 letter = typedOdd ? b : a;
            auto group = std::ranges::find_if(
                odd, [&](const TOdd& o) { return o.Typed == typedOdd && o.Script == ScriptOf(letter); });
            if (group == odd.end())
                group = odd.insert(odd.end(), {typedOdd, ScriptOf(letter), {}});
            if (group->Letters.size() < FewLetters && std::ranges::find(group->Letters, letter) == group->Letters.end())
                group->Letters.emplace_back(letter);
        }
    }
    std::vector<icu::UnicodeString> details;
    if (dot)
        details.push_back(*dot);
    for (const TOdd& o : odd)
        details.push_back(icu::UnicodeString(o.Typed ? u"your " : u"the list's ") + Listed(o.Letters) +
                          (o.Letters.size() == 1 ? u" is " : u" are ") +
                          icu::UnicodeString::fromUTF8(uscript_getName(o.Script)));
    return details;
}

// The letters of both texts in each of the four ways of writing out "ß" and ligatures, by SharpS and Ligatures.
constexpr std::array<unsigned, 4> Spellings = {0, SharpS, Ligatures, SharpS | Ligatures};

std::size_t SpellingOf(unsigned kinds) { return (kinds & SharpS ? 1 : 0) + (kinds & Ligatures ? 2 : 0); }

// "Only capital letters and spaces at the end differ.", with what the kinds cannot say in general (Details) where
// the encoding has their characters; nothing where it lacks one of the rest. a and b are the letters compared, with
// their spaces where the kinds left them out.
std::optional<std::string> Sentence(unsigned kinds, const icu::UnicodeString& solution, TEncoding encoding,
                                    std::span<const TLetter> a, std::span<const TLetter> b, TLetterMatch& match)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status))
        return std::nullopt;
    const std::string where = kinds & Spaces ? WhereSpacesDiffer(a, b, kinds, match) : std::string();
    std::vector<icu::UnicodeString> names;
    bool singular = false;
    for (unsigned kind = 1; kind < 1u << KindCount; kind <<= 1)
        if (kinds & kind) {
            const TPart part = PartOf(kind, solution, where, *compatibility);
            names.push_back(part.Name);
            singular = part.Singular;
        }
    icu::UnicodeString said = u"Only " + Listed(names) + (names.size() == 1 && singular ? u" differs" : u" differ");
    const bool spaces = kinds & Spaces;
    std::vector<icu::UnicodeString> details;
    for (const icu::UnicodeString& detail :
         Details(spaces ? WithoutSpaces(a) : TLetters(a.begin(), a.end()),
                 spaces ? WithoutSpaces(b) : TLetters(b.begin(), b.end()), kinds, match))
        if (Encoded(detail, encoding))
            details.push_back(detail);
    for (std::size_t i = 0; i < details.size(); ++i)
        said += (i == 0 ? u": " : u"; ") + details[i];
    return Encoded(said + u".", encoding);
}

}  // namespace

std::string NearMissKind(std::string_view solution, TEncoding encoding, const std::vector<TTypedCharacter>& typed,
                         bool solutionCut)
{
    // What lies past the cut could differ in any way.
    if (typed.size() > MaxComparedCharacters)
        return {};
    icu::UnicodeString typedText;
    for (const TTypedCharacter& character : typed)
        typedText.append(static_cast<UChar32>(character.CodePoint));
    const icu::UnicodeString solutionText = Decoded(solution, encoding);

    std::array<std::array<TLetters, 2>, Spellings.size()> letters;
    std::array<bool, Spellings.size()> typedPastCut{};
    for (std::size_t spelling = 0; spelling < Spellings.size(); ++spelling) {
        TLetters& a = letters[spelling][0];
        TLetters& b = letters[spelling][1];
        a = Letters(solutionText, Spellings[spelling]);
        b = Letters(typedText, Spellings[spelling]);
        // Where the file cut the solution, what was typed past it is no difference, and the cut may have taken
        // the marks of its last letter.
        if (solutionCut && b.size() > a.size()) {
            typedPastCut[spelling] = true;
            b.resize(a.size());
            if (!a.empty() && b.back().Marks.starts_with(a.back().Marks))
                b.back().Marks = a.back().Marks;
        }
    }
    const std::string cut =
        "The list's answer is cut off at " + std::to_string(vocab::MaxSideLength) + " bytes; yours goes on.";

    TLetterMatch match;
    for (const unsigned kinds : KindSets(PossibleKinds({&letters[0][0], &letters[0][1]}, match))) {
        const std::size_t spelling = SpellingOf(kinds);
        const auto& [a, b] = letters[spelling];
        if (!(kinds & Spaces ? match.SameLetters(WithoutSpaces(a), WithoutSpaces(b), kinds)
                             : match.SameLetters(a, b, kinds)))
            continue;
        // With no kind, nothing differs but the way the letters are composed: nothing a learner could see.
        const std::optional<std::string> said =
            kinds == 0 ? std::nullopt : Sentence(kinds, solutionText, encoding, a, b, match);
        if (!typedPastCut[spelling])
            return said.value_or(std::string());
        return said ? *said + " " + cut : cut;
    }
    return {};
}

}  // namespace quiz
