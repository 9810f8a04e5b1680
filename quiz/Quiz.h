// The drill: the one table, the state of the quiz that runs, and its two modes.
// A check walks the table in file order until each solution is typed; an exam asks
// ExamSize random datasets once each and ends with a percentage and a mark. The datasets
// missed at the first try can be checked again, and either side can be asked.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/AnswerIndex.h"
#include "quiz/AskView.h"
#include "vocab/TxtTable.h"

namespace quiz {

enum class TQuizMode : std::uint8_t { qmCheck = 0, qmExam = 1 };
enum class TKey { Enter, Other };

inline constexpr std::array<int, 4> ExamSizes = {10, 25, 50, 100};
inline constexpr int MaxExamSize = std::ranges::max(ExamSizes);

std::int64_t PercentRight(std::int64_t correct, std::int64_t asked);
std::string ProgressText(std::int64_t correct, std::int64_t asked);
// 1 + 5 * correct / asked, cut to two decimals, in its shortest form.
std::string ExamMark(std::int64_t correct, std::int64_t asked, std::string_view decimalSeparator);
// The text after the path's last '/'.
std::string_view FileNamePart(std::string_view path);

class TQuiz {
public:
    using TSeedSource = std::function<std::uint64_t()>;

    // The seed source is asked anew at every exam start; by default it reads the clock.
    explicit TQuiz(IAskView& view, TSeedSource seedSource = ClockSeed, std::string decimalSeparator = ".");

    // The names are the menu items' (Abfragen, to quiz; Prüfung, exam): each starts its quiz from the file dialog.
    void Abfragen1Click();  // Action > Check
    void Prfung1Click();    // Action > Exam
    // A check of the datasets the last quiz missed at the first try, in the order they were asked.
    void RepeatMistakes();
    // A key in the answer box (named Englisch, whatever the language); Enter judges the answer.
    void EnglischKeyDown(TKey key);
    void EndQuiz();
    // Keeps the longest start of the typed answer that agrees with the solution and adds the rest of the solution's
    // next letter as a reader sees it; a check only. The question then no longer counts as right at the first try.
    void Hint();
    // The learner was right after all: the last wrong answer counts right, at the first try if it was the line's
    // first, and the line leaves the mistakes it joined through it. A check then moves on; an exam, which has moved on
    // already, counts it. False when there is no verdict to overrule.
    bool Overrule();

    int ExamSize() const { return ExamSize_; }
    // One of ExamSizes; any other size is a programming error and ends the program.
    void SetExamSize(int size);
    // The question of the exam that was asked as question k, 1-based; -1 where none was drawn.
    std::int64_t Asked(int k) const { return Asked_[static_cast<std::size_t>(k - 1)]; }
    // Quizzes started from now on ask the solution side and expect the question side.
    void SetReverse(bool reverse) { Reverse = reverse; }
    // The running quiz asks the solution side.
    bool RunsReversed() const { return Reversed; }

    vocab::TTxtTable& Table() { return Table_; }
    const vocab::TTxtTable& Table() const { return Table_; }
    TQuizMode QuizMode() const { return QuizMode_; }
    std::int64_t QuestionNo() const { return QuestionNo_; }
    std::int64_t CorrectCount() const { return CorrectCount_; }
    std::int64_t FailCount() const { return FailCount_; }

    static std::uint64_t ClockSeed();

private:
    // The chosen file read into a table of its own, so that the running quiz goes on untouched until a new
    // one starts; nothing when the dialog is cancelled or the file cannot be read, with the reason said.
    std::optional<vocab::TTxtTable> ChooseTable();
    bool OpenTable(const std::shared_ptr<vocab::TTxtTable>& table, const std::string& path);
    // The new table takes the running quiz's place and the old one is released; the answer box is emptied,
    // so that nothing typed for the old question is judged against the new one.
    void ReplaceQuiz(vocab::TTxtTable& table);
    // Puts the first question of a check on show, of Table_ in file order or of the given datasets in their
    // order; the starts above choose the table.
    void BeginCheck(std::string_view modeText, std::vector<std::int64_t> datasets);
    std::int64_t CheckLength() const;
    // The dataset the check asks as its question k, 0-based.
    std::int64_t CheckDataset(std::int64_t k) const;
    void KeepMistakes();
    void DropMistakes();
    bool AsksReversed() const;
    std::string_view ShownQuestion() const;
    std::string_view ExpectedSolution() const;
    // Neither a wrong answer nor a hint yet at the question on show.
    bool FirstTry() const { return FailCount_ == 0 && !Hinted; }
    void CheckAnswer(bool right);
    void ExamAnswer(bool right);
    // A wrong answer as the learner may overrule it: its dataset, and whether it made the dataset a mistake.
    struct TVerdict {
        std::int64_t Dataset = 0;
        bool MadeMistake = false;
    };
    void OfferOverrule(const TVerdict& verdict);
    void WithdrawOverrule();
    void DrawQuestion(int k);
    void ShowQuestionNo(std::int64_t total);
    void ShowSolution(int dx);
    // Whether the typed answer is another line's that asks the question on show, which counts as right too.
    bool AnswersSameQuestion(std::string_view typed);
    // The kind of near miss the typed answer is, or the question it answers; empty when neither applies.
    std::string NearMiss(std::string_view solution, const std::vector<TTypedCharacter>& typed);
    // The line naming the other right answers of the question on show; empty without any.
    std::string AlsoRight();
    // The end message's line on the datasets missed at the first try, under its first; empty without any.
    std::string MissedLine() const;
    void ShowStart(std::string_view modeText, const std::string& path);

    IAskView& View;
    TSeedSource SeedSource;
    std::string DecimalSeparator;
    std::mt19937_64 Random;

    vocab::TTxtTable Table_;
    TQuizMode QuizMode_ = TQuizMode::qmCheck;
    std::int64_t QuestionNo_ = 0;
    std::int64_t CorrectCount_ = 0;
    std::int64_t FailCount_ = 0;
    bool Hinted = false;  // at the question on show
    int ExamSize_ = 10;
    std::array<std::int64_t, MaxExamSize> Asked_{};

    bool Reverse = false;
    bool Reversed = false;                // the running quiz asks the other way round
    std::vector<std::int64_t> Repeating;  // the datasets a repeat checks; empty in a check of the whole file
    std::vector<std::int64_t> Missed;     // by the running quiz at the first try
    std::vector<std::int64_t> Mistakes;   // of the last quiz that ended, in the table it ran on
    vocab::TTxtTable MistakesTable;
    std::optional<TVerdict> Overrulable;
    TAnswerSearchBuild Search;  // of the running quiz's table, in its direction
};

}  // namespace quiz
