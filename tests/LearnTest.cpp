// Learning from mistakes: the marked answer, the repeat of the missed datasets, the reversed direction, and what
// helps to type the answer: composed comparison, the bar's letters and the hint.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "quiz/AnswerIndex.h"
#include "quiz/Mistake.h"
#include "quiz/NearMiss.h"
#include "quiz/Quiz.h"

using namespace quiz;
using testing_support::NumberedDatasets;
using testing_support::OffsetCheckSolution;
using testing_support::OffsetExamEnd;
using testing_support::OffsetLoad;
using testing_support::Repeated;
using testing_support::TDrill;
using testing_support::TMessage;
using testing_support::TypedCharacters;

namespace {

// One row of the MarkAnswer table. Differing must list the ranges in the order MarkAnswer reports
// them, since the whole vector is compared.
struct TMarkCase {
    const char* Name;
    std::string Solution;
    std::string Typed;
    // Begin and end count typed characters, with the end excluded; the third value is the
    // solution's text that belongs there. {3, 3, "i"} marks a gap before the fourth typed
    // character, {3, 4, ""} a typed character too many.
    std::vector<TMarkedRange> Differing;
};

// One row of the NearMissKind table. Encoding describes the solution alone, so a row can hold a
// Windows-1252 solution next to an answer written in UTF-8.
struct TNearMissCase {
    const char* Name;
    std::string Solution;
    std::string Typed;  // in UTF-8
    // The full sentence expected, compared word for word; empty when the answer is no near miss.
    std::string Said;
    TEncoding Encoding = TEncoding::Utf8;
    // Tells NearMissKind that the solution is what was left of a longer side. Rows that leave it
    // out treat the solution as whole, so text typed past its end is an ordinary mistake.
    bool SolutionCut = false;
};

// googletest builds a new object for each test, so the quiz, its direction and what the view
// recorded start fresh there. Inside one test they persist, which is why tests that loop over rows
// set or clear them again.
class LearnTest : public ::testing::Test, protected TDrill {
protected:
    // Reads the question from the Deutsch field, which holds the side being asked in both
    // directions: for "house\tHaus" that is "house" forwards and "Haus" reversed.
    std::string Question() const { return View.Text(TDisplay::Deutsch); }
};

}  // namespace

// The ranges are the smallest edits that turn the typed text into the solution. Positions are in
// characters, not bytes, so an answer with umlauts or Japanese text is marked at the letter the
// learner sees.
TEST(MarkAnswer, MarksOnlyTheCharactersThatDiffer)
{
    // In "bruke" for "Brücke" the typed characters are b, r, u, k, e: position 0 should be "B",
    // and position 2, the u, stands where "üc" belongs. When a character is doubled, the second
    // one is marked: in "Apffel" the f at 3, in "die  Brücke" the space at 4.
    const std::vector<TMarkCase> cases{
        {"case", "Apfel", "apfel", {{0, 1, "A"}}},
        {"trailing space", "Aprikose", "Aprikose ", {{8, 9, ""}}},
        {"missing trailing space", "Apfel ", "Apfel", {{5, 5, " "}}},
        {"missing first word", "die Brücke", "Brücke", {{0, 0, "die "}}},
        {"doubled space", "die Brücke", "die  Brücke", {{4, 5, ""}}},
        {"no-break space", "a b", "a\u00A0b", {{1, 2, " "}}},
        {"missing letter", "Aprikose", "Aprkose", {{3, 3, "i"}}},
        {"extra letter", "Apfel", "Apffel", {{3, 4, ""}}},
        {"wrong letter", "Apfel", "Apfal", {{3, 4, "e"}}},
        {"two places", "Brücke", "bruke", {{0, 1, "B"}, {2, 3, "üc"}}},
        {"non-Latin script", "猫です", "犬です", {{0, 1, "猫"}}},
        {"Cyrillic case", "Дом", "дом", {{0, 1, "Д"}}},
        {"empty answer", "Haus", "", {{0, 0, "Haus"}}},
        {"answer to an empty solution", "", "x y", {{0, 3, ""}}},
    };
    for (const TMarkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TMarkedAnswer answer = MarkAnswer(c.Solution, TEncoding::Utf8, TypedCharacters(c.Typed, TEncoding::Utf8));
        EXPECT_EQ(answer.Differing, c.Differing);
        // Typed keeps one entry for each character of the answer, whether it is marked or not, so
        // that the ranges can index it. "犬です" gives 3 entries although it takes 9 bytes in UTF-8.
        EXPECT_EQ(answer.Typed.size(), SplitCharacters(c.Typed, TEncoding::Utf8).size());
        EXPECT_FALSE(answer.Cut);
    }
}

// A typed character carries both its code point and its bytes in the list's encoding. The
// comparison with the solution goes by those bytes, while the code point is what remains for
// showing.
TEST(MarkAnswer, ComparesInTheFilesEncoding)
{
    // "café" in Windows-1252 against "cafe" and a character the encoding lacks.
    std::vector<TTypedCharacter> typed{{U'c', "c"}, {U'a', "a"}, {U'f', "f"}, {U'\u00E9', "\xE9"}};
    // The solution's last byte, E9, equals the bytes of the typed é, so nothing differs even
    // though the solution is not valid UTF-8.
    EXPECT_TRUE(MarkAnswer("caf\xE9", TEncoding::Windows1252, typed).Differing.empty());
    // A character the encoding cannot express has no bytes, given as nullopt. It can match nothing
    // in the solution, so position 3 is marked and E9 is given as what belongs there.
    typed.back() = {U'\u0436', std::nullopt};
    const TMarkedAnswer answer = MarkAnswer("caf\xE9", TEncoding::Windows1252, typed);
    EXPECT_EQ(answer.Differing, (std::vector<TMarkedRange>{{3, 4, "\xE9"}}));
    // The code point survives in Typed even without bytes, so the learner still sees the ж that
    // was typed.
    EXPECT_EQ(answer.Typed, U"caf\u0436");
}

// Both the marked text and the ranges stop at MaxComparedCharacters, and Cut reports that
// something was left off. This bounds the work and the size of the result for a huge pasted
// answer.
TEST(MarkAnswer, ALongAnswerIsCutAtTheComparedLength)
{
    const TMarkedAnswer answer =
        MarkAnswer("a", TEncoding::Utf8, TypedCharacters(Repeated("a", 100000), TEncoding::Utf8));
    EXPECT_TRUE(answer.Cut);
    EXPECT_EQ(answer.Typed.size(), MaxComparedCharacters);
    // The first "a" matches the one-letter solution. What follows, up to the limit and not up to
    // 100000, forms a single range with nothing to put in its place.
    EXPECT_EQ(answer.Differing, (std::vector<TMarkedRange>{{1, MaxComparedCharacters, ""}}));
}

