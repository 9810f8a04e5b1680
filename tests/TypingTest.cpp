// Typing what is seen: answers that differ only in how their letters are composed, the letters of the bar under
// the answer box, and what a hint leaves. The quiz's use of them is in LearnTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "quiz/Canonical.h"
#include "quiz/Letters.h"
#include "quiz/Mistake.h"
#include "quiz/Quiz.h"

using namespace quiz;
using testing_support::Repeated;
using testing_support::TTempDir;
using testing_support::TypedCharacters;
using testing_support::VietnameseCountries;

namespace {

// One comparison: the answer typed, the solution from the list, and whether the two must count as
// the same. Both strings hold bytes in Encoding, so a Windows-1252 case spells its letters as
// single bytes.
struct TSameCase {
    const char* Name;
    std::string Typed;
    std::string Solution;
    TEncoding Encoding;
    bool Same;
};

}  // namespace

TEST(SameAnswer, CanonicallyEqualTextIsTheSameAndNothingElse)
{
    constexpr TEncoding utf8 = TEncoding::Utf8;
    // Only canonical equality may unite two spellings. A dot below and a circumflex belong to
    // different combining classes, so their order does not matter. The ligature and the
    // superscript two are merely compatibility equivalents of "fi" and "2", and the l with stroke
    // has no decomposition, so these must stay different. When adding bytes such as \xE9, remember
    // that a hex escape swallows any hex digits after it.
    const std::vector<TSameCase> cases{
        {"decomposed solution, composed answer", "Erdn\u00FCsse", "Erdnu\u0308sse", utf8, true},
        {"composed solution, decomposed answer", "Erdnu\u0308sse", "Erdn\u00FCsse", utf8, true},
        {"Angstrom sign and A with ring", "\u212B", "\u00C5", utf8, true},
        {"Hangul jamo and the syllable", "\u1100\u1161\u11A8", "\uAC01", utf8, true},
        {"marks in another order", "a\u0302\u0323", "a\u0323\u0302", utf8, true},
        {"another mark", "e\u0300", "\u00E9", utf8, false},
        {"ligature", "\uFB01sh", "fish", utf8, false},
        {"superscript two", "m\u00B2", "m2", utf8, false},
        {"l with stroke", "lodz", "\u0142odz", utf8, false},
        {"comma below and cedilla", "\u0219i", "\u015Fi", utf8, false},
        {"case", "\u00FCber", "\u00DCber", utf8, false},
        {"trailing space after a decomposed letter", "Bru\u0308cke ", "Br\u00FCcke", utf8, false},
        {"Windows-1252, same bytes", "caf\xE9", "caf\xE9", TEncoding::Windows1252, true},
        // The same bytes read as UTF-8 would be u with diaeresis.
        {"Windows-1252 is not composed", "u\xCC\x88", "\xC3\xBC", TEncoding::Windows1252, false},
    };
    for (const TSameCase& c : cases) {
        // The trace puts the name of the case into a failure message, which would otherwise show
        // only two booleans.
        SCOPED_TRACE(c.Name);
        // The typed answer goes first here, whereas MarkAnswer and HintedAnswer take the solution
        // first. With two strings side by side, a swap would still compile.
        EXPECT_EQ(SameAnswer(c.Typed, c.Solution, c.Encoding), c.Same);
    }
}

TEST(Composed, ComposesUtf8AndUtf16Alike)
{
    // Two things happen in one string: u and U+0308 join into U+00FC, and the Angstrom sign U+212B
    // becomes U+00C5, its canonical equal. The UTF-16 call below must give the same characters.
    EXPECT_EQ(Composed(std::string_view("Bru\u0308cke \u212B")), "Br\u00FCcke \u00C5");
    EXPECT_EQ(Composed(std::u16string_view(u"Bru\u0308cke \u212B")), u"Br\u00FCcke \u00C5");
    // A lone surrogate, which the answer box may hold, stays as it is.
    const std::u16string lone = u"a\xD800u\u0308";
    EXPECT_EQ(Composed(std::u16string_view(lone)), std::u16string(u"a\xD800\u00FC"));
}

