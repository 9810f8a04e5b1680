// A start that does not go ahead leaves the running quiz exactly where it was, or the window idle.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "TestSupport.h"
#include "quiz/Quiz.h"

using namespace quiz;
using testing_support::NumberedDatasets;
using testing_support::OffsetCheckEnd;
using testing_support::OffsetCheckSolution;
using testing_support::OffsetExamEnd;
using testing_support::OffsetLoad;
using testing_support::TDrill;
using testing_support::TFakeView;
using testing_support::TMessage;
using testing_support::TTempDir;

namespace {

// One way for a start to fail, with the messages it must give in each mode. Prepare runs while a
// quiz may be going on, so it must not touch what State compares.
struct TFailedStart {
    std::string Name;
    // Readies the quiz and the view for the failing start and gives what the dialog answers.
    std::function<std::optional<std::string>(const TTempDir&, TFakeView&, TQuiz&)> Prepare;
    // No value and an empty list differ: the first skips the case, the second expects a start that
    // fails without a message, as after a cancelled dialog.
    std::optional<std::vector<TMessage>> CheckTold;  // nothing where a check would start
    // Not optional, since each way listed fails for an exam.
    std::vector<TMessage> ExamTold;
};

std::vector<TFailedStart> FailedStarts()
{
    // An exam gives this for an empty table as well as for one of nine datasets, where a check
    // tells the empty table apart and accepts the nine.
    const std::vector<TMessage> notEnough = {{"Not enough words to start a exam", OffsetLoad}};
    // clang-format off
    return {
        {"dialog cancelled", [](const TTempDir&, TFakeView&, TQuiz&) { return std::nullopt; }, {{}}, {}},
        {"file cannot be opened",
         [](const TTempDir& dir, TFakeView&, TQuiz&) { return (dir.Path / "gone.txt").string(); },
         {{{"Cannot open \"gone.txt\": No such file or directory", OffsetLoad}}},
         {{"Cannot open \"gone.txt\": No such file or directory", OffsetLoad}}},
        {"file cannot be read", [](const TTempDir&, TFakeView&, TQuiz&) { return "/proc/self/mem"; },
         {{{"Cannot read \"mem\": Input/output error", -1}}}, {{"Cannot read \"mem\": Input/output error", -1}}},
        {"no datasets", [](const TTempDir& dir, TFakeView&, TQuiz&) { return dir.Write("empty.txt", "\r\n\r\n"); },
         {{{"Table contains no Datasets", OffsetLoad}}}, notEnough},
        {"too few for the exam",
         [](const TTempDir& dir, TFakeView&, TQuiz&) { return dir.Write("few.txt", NumberedDatasets(9)); },
         std::nullopt, notEnough},
        {"too large",
         [](const TTempDir& dir, TFakeView&, TQuiz& quiz) {
             // The limit is set on the running quiz's table, yet it must bind the load of the new
             // file, or the 100,000 datasets would simply start a quiz.
             quiz.Table().KeepLimit = std::uint64_t{1} << 20;
             return dir.Write("large.txt", NumberedDatasets(100'000));
         },
         {{{"Cannot open \"large.txt\": it holds more datasets than fit in 1 MiB", OffsetLoad}}},
         {{"Cannot open \"large.txt\": it holds more datasets than fit in 1 MiB", OffsetLoad}}},
        {"load cancelled",
         [](const TTempDir& dir, TFakeView& view, TQuiz&) {
             view.CancelLoad = true;
             return dir.Write("other.txt", NumberedDatasets(20));
         },
         {{}}, {}},
    };
    // clang-format on
}

// A quiz of its own for each case, so that no case sees what another left behind.
class TFailingDrill : public TDrill {
public:
    TFailingDrill() : TDrill([] { return 1; }, ",") {}

    // Fails a start in the given mode the given way; false when that way would start a quiz in that mode.
    bool FailStart(const TFailedStart& way, TQuizMode mode)
    {
        // Both branches give a temporary, which the const reference keeps alive to the end of the
        // method.
        const auto& told = mode == TQuizMode::qmCheck ? way.CheckTold : std::optional(way.ExamTold);
        // Leaves before Prepare, so a skipped way changes nothing.
        if (!told)
            return false;
        const std::optional<std::string> path = way.Prepare(Dir, View, Quiz);
        // Drops what the running quiz told and logged, so that only this start is compared. State
        // holds neither list, so a state taken earlier still matches.
        View.Messages.clear();
        View.Log.clear();
        Start(mode, path);
        EXPECT_EQ(View.Messages, *told);
        // One entry is the dialog's: a start refused with one message logs two, a cancelled one
        // logs one. A repaint, even with the same text, would add to them.
        EXPECT_EQ(View.Log.size(), 1 + told->size()) << "the dialog and the messages, nothing else";
        // Lets a later start on this view load its file.
        View.CancelLoad = false;
        return true;
    }
    // All a quiz is: its table, the counters, the drawn questions and what the window shows.
    auto State() const
    {
        // Reads the places not drawn yet as well, so a failed exam start that drew even one
        // question shows up.
        std::vector<std::int64_t> asked;
        for (int k = 1; k <= MaxExamSize; ++k)
            asked.push_back(Quiz.Asked(k));
        // The tuple holds copies, so a state taken before the failed start does not follow later
        // changes.
        return std::tuple(Quiz.Table().TableLoaded(), Quiz.Table().FileName, Quiz.Table().Count, Quiz.Table().Current,
                          Quiz.QuizMode(), Quiz.QuestionNo(), Quiz.CorrectCount(), Quiz.FailCount(), asked, View.Texts,
                          View.Answer, View.AnswerEnabled);
    }
};

// Runs the body for every way a start can fail, in both modes.
void ForEveryFailedStart(const std::function<void(const TFailedStart&, TQuizMode)>& body)
{
    for (const TFailedStart& way : FailedStarts()) {
        for (const TQuizMode mode : {TQuizMode::qmCheck, TQuizMode::qmExam}) {
            // Lasts for one pass of the loop and names the way and the mode in any failure inside
            // the body.
            SCOPED_TRACE(way.Name + (mode == TQuizMode::qmCheck ? " (check)" : " (exam)"));
            body(way, mode);
        }
    }
}

}  // namespace

TEST(FailedStart, ACheckWithAWrongTryOnShowGoesOnWhereItWas)
{
    ForEveryFailedStart([&](const TFailedStart& way, TQuizMode mode) {
        TFailingDrill drill;
        drill.StartCheck("a\t1\r\nb\t2\r\nc\t3\r\nd\t4\r\ne\t5\r\n");
        drill.Answer("1");
        drill.Answer("wrong");
        // Typed but not entered: a failed start must not empty the answer box.
        drill.View.Answer = "half typ";
        const auto before = drill.State();
        if (!drill.FailStart(way, mode))
            return;
        EXPECT_EQ(drill.State(), before);

        drill.View.Messages.clear();
        // The second wrong try brings the count to 2 and shows the solution only if the first one,
        // made before the failed start, was kept. Four of five right at the first try then give
        // 80%.
        drill.Answer("wrong again");
        EXPECT_EQ(drill.Quiz.FailCount(), 2);
        for (const char* typed : {"2", "3", "4", "5"})
            drill.Answer(typed);
        EXPECT_EQ(drill.View.Messages,
                  (std::vector<TMessage>{{"Solution : 2", OffsetCheckSolution},
                                         {"You have finished your check with 80% correct answers.\n1 line was missed "
                                          "at the first try: Action > Repeat mistakes asks it again.",
                                          OffsetCheckEnd}}));
        EXPECT_FALSE(drill.Quiz.Table().TableLoaded());
    });
}

TEST(FailedStart, AnExamAtQuestionFourGoesOnWhereItWas)
{
    ForEveryFailedStart([&](const TFailedStart& way, TQuizMode mode) {
        TFailingDrill drill;
        drill.StartExam(NumberedDatasets(20));
        for (const bool right : {true, false, true})
            drill.AnswerNumbered(right);
        ASSERT_EQ(drill.Quiz.QuestionNo(), 4);
        // The right answer stands in the box without Enter, so the score is still 2 of 3.
        drill.View.Answer = drill.NumberedSolutionOnShow();
        const auto before = drill.State();
        if (!drill.FailStart(way, mode))
            return;
        EXPECT_EQ(drill.State(), before);

        drill.View.Messages.clear();
        // Enter alone, with nothing typed anew, judges the text that outlived the failed start.
        drill.Quiz.EnglischKeyDown(TKey::Enter);
        EXPECT_EQ(drill.View.Text(TDisplay::Anz_Richtige), "3/4  (75%)") << "the answer typed before counts";
        // Six more right answers make 9 of 10, and 1 + 5 * 0.9 is the mark 5,5. The check of the
        // table stops the loop should the exam end early.
        for (int k = 5; k <= 10 && drill.Quiz.Table().TableLoaded(); ++k)
            drill.AnswerNumbered(true);
        EXPECT_EQ(drill.View.Messages,
                  (std::vector<TMessage>{{"You have finished your exam with 90% (mark 5,5) correct answers.\n1 line "
                                          "was missed at the first try: Action > Repeat mistakes asks it again.",
                                          OffsetExamEnd}}));
        EXPECT_FALSE(drill.Quiz.Table().TableLoaded());
    });
}

TEST(FailedStart, WithoutAQuizTheWindowStaysIdle)
{
    ForEveryFailedStart([&](const TFailedStart& way, TQuizMode mode) {
        TFailingDrill drill;
        const auto before = drill.State();
        if (!drill.FailStart(way, mode))
            return;
        EXPECT_EQ(drill.State(), before);
        drill.View.Log.clear();
        // This is the solution of q1 in the numbered files, so a table left loaded by the failed
        // start would react to it.
        drill.Answer("s1");
        EXPECT_TRUE(drill.View.Log.empty()) << "Enter does nothing";
    });
}