// A sentence is given when the named kinds together explain the whole difference; one further
// difference makes it empty. Several kinds are joined in a fixed order, with capital letters first
// and spaces last, so "die brucke " for "Die Brücke" names capitals, accents and the space at the
// end. Texts that differ merely in composed or decomposed form get no sentence either.
TEST(NearMissKind, NamesOnlyWhatAloneDiffers)
{
    const std::string accents = "Only accents or other marks on letters differ.";
    // Exactly as many bytes as the file keeps of a side, so this solution can stand both for a
    // whole side and for one that was cut.
    const std::string longSolution = Repeated("a", vocab::MaxSideLength);
    // The rows about the cut depend on byte counts. 254 times "a" plus "e" fills the 255 bytes, so
    // the accent of a decomposed é would have been lost and "é!" is accepted as going on. 127
    // times "ж" takes 254 bytes, and another two-byte letter no longer fits. 253 times "a" plus
    // "ß" also makes 255, but typing "ss" ends there too, so that row names the ß and does not
    // mention the cut.
    const std::vector<TNearMissCase> cases{
        {"case", "Baum", "baum", "Only capital letters differ."},
        {"capital sharp s", "STRAẞE", "straße", "Only capital letters differ."},
        {"Cyrillic case", "Дом", "дом", "Only capital letters differ."},
        {"accent left out", "Häuser", "Hauser", accents},
        {"another accent", "café", "cafè", accents},
        {"Greek accent", "καλά", "καλα", accents},
        {"Cyrillic diaeresis", "ёж", "еж", accents},
        {"comma below left out", "știu", "stiu", accents},
        {"case and accent", "Häuser", "hauser", "Only capital letters and accents or other marks on letters differ."},
        {"a stroke is no accent", "łódź", "lodz", ""},
        {"cedilla for comma below", "știință", "ştiinţă", ""},
        {"Japanese voicing mark", "がっこう", "かっこう", ""},
        {"Devanagari vowel sign", "कि", "क", ""},
        {"composed otherwise", "Brücke", "Bru\u0308cke", ""},
        {"space at the end", "railway station ", "railway station", "Only spaces at the end differ."},
        {"space at the start", "Haus", " Haus", "Only spaces at the start differ."},
        {"spaces at both ends", " Haus ", "Haus", "Only spaces at both ends differ."},
        {"doubled space", "die Brücke", "die  Brücke", "Only spaces between the words differ."},
        {"no-break space", "a b", "a\u00A0b", "Only spaces between the words differ."},
        {"tab", "a b", "a\tb", "Only spaces between the words differ."},
        {"spaces inside and at the end", "die Brücke", "dieBrücke ",
         "Only spaces at the end and between the words differ."},
        {"all three", "Die Brücke", "die brucke ",
         "Only capital letters, accents or other marks on letters and spaces at the end differ."},
        {"another word", "Baum", "Haus", ""},
        {"a letter missing", "Brücke", "Brcke", ""},
        {"Chinese", "猫", "狗", ""},
        {"nothing typed", "Haus", "", ""},
        {"Windows-1252 accent", "caf\xE9", "cafe", accents, TEncoding::Windows1252},
        {"Windows-1252 case", "\xC9T\xC9", "été", "Only capital letters differ.", TEncoding::Windows1252},
        {"long answer within the compared length", longSolution, Repeated("A", vocab::MaxSideLength),
         "Only capital letters differ."},
        {"long answer past the compared length", "a", "a" + Repeated(" ", MaxComparedCharacters), ""},

        // Sharp s is a letter of its own, whose capital is ẞ.
        {"ß written as ss", "Fußball", "Fussball", "Only ß written as ss differs."},
        {"capital ß written as SS", "STRAẞE", "STRASSE", "Only ß written as ss differs."},
        {"ß written as ss in capitals", "Straße", "STRASSE", "Only capital letters and ß written as ss differ."},
        {"ss written as ß", "Strasse", "Straße", "Only ss written as ß differs."},
        {"ß for a single s", "Fußball", "Fusball", ""},
        {"Windows-1252 ß", "Gro\xDF", "gross", "Only capital letters and \xDF written as ss differ.",
         TEncoding::Windows1252},
        // In Turkish İ and I are two letters, the capitals of i and ı.
        {"dotless capital for İ", "İzlanda", "Izlanda",
         "Only dotted and dotless i differ: İ and I are different letters."},
        {"small i for İ", "İzlanda", "izlanda", "Only capital letters differ."},
        {"small ı for I", "Irmak", "ırmak", "Only capital letters differ."},
        {"i for ı", "ırmak", "irmak", "Only dotted and dotless i differ: ı and i are different letters."},
        {"ı for İ", "İstanbul", "ıstanbul",
         "Only capital letters and dotted and dotless i differ: İ and ı are different letters."},
        {"English I", "Italy", "italy", "Only capital letters differ."},
        {"dotless i and a cedilla", "Işık", "Isik",
         "Only accents or other marks on letters and dotted and dotless i differ: ı and i are different letters."},
        // ς ends a Greek word where σ stands inside it; Σ is the capital of both.
        {"medial sigma at the end", "λόγος", "λόγοσ", "Only final and medial sigma differ."},
        {"final sigma inside", "σοφία", "ςοφία", "Only final and medial sigma differ."},
        {"capital sigma", "ΛΌΓΟΣ", "λόγος", "Only capital letters differ."},
        // A ligature is two letters drawn as one.
        {"ligature typed", "fix", "ﬁx", "Only separate letters written as ligatures differ."},
        {"ligature in the list", "ﬆop", "stop", "Only ligatures written as separate letters differ."},
        {"ligature and case", "Fix", "ﬁx", "Only capital letters and separate letters written as ligatures differ."},
        {"Dutch ij", "ĳs", "ijs", "Only ligatures written as separate letters differ."},
        // Typographic apostrophes, quotes and dashes against the keyboard's.
        {"curly apostrophe", "l’eau", "l'eau", "Only the forms of apostrophes or quotes differ."},
        {"straight apostrophe for a curly one", "rock 'n' roll", "rock ’n’ roll",
         "Only the forms of apostrophes or quotes differ."},
        {"curly quotes", "“Hi”", "\"Hi\"", "Only the forms of apostrophes or quotes differ."},
        {"Ukrainian apostrophe", "пʼять", "п'ять", "Only the forms of apostrophes or quotes differ."},
        {"Japanese quotes", "「はい」", "\"はい\"", "Only the forms of apostrophes or quotes differ."},
        {"apostrophe for a double quote on the keyboard", "it's", "it\"s", ""},
        {"en dash", "Jean–Paul", "Jean-Paul", "Only the forms of dashes differ."},
        {"em dash", "Ελληνικά — Αγγλικά", "Ελληνικά - Αγγλικά", "Only the forms of dashes differ."},
        {"a dash for an apostrophe", "l’eau", "l-eau", ""},
        {"Windows-1252 apostrophe", "rock \x92n\x92 roll", "rock 'n' roll",
         "Only the forms of apostrophes or quotes differ.", TEncoding::Windows1252},
        // A letter of another script that looks the same, named from ICU's confusable data.
        {"Greek o typed", "coffee", "cοffee", "Only look-alike letters of another script differ: your ο is Greek."},
        {"Cyrillic o in the list", "cоffee", "coffee",
         "Only look-alike letters of another script differ: the list's о is Cyrillic."},
        {"Latin letters for Cyrillic", "сор", "cop",
         "Only look-alike letters of another script differ: your c, o and p are Latin."},
        {"Greek capital for a small Latin letter", "OK", "οK",
         "Only capital letters and look-alike letters of another script differ: your ο is Greek."},
        {"two scripts", "cafe", "саfе",
         "Only look-alike letters of another script differ: your с, а and е are Cyrillic."},
        {"Ukrainian i typed in Latin", "міст", "мiст",
         "Only look-alike letters of another script differ: your i is Latin."},
        {"Greek o in a Windows-1252 list", "coffee", "cοffee", "Only look-alike letters of another script differ.",
         TEncoding::Windows1252},
        {"look-alikes of one script", "Iol", "lol", ""},
        {"unlike letters of another script", "coffee", "cлffee", ""},
        // What the file cut off is no difference.
        {"past the cut", longSolution, longSolution + "bc", "The list's answer is cut off at 255 bytes; yours goes on.",
         TEncoding::Utf8, true},
        {"past the cut in capitals", longSolution, Repeated("A", vocab::MaxSideLength) + "BC",
         "Only capital letters differ. The list's answer is cut off at 255 bytes; yours goes on.", TEncoding::Utf8,
         true},
        {"the cut took an accent", Repeated("a", 254) + "e", Repeated("a", 254) + "é!",
         "The list's answer is cut off at 255 bytes; yours goes on.", TEncoding::Utf8, true},
        {"Cyrillic past the cut", Repeated("ж", 127), Repeated("ж", 130),
         "The list's answer is cut off at 255 bytes; yours goes on.", TEncoding::Utf8, true},
        {"another letter before the cut", longSolution, Repeated("a", 200) + "b" + Repeated("a", 60), "",
         TEncoding::Utf8, true},
        {"shorter than the cut", longSolution, Repeated("a", 200), "", TEncoding::Utf8, true},
        {"ß written as ss at the cut", Repeated("a", 253) + "ß", Repeated("a", 253) + "ss",
         "Only ß written as ss differs.", TEncoding::Utf8, true},
        {"more than an uncut answer", "Haus", "Hausboot", ""},
    };
    for (const TNearMissCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // UTF-8 is passed for the typed text in each row; c.Encoding belongs to the solution. The
        // sentence comes back in the list's encoding: for "Gro\xDF" it contains the single byte
        // DF, and for the Greek ο in a Windows-1252 list, which has no such letter, the sentence
        // ends without naming it.
        EXPECT_EQ(NearMissKind(c.Solution, c.Encoding, TypedCharacters(c.Typed, TEncoding::Utf8), c.SolutionCut),
                  c.Said);
    }
}