TEST(MarkAnswer, ADecomposedSolutionMarksOnlyWhatDiffers)
{
    // Typed composed, as the window hands it on: the u with diaeresis agrees, only the missing s is marked.
    const TMarkedAnswer answer =
        MarkAnswer("Erdnu\u0308sse", TEncoding::Utf8, TypedCharacters("Erdn\u00FCse", TEncoding::Utf8));
    // An assertion that ends the test, because the next line reads the first element and would be
    // out of bounds if nothing were marked.
    ASSERT_EQ(answer.Differing.size(), 1u);
    // An empty range, First equal to End, stands for a gap: there is no typed character to mark,
    // only the position where one belongs.
    EXPECT_EQ(answer.Differing[0].First, answer.Differing[0].End) << "a place where a character is missing";
}

// The hint is built from the solution, not from what was typed. For "trx" against "tree", "tr"
// agrees, the x is dropped and the next letter e is added, which gives "tre".
TEST(HintedAnswer, KeepsTheAgreeingStartAndAddsTheNextLetterWhole)
{
    struct TCase {
        const char* Name;
        std::string Typed;
        std::string Solution;
        TEncoding Encoding;
        // No value means that the solution is already typed in full and there is nothing to give.
        // That differs from an empty string, which is the hint for an empty solution when
        // something was typed.
        std::optional<std::string> Hinted;
    };
    constexpr TEncoding utf8 = TEncoding::Utf8;
    // A hint never leaves half a letter. "Erdnu" agrees with the composed solution only up to
    // "Erdn", so the u gives way to U+00FC. A letter of several code points comes whole: with
    // U+1ECD typed, the hint adds the grave that completes it, and a flag brings both of its
    // regional indicators. For "trees" nothing is added; only the surplus s goes.
    const std::vector<TCase> cases{
        {"wrong letter", "trx", "tree", utf8, "tre"},
        {"empty box", "", "tree", utf8, "t"},
        {"wrong from the start", "x", "tree", utf8, "t"},
        {"complete", "tree", "tree", utf8, std::nullopt},
        {"one too many", "trees", "tree", utf8, "tree"},
        {"a letter of two bytes", "Stra", "Stra\u00DFe", utf8, "Stra\u00DF"},
        {"decomposed solution", "Erdnu", "Erdnu\u0308sse", utf8, "Erdn\u00FC"},
        {"composed typing of a decomposed solution", "Erdn\u00FC", "Erdnu\u0308sse", utf8, "Erdn\u00FCs"},
        {"Windows-1252", "caf", "caf\xE9", TEncoding::Windows1252, "caf\xE9"},
        {"empty solution", "x", "", utf8, ""},
        // A letter as the reader sees it, though Unicode has no single character for it.
        {"o with dot below and grave", "", "\u1ECD\u0300 \u1ECDn", utf8, "\u1ECD\u0300"},
        {"the rest of a letter begun", "\u1ECD", "\u1ECD\u0300 \u1ECDn", utf8, "\u1ECD\u0300"},
        {"a letter typed otherwise", "\u1ECD\u0301", "\u1ECD\u0300 \u1ECDn", utf8, "\u1ECD\u0300"},
        {"after a whole letter", "\u1ECD\u0300", "\u1ECD\u0300 \u1ECDn", utf8, "\u1ECD\u0300 "},
        {"decomposed in the list", "", "o\u0323\u0300", utf8, "\u1ECD\u0300"},
        {"Devanagari vowel sign", "", "\u0915\u093F\u0924\u093E\u092C", utf8, "\u0915\u093F"},
        {"flag", "Germany ", "Germany \U0001F1E9\U0001F1EA", utf8, "Germany \U0001F1E9\U0001F1EA"},
        {"emoji sequence", "", "\U0001F469\u200D\U0001F4BB coder", utf8, "\U0001F469\u200D\U0001F4BB"},
        {"emoji with its variation selector", "", "\u2764\uFE0F", utf8, "\u2764\uFE0F"},
        {"Windows-1252 letters stay single", "", "\xE9t\xE9", TEncoding::Windows1252, "\xE9"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HintedAnswer(c.Solution, c.Encoding, TypedCharacters(c.Typed, c.Encoding)), c.Hinted);
    }
}

