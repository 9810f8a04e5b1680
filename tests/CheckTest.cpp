/*
 * Plays vocabulary checks from a table given as text to the end message, with a view that records
 * what the quiz shows. Typed answers go in through the view and the Enter key; the tests then read
 * the log for the order of events, and the view's texts and messages or the quiz's counters for
 * the state. Two plain tests at the start cover the text helpers.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "TestSupport.h"
#include "quiz/Quiz.h"

using namespace quiz;
using testing_support::OffsetCheckSolution;
using testing_support::OffsetLoad;
using testing_support::TDrill;
using testing_support::TMessage;

namespace {

// The drill supplies View and Quiz. GoogleTest builds a new fixture for each test, so no log or
// running quiz carries over from one to the next.
class CheckTest : public ::testing::Test, protected TDrill {
protected:
    // Takes the log's size noted before a step, and returns what that step added; the size itself
    // as start gives an empty list.
    std::vector<std::string> LogSince(std::size_t from) const { return {View.Log.begin() + from, View.Log.end()}; }
};

}  // namespace

TEST(ProgressTexts, CountAndRoundDown)
{
    EXPECT_EQ(ProgressText(2, 3), "2/3  (66%)");
    EXPECT_EQ(ProgressText(0, 1), "0/1  (0%)");
    EXPECT_EQ(ProgressText(3, 3), "3/3  (100%)");
    EXPECT_EQ(PercentRight(1, 3), 33);
    // 99.9999 is cut to 99, so 100% is not shown while an answer is missing.
    EXPECT_EQ(PercentRight(999999, 1000000), 99);
}

TEST(FileNamePart, TakesTheTextAfterTheLastSlash)
{
    EXPECT_EQ(FileNamePart("/home/ann/words.txt"), "words.txt");
    // Only '/' separates here; a backslash or a drive-like "c:" is part of the name.
    EXPECT_EQ(FileNamePart("/home/ann/c:\\odd name.txt"), "c:\\odd name.txt");
    EXPECT_EQ(FileNamePart("plain.txt"), "plain.txt");
}

TEST_F(CheckTest, StartShowsTheFirstQuestionInOrder)
{
    StartCheck("house\tHaus\r\ntree\tBaum\r\n");
    // The log fixes the order as well as the texts. Nothing has been answered yet, and 0/0 must
    // read as 0% without a division by zero.
    EXPECT_EQ(View.Log,
              (std::vector<std::string>{"dialog", "clear", "Deutsch=house", "enable", "Action=Check : words.txt",
                                        "focus", "Anz_Fragen=1/2", "Anz_Richtige=0/0  (0%)"}));
    EXPECT_EQ(Quiz.QuizMode(), TQuizMode::qmCheck);
    EXPECT_TRUE(Quiz.Table().TableLoaded());
}

TEST_F(CheckTest, AllRightEndsWithFullMarksAndClearsTheWindow)
{
    StartCheck("a\t1\r\nb\t2\r\nc\t3\r\n");
    std::vector<std::string> asked{View.Text(TDisplay::Deutsch)};
    Answer("1");
    asked.push_back(View.Text(TDisplay::Deutsch));
    Answer("2");
    asked.push_back(View.Text(TDisplay::Deutsch));
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(View.Text(TDisplay::Anz_Fragen), "3/3");

    const std::size_t from = View.Log.size();
    Answer("3");
    // The count is brought up to date before the message, and the window is emptied only after it,
    // so the final score still stands while the message is read.
    EXPECT_EQ(LogSince(from),
              (std::vector<std::string>{"Anz_Richtige=3/3  (100%)",
                                        "info(80)=You have finished your check with 100% correct answers.",
                                        "Action=", "disable", "Deutsch=", "Anz_Fragen=", "Anz_Richtige=", "clear"}));
    EXPECT_FALSE(Quiz.Table().TableLoaded());
}

TEST_F(CheckTest, AWrongTryShowsTheSolutionAndEarnsNoCredit)
{
    StartCheck("a\t1\r\nb\t2\r\n");
    std::size_t from = View.Log.size();
    Answer("x");
    // The box is cleared after the message, ready for another try. The question is not written
    // again, as it never left.
    EXPECT_EQ(LogSince(from), (std::vector<std::string>{"Anz_Richtige=0/1  (0%)", "info(170)=Solution : 1", "clear"}));
    EXPECT_EQ(View.Text(TDisplay::Deutsch), "a") << "the question stays until its solution is typed";
    Answer("1");
    // The miss has already counted this question as asked, so typing the solution afterwards
    // changes neither number.
    EXPECT_EQ(View.Text(TDisplay::Anz_Richtige), "0/1  (0%)");
    EXPECT_EQ(View.Text(TDisplay::Anz_Fragen), "2/2");
    EXPECT_EQ(View.Text(TDisplay::Deutsch), "b");
    Answer("2");
    EXPECT_EQ(View.Messages.back(), (TMessage{"You have finished your check with 50% correct answers.\n1 line was "
                                              "missed at the first try: Action > Repeat mistakes asks it again.",
                                              80}));
}

TEST_F(CheckTest, TwoOfThreeGiveSixtySixPercent)
{
    StartCheck("a\t1\r\nb\t2\r\nc\t3");
    // "wrong" and "2" both answer b, which therefore counts as asked once and not as right: 2 of
    // 3, cut to 66%.
    for (const char* typed : {"1", "wrong", "2", "3"})
        Answer(typed);
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 66% correct answers.\n1 line was missed at "
                                         "the first try: Action > Repeat mistakes asks it again.");
    EXPECT_EQ(View.Texts[TDisplay::Anz_Richtige], "");
}

TEST_F(CheckTest, AnswersMatchOnlyByteForByte)
{
    StartCheck("Haus\thouse\r\nend\tx");
    for (const char* typed : {"House", "house ", " house", "hous"}) {
        Answer(typed);
        EXPECT_EQ(View.Messages.back(), (TMessage{"Solution : house", OffsetCheckSolution})) << typed;
    }
    View.Answer = std::nullopt;  // typed characters that the file's encoding cannot hold
    Quiz.EnglischKeyDown(TKey::Enter);
    // Four wrong spellings and the answer without a value make five misses, all at the one
    // question still on show.
    EXPECT_EQ(Quiz.FailCount(), 5);
    Answer("house");
    EXPECT_EQ(View.Text(TDisplay::Deutsch), "end");
}

TEST_F(CheckTest, InvalidLinesWarnOnceAndAreAnsweredByNothing)
{
    StartCheck("a\t1\r\nbroken\r\nalso\tbroken\tline\r\n");
    // Two of the three lines are broken, one without a tab and one with two, yet there is a single
    // warning.
    EXPECT_EQ(View.Messages, (std::vector<TMessage>{{"Table contains some invalid Datasets", OffsetLoad}}));
    EXPECT_EQ(View.Log[1], "info(130)=Table contains some invalid Datasets")
        << "the warning comes before the check starts";
    Answer("1");
    EXPECT_EQ(View.Text(TDisplay::Deutsch), "invalid Dataset (Solution : \"\")");
    Answer("something");
    EXPECT_EQ(View.Messages.back(), (TMessage{"Solution : ", OffsetCheckSolution}));
    // The first empty answer solves the second line, already missed by "something"; the next
    // solves the third at the first try. With "1" that makes 2 of 3.
    Answer("");
    Answer("");
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 66% correct answers.\n1 line was missed at "
                                         "the first try: Action > Repeat mistakes asks it again.");
}

TEST_F(CheckTest, EnterDoesNothingWithoutARunningCheck)
{
    Answer("x");
    EXPECT_TRUE(View.Log.empty()) << "before any file was chosen";

    Quiz.Abfragen1Click();  // the dialog is cancelled
    EXPECT_EQ(View.Log, std::vector<std::string>{"dialog"});
    Answer("x");
    EXPECT_EQ(View.Log, std::vector<std::string>{"dialog"}) << "after a cancelled dialog";

    StartCheck("a\t1");
    Answer("1");
    const std::size_t ended = View.Log.size();
    Answer("1");
    EXPECT_EQ(View.Log.size(), ended) << "after the end of a check";
}

TEST_F(CheckTest, OnlyEnterAnswers)
{
    StartCheck("a\t1\r\nb\t2");
    // This is the right answer, so judging it on another key would show in the log.
    View.Answer = "1";
    const std::size_t from = View.Log.size();
    Quiz.EnglischKeyDown(TKey::Other);
    EXPECT_EQ(View.Log.size(), from);
}

TEST_F(CheckTest, ANewStartReplacesTheRunningCheck)
{
    StartCheck("a\t1\r\nb\t2\r\n");
    Answer("1");
    // One right answer and one miss move the question number and both counters off their starting
    // values, so the new start has something to reset.
    Answer("wrong");
    View.Answer = "typed for b";

    StartCheck("z\t9");
    EXPECT_EQ(View.Answer, "") << "nothing typed for the old question is judged against the new one";
    EXPECT_EQ(View.Text(TDisplay::Deutsch), "z");
    EXPECT_EQ(View.Text(TDisplay::Anz_Fragen), "1/1");
    EXPECT_EQ(View.Text(TDisplay::Anz_Richtige), "0/0  (0%)");
    EXPECT_EQ(std::tuple(Quiz.QuestionNo(), Quiz.CorrectCount(), Quiz.FailCount()), std::tuple(1, 0, 0));
    Answer("9");
    EXPECT_EQ(View.Messages.back().Text, "You have finished your check with 100% correct answers.");
}

TEST_F(CheckTest, QuestionsOfAWindowsFileGoOutAsSingleBytes)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and the 'e'
    // would become part of it. In UTF-8 0xDF must be followed by a continuation byte, which 'e' is
    // not, so the text can't be read as UTF-8.
    StartCheck("Stra\xDF"
               "e\tstreet");
    EXPECT_EQ(View.Encodings[TDisplay::Deutsch], TEncoding::Windows1252);
    EXPECT_EQ(View.Text(TDisplay::Deutsch), "Stra\xDF"
                                            "e");
}