// A wrong answer that belongs to another line names that line's question. The lookup comes after
// the near-miss kinds, takes the first matching line, and uses the side and the table of the quiz
// that is running.
TEST_F(LearnTest, AnAnswerToAnotherLineNamesItsQuestion)
{
    // The list is built to collide: "Holz" answers both wood and timber, "Baum" and "baum" differ
    // by case alone, and the last line has no tab, so it is asked as an invalid dataset.
    StartCheck("house\tHaus\r\ntree\tBaum\r\nwood\tHolz\r\nforest\tWald\r\ntimber\tHolz\r\nbeam\tbaum\r\nno tab\r\n");
    // The first question is house, so this is wrong here but is exactly the answer of the second
    // line.
    Answer("Baum");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "That is the answer to: tree");
    EXPECT_EQ(Question(), "house") << "the question stays";
    // This answers house and moves on to tree. "Holz", "baum" and "Hund" below are all wrong
    // answers to tree.
    Answer("Haus");
    Answer("Holz");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "That is the answer to: wood") << "the first line with it";
    // "baum" is the exact answer to beam and also a case slip for the "Baum" wanted here. The
    // second reading wins, because it tells the learner how close the answer was.
    Answer("baum");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "Only capital letters differ.") << "the kind comes first";
    Answer("Hund");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "");
    // From here the answers are right, one for each of tree, wood, forest, timber and beam, to
    // arrive at the line without a tab.
    Answer("Baum");
    Answer("Holz");
    Answer("Wald");
    Answer("Holz");
    Answer("baum");
    ASSERT_EQ(Question(), vocab::InvalidQuestion);
    // On an invalid line a wrong answer gets neither a near-miss kind nor another line's question.
    Answer("x");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "");

    // Reversed, the other side is looked up, in the quiz that now runs.
    Quiz.SetReverse(true);
    // The direction set above takes effect with this start. "Haus" is now asked and "house"
    // wanted, so "tree" is found as the answer to "Baum".
    StartCheck("house\tHaus\r\ntree\tBaum\r\n");
    Answer("tree");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "That is the answer to: Baum");
    // "Haus" is the text of the question on show. It is not on the side being typed, so the lookup
    // finds no line for it.
    Answer("Haus");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "");

    // The typing is composed; an answer stored decomposed is found all the same.
    Quiz.SetReverse(false);
    // The file holds u followed by a combining diaeresis, while the answer below uses the single
    // character ü. They match because the lookup compares composed forms, not the raw bytes of the
    // file.
    StartCheck("house\tHaus\r\nbridge\tBru\u0308cke\r\n");
    Answer("Br\u00FCcke");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "That is the answer to: bridge");
}

// The file keeps MaxSideLength bytes of a side: typed whole, the answer is named as cut, whichever side is asked.
TEST_F(LearnTest, AnAnswerTheFileCutIsNamedSo)
{
    // 40 times 8 characters make 320 bytes. Cutting at 255 leaves 31 full groups and "abcdefg", so
    // the kept part ends in a letter and no question of trailing spaces comes in.
    const std::string whole = Repeated("abcdefg ", 40);
    const std::string kept = whole.substr(0, vocab::MaxSideLength);
    // The long text stands once on each side, so that each direction meets a cut answer. The third
    // line holds a side of exactly 255 bytes, which lost nothing.
    const std::string list = "long\t" + whole + "\r\n" + whole + "\tlong\r\nshort\t" + kept + "\r\n";
    const std::string cut = "The list's answer is cut off at 255 bytes; yours goes on.";
    StartCheck(list);
    Answer(whole);
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, cut);
    // The kept part is the solution as far as the quiz knows it, so it counts as right and the
    // check moves on to the second line.
    Answer(kept);
    Answer("long");
    // Same length as the cut side, but this one was not cut. One character more is therefore
    // plainly wrong and gets no message about the cut.
    Answer(kept + "x");
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, "") << "a side of 255 bytes in the file is whole";

    Quiz.SetReverse(true);
    StartCheck(list);
    // Reversed, the first line asks the long text and wants "long". The second line then asks
    // "long" and wants the cut side.
    Answer("long");
    Answer(whole);
    EXPECT_EQ(View.MarkedAnswers.back().NearMiss, cut) << "the question side, reversed";
}