TEST(HintedAnswer, ACharacterTheEncodingLacksEndsTheAgreeingStart)
{
    // The middle character is Cyrillic, which Windows-1252 cannot express, so it carries no bytes.
    // The c agrees, the character without bytes ends the agreement, and the hint is "c" plus the
    // next letter a. The f after it does not count, although the solution has an f too.
    const std::vector<TTypedCharacter> typed{{U'c', "c"}, {U'\u0436', std::nullopt}, {U'f', "f"}};
    EXPECT_EQ(HintedAnswer("caf\xE9", TEncoding::Windows1252, typed), "ca");
}

namespace {

// A whole vocabulary file and the bar expected from it. Questions chooses the side before the TAB,
// otherwise the side after it is counted. The order of Letters is part of the expectation, since
// vectors are compared element by element.
struct TLetterCase {
    const char* Name;
    std::string File;
    bool Questions;
    std::vector<std::string> Letters;
};

std::vector<std::string> LettersOf(const TTempDir& dir, const std::string& bytes, bool questions)
{
    vocab::TTxtTable table;
    // EXPECT rather than ASSERT, because the fatal assertions of GoogleTest return without a value
    // and so do not compile in a function that returns one.
    EXPECT_EQ(table.LoadTable(dir.Write("letters.txt", bytes)).Status, vocab::TLoadStatus::Loaded);
    return FindLetters(table, questions);
}

}  // namespace

