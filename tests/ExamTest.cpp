/*
 * Runs whole exams against a fake view and checks the questions drawn, the score, the mark and the
 * messages. A start hands the quiz a word file; each answer moves on to the next question until
 * the exam size or the table is used up, and then the quiz unloads its table, which the tests take
 * as the end. Questions are drawn at random, so a test reads what is on show before it answers.
 * Cases looped over inside one test share a quiz.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "quiz/Quiz.h"

using namespace quiz;
using testing_support::NumberedDatasets;
using testing_support::OffsetExamEnd;
using testing_support::OffsetLoad;
using testing_support::TDrill;
using testing_support::TFakeView;
using testing_support::TMessage;

namespace {

class ExamTest : public ::testing::Test, protected TDrill {
protected:
    // The comma is the decimal sign of marks in the end messages, as in "mark 4,5".
    ExamTest() : TDrill({}, ",") {}
    void StartNumbered(int datasets) { StartExam(NumberedDatasets(datasets)); }
};

}  // namespace

TEST(ExamMark, CutsToTwoDecimals)
{
    // The mark is 1 + 5 * correct / asked, cut and not rounded: 1 of 3 gives 2.666 and so 2.66. 33
    // of 100 is exactly 2.65, which a floating-point sum can miss by a hair and cut to 2.64.
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {10, 10, "6"},    {0, 10, "1"},   {7, 10, "4.5"}, {16, 25, "4.2"}, {33, 100, "2.65"},
        {1, 100, "1.05"}, {2, 3, "4.33"}, {1, 3, "2.66"}, {12, 12, "6"},   {1, 12, "1.41"},
    };
    for (const auto& [correct, asked, mark] : cases)
        EXPECT_EQ(ExamMark(correct, asked, "."), mark) << correct << "/" << asked;
    EXPECT_EQ(ExamMark(33, 100, ","), "2,65");
    EXPECT_EQ(ExamMark(10, 10, ","), "6");
}

// The drawn questions have room for the largest size only: a fifth size in the menu must fail at once.
TEST(ExamSizeDeathTest, ASizeTheMenuDoesNotOfferEndsTheProgram)
{
    TFakeView view;
    TQuiz quiz(view);
    // One size below, one between and one above those offered. EXPECT_DEATH makes the call in a
    // child process, so the loop goes on here.
    for (const int size : {0, 11, MaxExamSize + 1})
        EXPECT_DEATH(quiz.SetExamSize(size), "not one of the exam sizes") << size;
}

TEST_F(ExamTest, AsksEveryDatasetOnceWhenTheTableHasExactlyTheExamSize)
{
    for (const int size : ExamSizes) {
        Quiz.SetExamSize(size);
        StartNumbered(size);
        std::set<std::string> asked;
        for (int k = 1; k <= size; ++k) {
            EXPECT_EQ(View.Text(TDisplay::Anz_Fragen), std::to_string(k) + "/" + std::to_string(size));
            asked.insert(View.Text(TDisplay::Deutsch));
            AnswerNumbered(true);
        }
        // A dataset asked twice would leave the set smaller than the exam.
        EXPECT_EQ(asked.size(), static_cast<std::size_t>(size));
        EXPECT_EQ(View.Messages.back(),
                  (TMessage{"You have finished your exam with 100% (mark 6) correct answers.", OffsetExamEnd}));
        EXPECT_FALSE(Quiz.Table().TableLoaded());
    }
}

TEST_F(ExamTest, StartShowsTheFirstDrawnQuestion)
{
    StartNumbered(12);
    // The first entry is the file dialog's; the other seven are compared below.
    ASSERT_EQ(View.Log.size(), 8u);
    EXPECT_EQ(View.Log[1], "clear");
    EXPECT_EQ(View.Log[2], "Action=Exam : words.txt");
    EXPECT_EQ(View.Log[3], "Deutsch=q" + std::to_string(Quiz.Asked(1)));
    EXPECT_EQ(std::vector<std::string>(View.Log.begin() + 4, View.Log.end()),
              (std::vector<std::string>{"enable", "focus", "Anz_Fragen=1/10", "Anz_Richtige=0/0  (0%)"}));
    // A question is drawn only when its turn comes, and -1 stands for one not drawn yet.
    EXPECT_EQ(Quiz.Asked(2), -1);
    EXPECT_EQ(Quiz.QuizMode(), TQuizMode::qmExam);
}

TEST_F(ExamTest, RefusesATableSmallerThanTheExam)
{
    // Text put there beforehand shows whether a refused start clears or repaints the window.
    View.SetText(TDisplay::Deutsch, "left from before", TEncoding::Utf8);
    const auto shown = View.Texts;
    StartNumbered(9);
    EXPECT_EQ(View.Messages, (std::vector<TMessage>{{"Not enough words to start a exam", OffsetLoad}}));
    EXPECT_FALSE(Quiz.Table().TableLoaded());
    EXPECT_EQ(View.Texts, shown);

    Start(TQuizMode::qmExam, (Dir.Path / "gone.txt").string());
    EXPECT_EQ(View.Messages.back(), (TMessage{"Cannot open \"gone.txt\": No such file or directory", OffsetLoad}))
        << "a file that does not open is said, never examined on an earlier table's size";
    EXPECT_EQ(View.Texts, shown);
}

TEST_F(ExamTest, AWrongAnswerShowsTheSolutionAndMovesOn)
{
    StartNumbered(20);
    const std::string solution = NumberedSolutionOnShow();
    const std::size_t from = View.Log.size();
    AnswerNumbered(false);
    // Only four entries are compared, as the next question is random. The solution must be told
    // before the window is cleared for that question.
    EXPECT_EQ(std::vector<std::string>(View.Log.begin() + from, View.Log.begin() + from + 4),
              (std::vector<std::string>{"info(150)=Solution : " + solution, "Anz_Richtige=0/1  (0%)", "clear",
                                        "Anz_Fragen=2/10"}));
    EXPECT_NE(NumberedSolutionOnShow(), solution);
}

TEST_F(ExamTest, SevenOfTenGiveSeventyPercentAndMarkFourFive)
{
    StartNumbered(30);
    for (int k = 1; k <= 10; ++k)
        AnswerNumbered(k <= 7);
    EXPECT_EQ(View.Messages.back(),
              (TMessage{"You have finished your exam with 70% (mark 4,5) correct answers.\n3 lines were missed at the "
                        "first try: Action > Repeat mistakes asks them again.",
                        OffsetExamEnd}));
    // The end empties the score display, so the final score is looked for further back in the log.
    const auto tenth = std::find(View.Log.rbegin(), View.Log.rend(), "Anz_Richtige=7/10  (70%)");
    EXPECT_NE(tenth, View.Log.rend());
    EXPECT_EQ(View.Log.back(), "Anz_Richtige=");
}

TEST_F(ExamTest, NoneRightGivesMarkOne)
{
    StartNumbered(10);
    for (int k = 1; k <= 10; ++k)
        AnswerNumbered(false);
    EXPECT_EQ(View.Messages.back().Text, "You have finished your exam with 0% (mark 1) correct answers.\n10 lines were "
                                         "missed at the first try: Action > Repeat mistakes asks them again.");
}

// The question on show still counts after a change: lowering to 10 at question 12 ends the exam
// after 12 answers. Raising to 100 with 30 datasets ends it after 30.
struct TSizeChange {
    std::string Name;
    int Datasets;
    int StartSize;
    int ChangeAt;  // question on show when the size changes
    int NewSize;
    int EndsAfter;  // questions answered when the end message comes
};

TEST_F(ExamTest, ASizeChosenDuringTheExamTakesEffectAtOnce)
{
    const std::vector<TSizeChange> cases = {
        {"raised", 30, 10, 4, 25, 25},
        {"lowered below the question on show", 30, 25, 12, 10, 12},
        {"raised past the table", 30, 10, 5, 100, 30},
        {"raised past the table while at its last question", 12, 10, 10, 25, 12},
    };
    for (const auto& c : cases) {
        Quiz.SetExamSize(c.StartSize);
        StartNumbered(c.Datasets);
        std::set<std::int64_t> drawn;
        int answered = 0;
        // The cap keeps an exam that never ends from hanging the test; the longest case takes 30
        // answers.
        while (Quiz.Table().TableLoaded() && answered < 200) {
            if (answered + 1 == c.ChangeAt)
                Quiz.SetExamSize(c.NewSize);
            drawn.insert(Quiz.Asked(static_cast<int>(Quiz.QuestionNo())));
            AnswerNumbered(answered % 2 == 0);
            ++answered;
        }
        EXPECT_EQ(answered, c.EndsAfter) << c.Name;
        EXPECT_EQ(drawn.size(), static_cast<std::size_t>(answered)) << c.Name << ": no dataset twice";
        // The first, third, fifth and so on were answered right: 25 answers give 13 right and 12
        // missed.
        const int right = (answered + 1) / 2;
        EXPECT_EQ(View.Messages.back().Text,
                  "You have finished your exam with " + std::to_string(PercentRight(right, answered)) + "% (mark " +
                      ExamMark(right, answered, ",") + ") correct answers.\n" + std::to_string(answered - right) +
                      " lines were missed at the first try: Action > Repeat mistakes asks them again.")
            << c.Name;
    }
}

// Every dataset, the last one included, must be drawn equally often; a biased or off-by-one draw fails this.
TEST_F(ExamTest, DrawsEveryDatasetEquallyOftenAndNeverTwice)
{
    constexpr int Datasets = 20;
    constexpr int Exams = 20000;
    View.DialogAnswers.clear();
    // The broken line is a dataset too, with the last index, 20, so 21 can be drawn.
    const std::string path = Dir.Write("words.txt", NumberedDatasets(Datasets) + "broken line\r\n");
    std::vector<int> drawn(Datasets + 1, 0);
    for (int exam = 0; exam < Exams; ++exam) {
        Start(TQuizMode::qmExam, path);
        std::set<std::int64_t> seen;
        for (int k = 1; k <= 10; ++k) {
            const std::int64_t index = Quiz.Asked(k);
            ASSERT_TRUE(seen.insert(index).second) << "exam " << exam << " asked " << index << " twice";
            ++drawn[static_cast<std::size_t>(index)];
            Answer("");
        }
        ASSERT_FALSE(Quiz.Table().TableLoaded());
    }
    // Each dataset is due 200000 / 21, about 9524 times, and 3% of that is about four standard
    // deviations. A draw that left out the last one would give it 0 and the others 10000, which is
    // 5% too many.
    const double expected = Exams * 10.0 / (Datasets + 1);
    for (int i = 0; i <= Datasets; ++i)
        EXPECT_NEAR(drawn[static_cast<std::size_t>(i)], expected, expected * 0.03) << "dataset " << i;
}