namespace {

// How a table row starts its quiz; a check asks the first line first.
enum class TStartedAs { Check, Reverse, Exam, Repeat };

// One row for the rule that lines with the same question share their answers. Typed is the answer
// given to the first question of the quiz, or of the repeat.
struct TSameQuestionCase {
    const char* Name;
    TStartedAs Start;
    std::string Bytes;
    std::string Typed;
    // Whether the answer counts as right; a right one must also leave no marked answer behind.
    bool Right;
};

// Lines that ask "ab" with other answers, and one line that asks something else.
const std::string AbLines = "ab\toff\r\nab\tfrom\r\nab\tas from\r\ncd\taway\r\n";

}  // namespace

// Two lines that ask the same leave the learner no way to know which answer is wanted: each counts.
TEST_F(LearnTest, AnAnswerOfAnyLineAskingTheSameCountsAsRight)
{
    // The first draw of seed 1 asks a line of the composed question.
    const std::string examLines =
        Repeated("\u00E4b\tplain\r\n", 8) + "\u00E4b\tfrom\r\na\u0308b\tumlaut\r\ncd\taway\r\n";
    // clang-format off
    const std::vector<TSameQuestionCase> cases{
        {"check, its own", TStartedAs::Check, AbLines, "off", true},
        {"check, another line's", TStartedAs::Check, AbLines, "from", true},
        {"check, a later line's", TStartedAs::Check, AbLines, "as from", true},
        {"check, of another question", TStartedAs::Check, AbLines, "away", false},
        {"check, nobody's", TStartedAs::Check, AbLines, "to", false},
        {"check, a case near miss of another", TStartedAs::Check, AbLines, "From", false},
        {"question composed on one line, decomposed on another", TStartedAs::Check,
         "Br\u00FCcke\tbridge\r\nBru\u0308cke\tdeck\r\n", "deck", true},
        {"answer stored decomposed", TStartedAs::Check, "ab\toff\r\nab\tKu\u0308che\r\n", "K\u00FCche", true},
        {"answer typed decomposed", TStartedAs::Check, "ab\toff\r\nab\tK\u00FCche\r\n", "Ku\u0308che", true},
        {"Windows-1252, the same bytes", TStartedAs::Check, "Stra\xDF" "e\tstreet\r\nStra\xDF" "e\troad\r\n", "road",
         true},
        {"reversed, another line's", TStartedAs::Reverse, "off\tab\r\nfrom\tab\r\naway\tcd\r\n", "from", true},
        {"reversed, of another question", TStartedAs::Reverse, "off\tab\r\nfrom\tab\r\naway\tcd\r\n", "away", false},
        {"reversed, what only the other side shares", TStartedAs::Reverse, "ab\toff\r\ncd\toff\r\n", "cd", true},
        {"reversed, not the forward question's", TStartedAs::Reverse, "ab\toff\r\nab\tfrom\r\n", "ab", true},
        {"exam, another line's", TStartedAs::Exam, examLines, "from", true},
        {"exam, a decomposed question's", TStartedAs::Exam, examLines, "umlaut", true},
        {"exam, of another question", TStartedAs::Exam, examLines, "away", false},
        {"repeat, another line's", TStartedAs::Repeat, AbLines, "as from", true},
        {"repeat, of another question", TStartedAs::Repeat, AbLines, "away", false},
    };
    // clang-format on
    for (const TSameQuestionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the quiz starts, because a quiz keeps the direction it began with. Assigning
        // it for each row also undoes the reversal of the row before.
        Quiz.SetReverse(c.Start == TStartedAs::Reverse);
        if (c.Start == TStartedAs::Exam) {
            Seed = 1;
            StartExam(c.Bytes);
        } else {
            StartCheck(c.Bytes);
            if (c.Start == TStartedAs::Repeat) {
                // Nobody's answer, so the first line becomes a mistake. Ending the quiz early
                // still makes it available to the repeat, which then asks that one line.
                Answer("missed");
                Quiz.EndQuiz();
                Quiz.RepeatMistakes();
            }
        }
        if (c.Start == TStartedAs::Exam) {
            // Guards the exam rows: were another line drawn first, the answers below would be
            // judged against the wrong question and the rows would prove nothing.
            ASSERT_EQ(Question(), "\u00E4b");
        }
        // Counted after the start, since marked answers pile up over the rows and a repeat row has
        // already added "missed". Right means that the number does not grow.
        const std::size_t mistakes = View.MarkedAnswers.size();
        Answer(c.Typed);
        EXPECT_EQ(View.MarkedAnswers.size() == mistakes, c.Right);
        // Each start, the repeat's included, counts from zero, so one right answer at the first
        // try gives 1.
        EXPECT_EQ(Quiz.CorrectCount(), c.Right ? 1 : 0);
    }
}

// After a wrong answer the view is told the other answers that would have counted, at most three
// by name and the rest as a number.
TEST_F(LearnTest, AWrongAnswerNamesTheOtherRightAnswersOfItsQuestion)
{
    // One hundred lines with the same question, to reach the point where the search for other
    // answers stops counting.
    std::string crowded;
    for (int i = 1; i <= 100; ++i)
        crowded += "ab\tanswer " + std::to_string(i) + "\r\n";
    // With "off" wanted and a to e also right, three are named and "2 more" remain. The crowded
    // list names three and says "at least 29", 32 in all where 99 exist, so that number is a lower
    // bound. Duplicates are judged in composed form: both spellings of Küche equal the solution
    // and are left out, and "from" appears once.
    const std::vector<std::tuple<const char*, bool, std::string, std::string>> cases{
        {"a few", false, AbLines, "Also right: from, as from"},
        {"many", false, "ab\toff\r\nab\ta\r\nab\tb\r\nab\tc\r\nab\td\r\nab\te\r\ncd\tf\r\n",
         "Also right: a, b, c and 2 more"},
        {"each once, and not its own", false,
         "ab\tK\u00FCche\r\nab\tfrom\r\nab\tKu\u0308che\r\nab\tfrom\r\nab\tK\u00FCche\r\n", "Also right: from"},
        {"as the file has it", false, "ab\toff\r\nab\tKu\u0308che\r\n", "Also right: Ku\u0308che"},
        {"a question asked decomposed", false, "Br\u00FCcke\tbridge\r\nBru\u0308cke\tdeck\r\n", "Also right: deck"},
        {"one line asks it", false, "ab\toff\r\ncd\tfrom\r\n", ""},
        {"the same answer on every line", false, "ab\toff\r\nab\toff\r\n", ""},
        {"reversed", true, "off\tab\r\nfrom\tab\r\nab\tx\r\n", "Also right: from"},
        {"too many lines ask it", false, crowded, "Also right: answer 2, answer 3, answer 4 and at least 29 more"},
    };
    for (const auto& [name, reverse, bytes, said] : cases) {
        SCOPED_TRACE(name);
        Quiz.SetReverse(reverse);
        StartCheck(bytes);
        Answer("wrong");
        // Must stop the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(View.MarkedAnswers.empty());
        EXPECT_EQ(View.MarkedAnswers.back().AlsoRight, said);
    }
}