// Count decides first, then the lower code. In the German list U+00FC occurs in two answers and
// leads; U+00DC, U+00DF and U+00F6 occur once each and follow by code.
TEST(FindLetters, OffersTheAnswersOwnLettersMostFrequentFirst)
{
    // More letters than the bar holds, none made of a base and marks.
    const std::string manyLetters = "x\t\u0180\u0181\u0182\u0183\u0184\u0185\u0186\u0187\u0188\u0189\u018A\u018B"
                                    "\u018C\u018D\u018E\u018F\u0190\u0191\u0192\u0193\u0194\u0195\u0196\u0197\u0198"
                                    "\u0199\u019A\u019B\u019C\u019D\r\n";
    // The 2 skips the x and the TAB. Each letter from U+0180 to U+019D takes two bytes in UTF-8,
    // so 2 * MaxLetters bytes hold exactly MaxLetters letters. A letter of another length in this
    // list would break the cut.
    const std::string first24Bytes = manyLetters.substr(2, 2 * MaxLetters);
    std::vector<std::string> first24;
    for (const std::string_view letter : SplitCharacters(first24Bytes, TEncoding::Utf8))
        first24.emplace_back(letter);
    // As many, of which marks make most: the marks that two or more share, and the letters no shared mark makes.
    const std::string latin1Letters = "x\t\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E7\u00E8\u00E9"
                                      "\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF\u00F0\u00F1\u00F2\u00F3\u00F4\u00F5"
                                      "\u00F6\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FE\r\ny\t\u00FE\u00FD\r\n";
    // In the Latin-1 case the acute makes seven letters, counting U+00FD twice. Grave, circumflex
    // and diaeresis make five each and stand by code, the tilde makes three, and U+00FE occurs
    // twice. The ring and the cedilla would each serve one letter only, so U+00E5 and U+00E7 stay
    // whole. For other scripts the limit is half: "ab" beside two Cyrillic letters still gives a
    // bar, a single "a" beside them does not.
    const std::vector<TLetterCase> cases{
        {"German answers, equal counts by code",
         "bridge\tdie Br\u00FCcke\r\nstreet\tdie Stra\u00DFe\r\nnice\tsch\u00F6n\r\nexercise\t\u00DCbung\r\n"
         "green\tgr\u00FCn\r\n",
         false,
         {"\u00FC", "\u00DC", "\u00DF", "\u00F6"}},
        {"the question side", "Stra\u00DFe\tstreet\r\nsch\u00F6n\tnice\r\n", true, {"\u00DF", "\u00F6"}},
        {"not the other side", "Stra\u00DFe\tstreet\r\n", false, {}},
        {"ASCII answers", "house\tHaus\r\ntree\tBaum\r\n", false, {}},
        {"decomposed letters are composed", "bridge\tBru\u0308cke\r\n", false, {"\u00FC"}},
        {"a mark that composes with nothing", "mean\tx\u0304\r\n", false, {"\u0304"}},
        {"characters that cannot be seen are left out", "a\ta\u00A0b\u00ADc\u200B\u00E9\r\n", false, {"\u00E9"}},
        {"a long line, letters past its first 64 bytes",
         "long\t" + Repeated("a", 70) + "\u00F1\r\nshort\t\u00F1\u00E7\r\n",
         false,
         {"\u00F1", "\u00E7"}},
        {"Cyrillic answers", "house\t\u0434\u043E\u043C\r\ncat\t\u043A\u043E\u0442\r\n", false, {}},
        {"Greek answers", "house\t\u03C3\u03C0\u03AF\u03C4\u03B9\r\n", false, {}},
        {"Chinese answers", "cat\t\u732B\r\n", false, {}},
        {"a decomposed letter of another script is one character", "a\t\u0438\u0306\r\n", false, {}},
        {"an empty question", "\t\u00E9\r\n\u00F1\tn\r\n", true, {"\u00F1"}},
        {"an empty answer", "\u00F1\t\r\nn\t\u00E9\r\n", false, {"\u00E9"}},
        {"a Cyrillic word among Latin ones",
         "a\tHaus\r\nb\tBaum\r\nc\tStein\r\nd\t\u0434\u043E\u043C\r\n",
         false,
         {"\u0434", "\u043C", "\u043E"}},
        {"half in another script still shows", "a\tab\r\nb\t\u0432\u0433\r\n", false, {"\u0432", "\u0433"}},
        {"more than half does not", "a\ta\r\nb\t\u0432\u0433\r\n", false, {}},
        {"at most the cap, the most frequent", manyLetters + "y\t\u019C\u019D\r\n", false,
         [&] {
             // These two occur in both lines and so count twice, which puts them ahead of letters
             // with lower codes. The rest occur once and fill the remaining MaxLetters - 2 places
             // in code order.
             std::vector<std::string> letters{"\u019C", "\u019D"};
             letters.insert(letters.end(), first24.begin(), first24.begin() + MaxLetters - 2);
             return letters;
         }()},
        {"more than the cap: what composes them, the most used first",
         latin1Letters,
         false,
         {"\u0301", "\u0300", "\u0302", "\u0308", "\u0303", "\u00FE", "\u00E5", "\u00E6", "\u00E7", "\u00F0",
          "\u00F8"}},
        {"characters that draw nothing, private-use ones and lone selectors left out",
         "a\t\u3164\u115F\u2800\uE000\U000F0000\u034Fx\uFE0F\uFE0F\u00E9\r\n",
         false,
         {"\u00E9"}},
        {"a list of only those gets no bar", "a\t\u2800\uE000\r\n", false, {}},
        {"an emoji keeps its variation selector",
         "love\t\u2764\uFE0F\r\nsun\t\u2600\uFE0F\u00E9\r\n",
         false,
         {"\u00E9", "\u2600\uFE0F", "\u2764\uFE0F"}},
        {"Windows-1252, unassigned bytes left out", "a\tcaf\xE9\r\nb\tgar\xE7on \x81\r\n", false, {"\xE7", "\xE9"}},
        {"invalid lines give nothing", "no tab here\r\na\t\u00E9\r\nt\two\ttabs \u00F1\r\n", false, {"\u00E9"}},
    };
    TTempDir dir;
    for (const TLetterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LettersOf(dir, c.File, c.Questions), c.Letters);
    }
}