TEST_F(LearnTest, ThatIsTheAnswerToNeverNamesTheQuestionOnShow)
{
    // Before every answer of a question counted, "from" here was wrong and said "That is the answer to: ab".
    StartCheck("ab\toff\r\nab\tfrom\r\ncd\tfrom\r\n");
    // Wanted is "off", but the second line asks the same "ab", so "from" is right, and the quiz
    // goes on to that second line.
    Answer("from");
    EXPECT_TRUE(View.MarkedAnswers.empty());
    EXPECT_EQ(Question(), "ab") << "the second line";

    // Should the verdict not have looked, the line an answer belongs to still asks something else.
    vocab::TTxtTable table;
    table.LoadTable(Dir.Write("lines.txt", "ab\toff\r\nab\tfrom\r\ncd\tfrom\r\n"));
    std::atomic<bool> stop = false;
    const std::unique_ptr<TAnswerSearch> search = TAnswerSearch::Build(table.SharingCopy(), false, stop);
    // Build can return a null pointer, so this must hold before the search is used.
    ASSERT_TRUE(search);
    EXPECT_EQ(search->LineAnswered(0, "from"), 2);
    EXPECT_EQ(search->LineAnswered(0, "off"), std::nullopt);
    // The flag is raised before the build starts, so the outcome does not depend on timing.
    stop = true;
    EXPECT_FALSE(TAnswerSearch::Build(table.SharingCopy(), false, stop)) << "a stopped build gives nothing";
}

// The index stores hashes and dataset numbers, not the texts. A hash narrows the search, and the
// caller's predicate decides whether the text really is the same.
TEST(TextIndex, FindsEveryTextOfALargeTableInFileOrderAndLooksAtNothingElse)
{
    // Texts are numbered by i modulo 4900, so entries 4900 to 4999 repeat the texts of 0 to 99,
    // and a search must return the earlier of the two.
    constexpr std::uint32_t Count = 5000;
    std::vector<std::string> texts;
    std::vector<TTextIndex::TEntry> entries;
    for (std::uint32_t i = 0; i < Count; ++i) {
        texts.push_back("answer " + std::to_string(i % (Count - 100)));  // the last 100 repeat earlier ones
        entries.push_back({TTextIndex::HashOf(texts.back()), 0, i});
    }
    std::vector<TTextIndex::TEntry> scratch;
    // The entries are moved into the index and not used afterwards. The texts have to stay,
    // because the predicate below reads them by dataset number.
    const TTextIndex index(std::move(entries), scratch);
    int looked = 0;
    // Counts each call of the predicate in looked, which shows how many candidates the index
    // offered for a hash.
    const auto find = [&](const std::string& text) {
        return index.FindIf(TTextIndex::HashOf(text), [&](const TTextIndex::TEntry& entry) {
            ++looked;
            return texts[entry.Dataset] == text;
        });
    };
    for (std::uint32_t i = 0; i < Count; ++i)
        ASSERT_EQ(find(texts[i]), i % (Count - 100)) << i;
    // A beginning shared by all the texts is still not a match; the whole text counts.
    EXPECT_EQ(find("answer"), std::nullopt);
    EXPECT_EQ(find(""), std::nullopt);
    looked = 0;
    find("answer 17");
    // "answer 17" is stored for 17 and for 4917. The predicate accepts the first, so the search
    // ends after one look.
    EXPECT_EQ(looked, 1) << "only the texts of the same hash are looked at";
    looked = 0;
    // The counter is raised before the comparison, so it is 1 and then 2 and the predicate never
    // accepts. The search has to go through all entries with this hash.
    index.FindIf(TTextIndex::HashOf("answer 17"), [&](const TTextIndex::TEntry&) { return ++looked == 0; });
    EXPECT_EQ(looked, 2) << "the first and the repeated one";

    // The predicate accepts whatever it is given, so finding nothing here means that an empty
    // index offers no entry at all.
    const TTextIndex empty;
    EXPECT_EQ(empty.FindIf(TTextIndex::HashOf(""), [](const TTextIndex::TEntry&) { return true; }), std::nullopt);
}

TEST_F(LearnTest, AWrongAnswerGoesUnderTheSolutionInCheckAndExam)
{
    StartCheck("house\tHaus\r\n");
    Answer("Haus ");
    // The solution appears as a message of its own, while the marked answer is recorded
    // separately. The extra space, invisible in plain text, shows up as the range from 4 to 5.
    EXPECT_EQ(View.Messages, (std::vector<TMessage>{{"Solution : Haus", OffsetCheckSolution}}));
    ASSERT_EQ(View.MarkedAnswers.size(), 1u);
    EXPECT_EQ(View.MarkedAnswers[0].Typed, U"Haus ");
    EXPECT_EQ(View.MarkedAnswers[0].Differing, (std::vector<TMarkedRange>{{4, 5, ""}}));

    // Starts while the check is still waiting for the right answer to its one line; the exam
    // simply takes its place.
    StartExam(NumberedDatasets(10));
    Answer("wrong");
    EXPECT_EQ(View.Messages.back().Dx, 150);
    EXPECT_EQ(View.MarkedAnswers.back().Typed, U"wrong");
}

// A line counts as missed when its first try was wrong, however many tries follow. Each repeat is
// itself a check and collects its own mistakes.
TEST_F(LearnTest, ACheckWithMistakesCanBeRepeatedUntilNoneAreLeft)
{
    StartCheck("house\tHaus\r\ntree\tBaum\r\nbridge\tBrücke\r\nstone\tStein\r\n");
    EXPECT_FALSE(View.RepeatEnabled);
    Answer("Haus");
    Answer("baum");
    EXPECT_FALSE(View.RepeatEnabled) << "not before the check ends";
    // The second miss of the same line. The ending still speaks of two lines, tree and bridge, and
    // two of four at the first try make 50%.
    Answer("baum");
    Answer("Baum");
    Answer("Bruecke");
    Answer("Brücke");
    Answer("Stein");
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 50% correct answers.\n2 lines were missed "
                                         "at the first try: Action > Repeat mistakes asks them again.");
    EXPECT_TRUE(View.RepeatEnabled);
    // The table of the check is unloaded at its end, so the repeat must rely on data kept apart
    // from it.
    EXPECT_FALSE(Quiz.Table().TableLoaded()) << "the check is over";

    // From the table in memory, even with the file gone.
    std::filesystem::remove(Dir.Path / "words.txt");
    // Remembers where the repeat's entries begin, so that the comparison covers exactly what the
    // repeat writes and in which order.
    const std::size_t from = View.Log.size();
    Quiz.RepeatMistakes();
    EXPECT_EQ(std::vector<std::string>(View.Log.begin() + from, View.Log.end()),
              (std::vector<std::string>{"clear", "Deutsch=tree", "enable", "Action=Mistakes : words.txt", "focus",
                                        "Anz_Fragen=1/2", "Anz_Richtige=0/0  (0%)"}));
    EXPECT_FALSE(View.RepeatEnabled) << "the list is in use";
    Answer("Baum");
    EXPECT_EQ(Question(), "bridge");
    EXPECT_EQ(View.Text(TDisplay::Anz_Fragen), "2/2");
    // One miss out of two questions: the repeat ends with 50%, and "bridge" alone is left for the
    // next one.
    Answer("Brucke");
    Answer("Brücke");
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 50% correct answers.\n1 line was missed at "
                                         "the first try: Action > Repeat mistakes asks it again.");
    ASSERT_TRUE(View.RepeatEnabled);

    // A repeat of the repeat asks what it missed.
    Quiz.RepeatMistakes();
    EXPECT_EQ(Question(), "bridge");
    EXPECT_EQ(View.Text(TDisplay::Anz_Fragen), "1/1");
    Answer("Brücke");
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 100% correct answers.");
    EXPECT_FALSE(View.RepeatEnabled);

    const std::size_t ended = View.Log.size();
    Quiz.RepeatMistakes();
    // An unchanged log shows that the call touched nothing in the view, not even to clear it.
    EXPECT_EQ(View.Log.size(), ended) << "nothing to repeat";
}

// An exam draws its questions, so the order asked can differ from the order in the file. The
// repeat follows the former.
TEST_F(LearnTest, AnExamsMistakesAreRepeatedInTheOrderAsked)
{
    StartExam(NumberedDatasets(30));
    std::vector<std::string> missed;
    for (int k = 1; k <= 10; ++k) {
        // Questions 2, 5 and 9 are answered wrong, which leaves gaps between the mistakes.
        const bool right = k != 2 && k != 5 && k != 9;
        // Must be read before the answer is given, because in an exam a wrong answer also moves on
        // to the next question.
        if (!right)
            missed.push_back(Question());
        AnswerNumbered(right);
    }
    ASSERT_TRUE(View.RepeatEnabled);
    Quiz.RepeatMistakes();
    EXPECT_EQ(View.Text(TDisplay::Action), "Mistakes : words.txt");
    // The mistakes of an exam are asked as a check, where a wrong answer is asked again.
    EXPECT_EQ(Quiz.QuizMode(), TQuizMode::qmCheck);
    std::vector<std::string> asked;
    // The table is unloaded when the last question is answered, which ends the loop. It relies on
    // each answer being right, since a check stays on a line that was answered wrong.
    while (Quiz.Table().TableLoaded()) {
        asked.push_back(Question());
        AnswerNumbered(true);
    }
    EXPECT_EQ(asked, missed);
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 100% correct answers.");
}

// The old mistakes stay available as long as no new quiz is really running. Cancelling the dialog
// or naming a file that does not exist must not lose them.
TEST_F(LearnTest, ANewQuizReplacesTheMistakesOnlyOnceItStarts)
{
    StartCheck("house\tHaus\r\ntree\tBaum\r\n");
    Answer("x");
    Answer("Haus");
    Answer("Baum");
    ASSERT_TRUE(View.RepeatEnabled);

    Quiz.Abfragen1Click();  // the dialog is cancelled
    Start(TQuizMode::qmExam, (Dir.Path / "missing.txt").string());
    EXPECT_TRUE(View.RepeatEnabled) << "no new quiz started";

    StartCheck("stone\tStein\r\n");
    // The list is dropped at the start of the new check, not at its end; a new check without
    // mistakes then leaves nothing to repeat.
    EXPECT_FALSE(View.RepeatEnabled);
    Answer("Stein");
    EXPECT_FALSE(View.RepeatEnabled) << "the new check had no mistakes";
    const std::size_t ended = View.Log.size();
    Quiz.RepeatMistakes();
    EXPECT_EQ(View.Log.size(), ended);
}

TEST_F(LearnTest, ReverseAsksTheSolutionSideAndKeepsInvalidLinesAsTheyAre)
{
    Quiz.SetReverse(true);
    // The line without a tab stands in the middle, so the test passes through it and on to a valid
    // line.
    StartCheck("house\tHaus\r\nno tab\r\ntree\tBaum\r\n");
    EXPECT_EQ(Question(), "Haus");
    EXPECT_EQ(View.Text(TDisplay::Action), "Check : words.txt (reversed)");
    Quiz.SetReverse(false);  // the running check stays reversed
    // The text of the question itself is wrong as an answer. The solution shown is "house",
    // although reversal was switched off in the meantime.
    Answer("Haus");
    EXPECT_EQ(View.Messages.back(), (TMessage{"Solution : house", OffsetCheckSolution}));
    Answer("house");
    EXPECT_EQ(Question(), vocab::InvalidQuestion);
    // An invalid line expects an empty answer in this direction as well. It counts as right at the
    // first try.
    Answer("");
    EXPECT_EQ(Question(), "Baum");
    Answer("tree");
    // Two of three lines were right at the first try, 66.67%, which is shown as 66: the percentage
    // is cut down, not rounded.
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 66% correct answers.\n1 line was missed at "
                                         "the first try: Action > Repeat mistakes asks it again.");

    // The repeat goes the way chosen when it starts, and says so; the way back says nothing.
    Quiz.RepeatMistakes();
    // The check ran reversed and asked "Haus" for this line; the repeat starts with reversal off
    // and asks the other side.
    EXPECT_EQ(Question(), "house");
    EXPECT_EQ(View.Text(TDisplay::Action), "Mistakes : words.txt");
    Quiz.SetReverse(true);
    StartExam(NumberedDatasets(10));
    EXPECT_EQ(View.Text(TDisplay::Action), "Exam : words.txt (reversed)");
}

TEST_F(LearnTest, AReversedExamWithInvalidLinesExpectsTheQuestionSide)
{
    Quiz.SetReverse(true);
    // Eight valid lines and two invalid ones, one with no tab and one with two, make the ten lines
    // an exam needs.
    StartExam(NumberedDatasets(8) + "one\r\ntwo\tTABS\tthree\r\n");
    for (int k = 1; k <= 10; ++k) {
        const std::string shown = Question();
        // An invalid line wants an empty answer. Otherwise the solution shown differs from its
        // question in the first letter alone, so putting "q" there gives the answer wanted.
        Answer(shown == vocab::InvalidQuestion ? "" : "q" + shown.substr(1));
    }
    // Compares the whole list of messages, so a single solution shown on the way, the sign of a
    // wrong answer, would fail the test.
    EXPECT_EQ(View.Messages, (std::vector<TMessage>{
                                 {"Table contains some invalid Datasets", OffsetLoad},
                                 {"You have finished your exam with 100% (mark 6) correct answers.", OffsetExamEnd}}));
}