namespace {

// The letters as the table hands out its datasets one at a time: each side composed and split into characters, the
// ones beyond ASCII counted, most frequent first and the lower code first among equals. Only for characters that are
// visible letters of the Latin script or of none, and fewer than the cap.
std::vector<std::string> LettersOneByOne(vocab::TTxtTable& table, bool questions)
{
    // The map keeps its keys in byte order, which for UTF-8 is also the order of the code points.
    // The sort below relies on this for letters with equal counts.
    std::map<std::string, std::uint64_t> counts;
    for (std::int64_t i = 0; i < table.Count; ++i) {
        table.GotoDataset(i);
        std::string side(questions ? table.GetQuestion() : table.GetSolution());
        // Windows-1252 text has no combining marks to join, and its bytes must not be read as
        // UTF-8, so only UTF-8 sides are composed.
        if (table.Encoding == TEncoding::Utf8)
            side = Composed(side);
        // The first byte is enough to tell: in UTF-8 a character beyond ASCII starts with a byte
        // of 0x80 or more, and in Windows-1252 it is that byte. The cast matters where char is
        // signed, as such bytes would be negative there.
        for (const std::string_view character : SplitCharacters(side, table.Encoding))
            if (static_cast<unsigned char>(character[0]) >= 0x80)
                ++counts[std::string(character)];
    }
    std::vector<std::pair<std::string, std::uint64_t>> found(counts.begin(), counts.end());
    // Only the counts are compared. Stability is what keeps equal counts in the code order taken
    // from the map; a plain sort could shuffle them.
    std::ranges::stable_sort(found, [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> letters;
    for (const auto& entry : found)
        letters.push_back(entry.first);
    return letters;
}

}  // namespace

// Random lines of every shape the pass must tell apart: letters on both sides of TABs and across 64-byte chunks,
// decomposed letters, three-byte characters, empty sides, invalid lines, sides cut at 255 bytes, in tables of more
// than one block, counted on one thread and on two.
TEST(FindLetters, CountsWhatTheDatasetsHoldOneByOne)
{
    struct TAlphabet {
        TEncoding Encoding;
        std::vector<std::string> Pieces;
    };
    // The alphabets stay within what LettersOneByOne can reproduce, as it knows neither the cap
    // nor the rules on scripts and invisible characters. A new piece must be a visible letter of
    // the Latin script or of none, and the distinct ones must stay below the cap.
    const std::vector<TAlphabet> alphabets{
        {TEncoding::Utf8,
         {"a", "b", "x", " ", "\u00E4", "\u00DF", "\u00E9", "\u00F1", "\u00C4", "u\u0308", "a\u0308", "\u20AC",
          "\u1E9E", "\u00FC"}},
        {TEncoding::Windows1252, {"a", "b", "x", " ", "\xE4", "\xDF", "\xE9", "\x80", "\xC4"}},
    };
    // A fixed seed, with plain remainders instead of a standard distribution, gives the same lines
    // with every standard library, so a failure can be repeated.
    std::mt19937 random(28);
    TTempDir dir;
    for (const TAlphabet& alphabet : alphabets) {
        std::string bytes;
        // One and a half blocks of text at least, so the table cannot fit into a single block.
        while (bytes.size() < 3 * vocab::TTextBlocks::BlockSize / 2) {
            const auto piece = [&] { return alphabet.Pieces[random() % alphabet.Pieces.size()]; };
            // One line in eight gets a limit of 100 to 299 bytes, which lets a side pass 255; the
            // others get 1 to 24.
            const std::size_t length = random() % 8 == 0 ? 100 + random() % 200 : 1 + random() % 24;
            std::string side[2];
            // About half of the sides stay empty. The others grow piece by piece until they reach
            // a length between 1 and the limit, and may overshoot it by the rest of the last
            // piece.
            for (std::string& text : side)
                for (std::size_t n = random() % 2 == 0 ? 0 : random() % length + 1; text.size() < n;)
                    text += piece();
            // One line in twenty is made invalid, with no TAB or with two, as the remainder 0 or 1
            // is doubled. The others have exactly one.
            const int tabs = random() % 20 == 0 ? static_cast<int>(random() % 2) * 2 : 1;
            bytes += side[0] + std::string(static_cast<std::size_t>(tabs), '\t') + side[1] + "\r\n";
        }
        vocab::TTxtTable table;
        ASSERT_EQ(table.LoadTable(dir.Write("random.txt", bytes)).Status, vocab::TLoadStatus::Loaded);
        // Were the file taken for the other encoding, both counts could agree and yet test the
        // wrong path.
        ASSERT_EQ(table.Encoding, alphabet.Encoding);
        for (const bool questions : {true, false}) {
            SCOPED_TRACE(questions ? "questions" : "answers");
            const std::vector<std::string> expected = LettersOneByOne(table, questions);
            EXPECT_EQ(FindLetters(table, questions), expected);
            TLetterCount onTwoThreads(table.Encoding, 0);
            onTwoThreads.AddTable(table, questions);
            EXPECT_EQ(onTwoThreads.Letters(), expected) << "on two threads";
        }
    }
}

TEST(FindLetters, ReadsEveryBlockOfALargeTable)
{
    // Far more than the table keeps in one block of memory; the letters lie in the first and the last line.
    const std::string bytes = "first\t\u00E9\r\n" + Repeated("question\tanswer\r\n", 200000) + "last\t\u00F1\u00F1\r\n";
    // Keeps the test meaningful: the 200000 middle lines have 17 bytes each, 3.4 million in all,
    // and should the block size outgrow that, this fails instead of letting a small table pass.
    ASSERT_GT(bytes.size(), 2 * vocab::TTextBlocks::BlockSize);
    TTempDir dir;
    // U+00F1 leads although its code is higher, because the last line holds it twice. Skipping the
    // first block would lose U+00E9, skipping the last one U+00F1.
    EXPECT_EQ(LettersOf(dir, bytes, false), (std::vector<std::string>{"\u00F1", "\u00E9"}));
}

namespace {

std::u32string CodePoints(std::string_view utf8)
{
    std::u32string codes;
    for (const TTypedCharacter& character : TypedCharacters(utf8, TEncoding::Utf8))
        codes += character.CodePoint;
    return codes;
}

// The characters an ASCII keyboard and the bar type: each key on its own, and whatever a key typed after one of them
// joins it into, composed as the answer box composes its text.
std::set<std::u32string> TypeableWith(const std::vector<std::string>& bar)
{
    std::set<std::u32string> typeable;
    // The printable ASCII characters from space to tilde; 0x7F, the delete character, is left out.
    for (char32_t code = 0x20; code < 0x7F; ++code)
        typeable.insert(std::u32string(1, code));
    std::vector<std::u32string> keys;
    for (const std::string& key : bar)
        keys.push_back(CodePoints(key));
    typeable.insert(keys.begin(), keys.end());
    // Repeats until a pass adds nothing. A letter with two marks needs two passes: e and U+0302
    // give U+00EA in the first, and that with U+0301 gives U+1EBF in the second. Only results of a
    // single character are kept, so the set cannot grow without end.
    for (std::size_t size = 0; size != typeable.size();) {
        size = typeable.size();
        for (const std::u32string& typed : std::set(typeable))
            for (const std::u32string& key : keys)
                if (const std::u32string joined = Composed(typed + key); joined.size() == 1)
                    typeable.insert(joined);
    }
    return typeable;
}

}  // namespace

TEST(FindLetters, MarksTypeWhatTheBarCannotHoldLetterByLetter)
{
    TTempDir dir;
    const std::vector<std::string> bar = LettersOf(dir, VietnameseCountries, false);
    // Compared as a set, so that this check does not depend on how often each key is used; the
    // order matters only for the first key, checked below.
    std::set<std::string> keys(bar.begin(), bar.end());
    EXPECT_EQ(keys, (std::set<std::string>{"\u0300", "\u0301", "\u0302", "\u0303", "\u0306", "\u0309", "\u031B",
                                           "\u0323", "\u0110", "\u0111"}))
        << "the fewest: the marks, and the letters no mark makes";
    EXPECT_EQ(bar.front(), "\u0302") << "the circumflex types the most letters";

    const std::set<std::u32string> typeable = TypeableWith(bar);
    std::istringstream lines(VietnameseCountries);
    std::size_t letters = 0;
    for (std::string line; std::getline(lines, line);) {
        // getline removes only the LF. Each line of the list must therefore end in CR LF: without
        // the CR this would cut off a letter, and on an empty line pop_back is undefined.
        line.pop_back();  // the CR
        // The answer begins after the TAB. It is composed because the set holds composed
        // characters; a loose mark would be looked up on its own.
        const std::u32string answer = Composed(CodePoints(line.substr(line.find('\t') + 1)));
        for (const char32_t character : answer) {
            letters += character >= 0x80;
            EXPECT_TRUE(typeable.contains(std::u32string(1, character))) << line;
        }
    }
    // Guards against a list too poor to prove anything, since the loop above would also pass on
    // plain ASCII answers. It counts occurrences, repeated letters included.
    EXPECT_GT(letters, 2 * MaxLetters);
}