// Composed and decomposed spellings look alike and are judged alike. What the cut at 255 bytes
// removed is not part of the solution, though, so an answer that includes it is wrong.
TEST_F(LearnTest, ADecomposedListIsJudgedByWhatItShows)
{
    struct TCase {
        const char* Name;
        std::string File;
        std::string Typed;
        bool Right;
    };
    // A side keeps 255 bytes: here the cut falls between the letter and its combining mark, which is dropped, so
    // that the solution shown and judged is the bare letter.
    const std::string bareStart = Repeated("x", vocab::MaxSideLength - 1);
    // 254 times "x" and "e" fill the 255 bytes exactly, so the two bytes of the combining accent
    // fall outside.
    const std::string cutBeforeMark = "q\t" + bareStart + "e\u0301\r\n";
    const std::vector<TCase> cases{
        {"typed composed", "peanuts\tErdnu\u0308sse\r\n", "Erdn\u00FCsse", true},
        {"typed decomposed", "peanuts\tErdn\u00FCsse\r\n", "Erdnu\u0308sse", true},
        {"cut before the mark, the bare letter", cutBeforeMark, bareStart + "e", true},
        {"cut before the mark, the letter with it", cutBeforeMark, bareStart + "\u00E9", false},
        {"Windows-1252 as before", "coffee\tcaf\xE9\r\n", "caf\xE9", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The view lives on across the rows, and the check below looks at the first message, which
        // has to be this row's.
        View.Messages.clear();
        StartCheck(c.File);
        Answer(c.Typed);
        EXPECT_EQ(Quiz.CorrectCount(), c.Right ? 1 : 0);
        ASSERT_FALSE(View.Messages.empty());
        // Each list has a single line. A right answer ends the check, so the first message is the
        // ending; a wrong one shows the solution first.
        EXPECT_EQ(View.Messages.front().Text.starts_with("Solution : "), !c.Right);
    }
}

TEST_F(LearnTest, TheBarFollowsTheSideAskedAndTheQuiz)
{
    // ß occurs on the left side alone and ü on the right alone, so the letters offered show which
    // side is being typed. The plain lines fill the list up to the ten an exam needs.
    const std::string file = "Stra\u00DFe\tstreet\r\nhouse\tHaus\r\ntree\tBaum\r\nbridge\tBr\u00FCcke\r\n"
                             "a\tb\r\nc\td\r\ne\tf\r\ng\th\r\ni\tj\r\nk\tl\r\n";
    StartCheck(file);
    EXPECT_EQ(View.Letters, (std::vector<std::string>{"\u00FC"}));
    Quiz.SetReverse(true);
    EXPECT_EQ(View.Letters, (std::vector<std::string>{"\u00FC"})) << "the running quiz goes on as it began";
    // The reversal set during the check applies from this start on: the left side is now typed, so
    // ß replaces ü.
    StartExam(file);
    EXPECT_EQ(View.Letters, (std::vector<std::string>{"\u00DF"})) << "an exam too";
    Quiz.EndQuiz();
    EXPECT_TRUE(View.Letters.empty());
}

// Only the street line is repeated, and its answer has no ü. The ü is offered all the same, so the
// bar does not give away which letters the missed answers contain.
TEST_F(LearnTest, ARepeatOffersTheLettersOfTheWholeList)
{
    StartCheck("bridge\tBr\u00FCcke\r\nstreet\tStra\u00DFe\r\n");
    Answer("Br\u00FCcke");
    Answer("Strasse");
    Answer("Stra\u00DFe");
    ASSERT_TRUE(View.RepeatEnabled);
    Quiz.RepeatMistakes();
    EXPECT_EQ(View.Letters, (std::vector<std::string>{"\u00DF", "\u00FC"}));
}

TEST_F(LearnTest, AHintHelpsInACheckAndCostsTheFirstTry)
{
    StartCheck("tree\tBaum\r\nhouse\tHaus\r\n");
    EXPECT_TRUE(View.HintEnabled);
    // A wrong letter after a right beginning: the hint keeps "B", drops the "x" and adds the next
    // letter of "Baum". With "Ba" in place, the second hint just adds the "u".
    View.Answer = "Bx";
    Quiz.Hint();
    EXPECT_EQ(View.Answer, "Ba");
    Quiz.Hint();
    EXPECT_EQ(View.Answer, "Bau");
    Answer("Baum");
    // The line counts as asked but not as correct, the same as after a wrong first try.
    EXPECT_EQ(View.Text(TDisplay::Anz_Richtige), "0/1  (0%)") << "right, but not at the first try";
    // A hint shows no solution message; the help goes into the answer field alone.
    EXPECT_TRUE(View.Messages.empty());

    // A complete answer gets nothing added and keeps its first try.
    View.Answer = "Haus";
    const std::size_t logged = View.Log.size();
    Quiz.Hint();
    // With "Haus" already complete the hint writes nothing to the view. It also costs nothing: the
    // line still counts, which gives one of two and the 50% below.
    EXPECT_EQ(View.Log.size(), logged);
    Answer("Haus");
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 50% correct answers.\n1 line was missed at "
                                         "the first try: Action > Repeat mistakes asks it again.");
    EXPECT_FALSE(View.HintEnabled);

    // The hinted line comes back with the mistakes, and the repeat can be hinted too.
    Quiz.RepeatMistakes();
    EXPECT_EQ(View.Text(TDisplay::Deutsch), "tree");
    EXPECT_EQ(View.Text(TDisplay::Anz_Fragen), "1/1");
    EXPECT_TRUE(View.HintEnabled);
}

TEST_F(LearnTest, AnExamGivesNoHint)
{
    StartExam(NumberedDatasets(10));
    EXPECT_FALSE(View.HintEnabled);
    View.Answer = "";
    // Called directly although hinting is disabled, so the quiz itself must refuse and not rely on
    // the disabled control. The question keeps its first try as well.
    Quiz.Hint();
    EXPECT_EQ(View.Answer, "");
    AnswerNumbered(true);
    EXPECT_EQ(Quiz.CorrectCount(), 1);
}

namespace {

// Plays a drill step by step: c starts a check of three lines, e an exam of ten, r repeats the mistakes, h asks for a
// hint, n is a start that does not go ahead (a cancelled file dialog, an exam too long for its file), + and - answer
// right and wrong. Gives the questions answered wrong, in order.
std::vector<std::string> Play(TDrill& drill, std::string_view steps)
{
    std::vector<std::string> wrong;
    for (const char step : steps) {
        switch (step) {
        case 'c': drill.StartCheck(NumberedDatasets(3)); break;
        case 'e': drill.StartExam(NumberedDatasets(10)); break;
        case 'r': drill.Quiz.RepeatMistakes(); break;
        case 'h': drill.Quiz.Hint(); break;
        case 'n':
            // No file name is how the cancelled dialog arrives here. The exam after it has three
            // lines, too few for its ten questions, so neither start replaces what is running.
            drill.Start(TQuizMode::qmCheck, std::nullopt);
            drill.StartExam(NumberedDatasets(3));
            break;
        // The question is noted before the answer, since an exam moves on after a wrong one. The
        // step then falls through to the shared answering, where it is not '+' and so answers
        // wrong.
        case '-': wrong.push_back(drill.View.Text(TDisplay::Deutsch)); [[fallthrough]];
        case '+': drill.AnswerNumbered(step == '+'); break;
        // Reports a mistyped step as a failure of the test instead of passing over it.
        default: ADD_FAILURE() << "no step " << step;
        }
    }
    return wrong;
}

}  // namespace

// Overruling takes back one wrong answer: the question counts as if answered right and the quiz
// moves on. If the line had already lost its first try, to a wrong answer or a hint, it stays
// among the mistakes and does not add to the correct count.
TEST(Overrule, TheOverruledAnswerCountsRightAndLeavesTheMistakes)
{
    const std::string checked = "You have finished your check with ";
    const std::string missedOne = "\n1 line was missed at the first try: Action > Repeat mistakes asks it again.";
    // One row: the steps that lead up to the overrule, what the view shows right after it, and how
    // the quiz ends when the rest is answered right.
    struct TCase {
        const char* Name;
        const char* Steps;  // ending in the wrong answer to overrule
        bool Overruled;
        std::string Counts;      // Anz_Richtige right after the overrule
        std::string QuestionNo;  // Anz_Fragen right after it
        std::string Ending;      // once every question left is answered right
        int Repeated;            // the wrong answer, counted from 0, whose question a repeat asks; -1 for no repeat
    };
    // In "c--" the first try was lost before, so the overrule moves on with 0/1, and the two lines
    // left make two of three, 66%. In "c-+-" the first line is missed for good and the second is
    // overruled, giving 1/2. Overruling the last line ends the quiz, which empties both counters.
    // An exam is already closed by its last answer, so there the overrule is refused and 90%
    // stands.
    const std::vector<TCase> cases{
        {"check, at the first try", "c-", true, "1/1  (100%)", "2/3", checked + "100% correct answers.", -1},
        {"check, at the second try", "c--", true, "0/1  (0%)", "2/3", checked + "66% correct answers." + missedOne, 0},
        {"check, after a hint", "ch-", true, "0/1  (0%)", "2/3", checked + "66% correct answers." + missedOne, 0},
        {"check, a line missed before", "c-+-", true, "1/2  (50%)", "3/3", checked + "66% correct answers." + missedOne,
         0},
        {"check, its last line", "c++-", true, "", "", checked + "100% correct answers.", -1},
        {"repeat", "c-+++r-", true, "", "", checked + "100% correct answers.", -1},
        {"exam, a middle question", "e-", true, "1/1  (100%)", "2/10",
         "You have finished your exam with 100% (mark 6) correct answers.", -1},
        {"exam, a question missed before", "e--", true, "1/2  (50%)", "3/10",
         "You have finished your exam with 90% (mark 5.5) correct answers." + missedOne, 0},
        {"exam, its last question", "e+++++++++-", false, "", "",
         "You have finished your exam with 90% (mark 5.5) correct answers." + missedOne, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new drill for each row, so no counts, mistakes or messages carry over from the row
        // before.
        TDrill d;
        const std::vector<std::string> wrong = Play(d, c.Steps);
        EXPECT_EQ(d.Quiz.Overrule(), c.Overruled);
        EXPECT_EQ(d.View.Text(TDisplay::Anz_Richtige), c.Counts);
        EXPECT_EQ(d.View.Text(TDisplay::Anz_Fragen), c.QuestionNo);
        EXPECT_FALSE(d.Quiz.Overrule()) << "once only";
        // Finishes whatever is left; when the overrule has already ended the quiz, the loop does
        // not run at all.
        while (d.View.AnswerEnabled)
            d.AnswerNumbered(true);
        EXPECT_EQ(d.View.Messages.back().Text, c.Ending);
        EXPECT_EQ(d.View.RepeatEnabled, c.Repeated >= 0);
        // The expectation above lets the test go on when it fails, so both conditions are checked
        // again. Without them, -1 would turn into a huge index.
        if (d.View.RepeatEnabled && c.Repeated >= 0) {
            d.Quiz.RepeatMistakes();
            // The entry at 0 is the question of the first wrong answer. With "1/1" below it shows
            // that the overruled question, where it is a different one, is not repeated.
            EXPECT_EQ(d.View.Text(TDisplay::Deutsch), wrong[static_cast<std::size_t>(c.Repeated)]);
            EXPECT_EQ(d.View.Text(TDisplay::Anz_Fragen), "1/1");
        }
    }
}

// The offer belongs to the latest answer alone. Whatever moves the quiz on or changes its state
// withdraws it, while a start that fails leaves both the quiz and the offer as they were.
TEST(Overrule, IsOfferedFromAWrongAnswerUntilTheNextAnswerAHintOrTheEnd)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"c", false},            // a check's start
        {"e", false},            // an exam's start
        {"c+", false},           // a right answer
        {"c-", true},            // a wrong one in a check
        {"e-", true},            // in an exam
        {"c-+++r-", true},       // in a repeat
        {"c-+", false},          // then a right one
        {"c--", true},           // then another wrong one
        {"e-+", false},          // then a right one in an exam
        {"c-h", false},          // then a hint
        {"c++-+", false},        // then the check's end
        {"c-c", false},          // then a new check
        {"c-n", true},           // then a start that does not go ahead
        {"e+++++++++-", false},  // the exam's last answer
    };
    for (const auto& [steps, offered] : cases) {
        SCOPED_TRACE(steps);
        TDrill d;
        Play(d, steps);
        EXPECT_EQ(d.View.OverruleEnabled, offered);
        // A copy, not a reference, because the log in the view may grow during the call below.
        const std::vector<std::string> log = d.View.Log;
        // The return value must agree with what the view offered, so calling it directly cannot do
        // more than the control allows.
        EXPECT_EQ(d.Quiz.Overrule(), offered);
        if (!offered) {
            EXPECT_EQ(d.View.Log, log) << "nothing to overrule changes nothing";
        }
        // Holds in both cases: either nothing was offered, or the offer has just been used up.
        EXPECT_FALSE(d.View.OverruleEnabled);
    }
}
