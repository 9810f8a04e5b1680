#include "Quiz.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "quiz/Canonical.h"
#include "quiz/Letters.h"
#include "quiz/Mistake.h"
#include "quiz/NearMiss.h"

namespace quiz {

namespace {

constexpr int OffsetLoad = 130;
constexpr int OffsetCheckSolution = 170;
constexpr int OffsetCheckEnd = 80;
constexpr int OffsetExamSolution = 150;
constexpr int OffsetExamEnd = 65;
constexpr std::string_view StartProgress = "0/0  (0%)";
// Follows the file's name while a quiz asks the other way round.
constexpr std::string_view ReversedMark = " (reversed)";

// Our own texts are ASCII and file names are in the system's UTF-8; either reads as UTF-8.
constexpr TEncoding OwnTextEncoding = TEncoding::Utf8;

std::string Quoted(std::string_view path) { return "\"" + std::string(FileNamePart(path)) + "\""; }

}  // namespace

std::int64_t PercentRight(std::int64_t correct, std::int64_t asked) { return 100 * correct / asked; }

std::string ProgressText(std::int64_t correct, std::int64_t asked)
{
    return std::to_string(correct) + "/" + std::to_string(asked) + "  (" +
           std::to_string(PercentRight(correct, asked)) + "%)";
}

std::string ExamMark(std::int64_t correct, std::int64_t asked, std::string_view decimalSeparator)
{
    const std::int64_t hundredths = 100 + 500 * correct / asked;
    std::string mark = std::to_string(hundredths / 100);
    std::int64_t fraction = hundredths % 100;
    if (fraction == 0)
        return mark;
    mark += decimalSeparator;
    if (fraction < 10)
        mark += '0';
    if (fraction % 10 == 0)
        fraction /= 10;
    return mark + std::to_string(fraction);
}

std::string_view FileNamePart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::uint64_t TQuiz::ClockSeed()
{
    return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

TQuiz::TQuiz(IAskView& view, TSeedSource seedSource, std::string decimalSeparator)
    : View(view), SeedSource(std::move(seedSource)), DecimalSeparator(std::move(decimalSeparator))
{
    Asked_.fill(-1);
}

void TQuiz::SetExamSize(int size)
{
    // Not an assert: users run a build with NDEBUG, where a wrong size would write past the drawn questions.
    if (std::ranges::find(ExamSizes, size) == ExamSizes.end()) {
        std::fprintf(stderr, "SetExamSize: %d is not one of the exam sizes\n", size);
        std::abort();
    }
    ExamSize_ = size;
}

std::optional<vocab::TTxtTable> TQuiz::ChooseTable()
{
    const std::optional<std::string> path = View.RunOpenDialog();
    if (!path)
        return std::nullopt;
    // The view may stop waiting for a read that blocks; the job then still owns the table it reads into.
    const auto table = std::make_shared<vocab::TTxtTable>();
    table->KeepLimit = Table_.KeepLimit;
    if (!OpenTable(table, *path))
        return std::nullopt;
    return std::move(*table);
}

bool TQuiz::OpenTable(const std::shared_ptr<vocab::TTxtTable>& table, const std::string& path)
{
    const vocab::TLoadResult result =
        View.LoadFile(FileNamePart(path),
                      [table, path](const vocab::TLoadProgress& progress) { return table->LoadTable(path, progress); });
    switch (result.Status) {
    case vocab::TLoadStatus::OpenFailed:
        View.ShowInfo("Cannot open " + Quoted(path) + ": " + result.Reason, OffsetLoad, OwnTextEncoding);
        return false;
    case vocab::TLoadStatus::ReadFailed:
        View.ReportError("Cannot read " + Quoted(path) + ": " + result.Reason, OwnTextEncoding);
        return false;
    case vocab::TLoadStatus::TooLarge:
        View.ShowInfo("Cannot open " + Quoted(path) + ": it holds more datasets than fit in " +
                          std::to_string(table->KeepLimit >> 20) + " MiB",
                      OffsetLoad, OwnTextEncoding);
        return false;
    case vocab::TLoadStatus::OutOfMemory:
        View.ShowInfo("Cannot open " + Quoted(path) + ": not enough memory", OffsetLoad, OwnTextEncoding);
        return false;
    case vocab::TLoadStatus::Cancelled: return false;
    case vocab::TLoadStatus::Loaded: break;
    }
    if (result.HasInvalid)
        View.ShowInfo("Table contains some invalid Datasets", OffsetLoad, OwnTextEncoding);
    return true;
}

void TQuiz::ReplaceQuiz(vocab::TTxtTable& table)
{
    std::swap(Table_, table);
    table.FreeTable();
    View.ClearAnswer();
    DropMistakes();
    // The direction is chosen as a quiz starts, so that a change does not turn the running one round.
    Reversed = Reverse;
    Missed.clear();
    View.ShowLetters(FindLetters(Table_, Reversed), Table_.Encoding);
    WithdrawOverrule();
    Search.Start(Table_, Reversed);
}

// The table stays in memory with the mistakes, so that a repeat needs no file dialog and no new read.
void TQuiz::KeepMistakes()
{
    Mistakes = std::exchange(Missed, {});
    MistakesTable.FreeTable();
    if (!Mistakes.empty())
        std::swap(Table_, MistakesTable);
    View.EnableRepeat(!Mistakes.empty());
}

void TQuiz::DropMistakes()
{
    if (Mistakes.empty())
        return;
    Mistakes.clear();
    MistakesTable.FreeTable();
    View.EnableRepeat(false);
}

bool TQuiz::AsksReversed() const { return AsksSolutionSide(Table_.GetQuestion(), Table_.GetSolution(), Reversed); }

std::string_view TQuiz::ShownQuestion() const { return AsksReversed() ? Table_.GetSolution() : Table_.GetQuestion(); }

std::string_view TQuiz::ExpectedSolution() const
{
    return AsksReversed() ? Table_.GetQuestion() : Table_.GetSolution();
}

void TQuiz::ShowStart(std::string_view modeText, const std::string& path)
{
    View.SetText(TDisplay::Action,
                 std::string(modeText) + std::string(FileNamePart(path)) + std::string(Reversed ? ReversedMark : ""),
                 OwnTextEncoding);
}

void TQuiz::ShowQuestionNo(std::int64_t total)
{
    View.SetText(TDisplay::Anz_Fragen, std::to_string(QuestionNo_) + "/" + std::to_string(total), OwnTextEncoding);
}

void TQuiz::ShowSolution(int dx)
{
    // Shown whole: a check goes on only once the solution is typed, so a cut one could never be passed.
    const std::string_view solution = ExpectedSolution();
    const std::vector<TTypedCharacter> typed = View.ReadAnswerCharacters(Table_.Encoding, MaxComparedCharacters + 1);
    TMarkedAnswer answer = MarkAnswer(solution, Table_.Encoding, typed);
    // Memory running short leaves out the line that needed it; the quiz goes on.
    try {
        answer.NearMiss = NearMiss(solution, typed);
    } catch (const std::bad_alloc&) {
    }
    try {
        answer.AlsoRight = AlsoRight();
    } catch (const std::bad_alloc&) {
    }
    View.ShowMistake("Solution : " + std::string(solution), Table_.Encoding, answer, dx);
}

std::string TQuiz::NearMiss(std::string_view solution, const std::vector<TTypedCharacter>& typed)
{
    const bool solutionCut = AsksReversed() ? Table_.QuestionCut() : Table_.SolutionCut();
    if (std::string kind = NearMissKind(solution, Table_.Encoding, typed, solutionCut); !kind.empty())
        return kind;
    std::string text;
    for (const TTypedCharacter& character : typed) {
        if (!character.Encoded)
            return {};
        text += *character.Encoded;
    }
    // Nothing typed is the answer of every invalid line.
    if (text.empty() || typed.size() > MaxComparedCharacters)
        return {};
    const TAnswerSearch* search = Search.Search();
    if (!search)
        return {};
    const std::optional<std::int64_t> other = search->LineAnswered(Table_.Current, text);
    return other ? "That is the answer to: " + std::string(search->Shown(*other)) : std::string();
}

bool TQuiz::AnswersSameQuestion(std::string_view typed)
{
    try {
        const TAnswerSearch* search = Search.Search();
        return search && search->AnswersSameQuestion(Table_.Current, typed);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::string TQuiz::AlsoRight()
{
    constexpr std::size_t Named = 3;
    const TAnswerSearch* search = Search.Search();
    if (!search)
        return {};
    const TAnswerSearch::TOtherAnswers others = search->OtherAnswers(Table_.Current, Named);
    if (others.Named.empty())
        return {};
    std::string line = "Also right: ";
    for (std::size_t i = 0; i < others.Named.size(); ++i)
        line += (i == 0 ? "" : ", ") + std::string(others.Named[i]);
    if (others.More > 0)
        line += " and " + std::string(others.AtLeast ? "at least " : "") + std::to_string(others.More) + " more";
    else if (others.AtLeast)
        line += " and perhaps more";
    return line;
}

std::string TQuiz::MissedLine() const
{
    if (Missed.empty())
        return {};
    const bool one = Missed.size() == 1;
    return "\n" + std::to_string(Missed.size()) + (one ? " line was" : " lines were") +
           " missed at the first try: Action > Repeat mistakes asks " + (one ? "it" : "them") + " again.";
}

void TQuiz::Abfragen1Click()
{
    std::optional<vocab::TTxtTable> table = ChooseTable();
    if (!table)
        return;
    // An empty table has no last question, so its check could never end.
    if (table->Count == 0) {
        View.ShowInfo("Table contains no Datasets", OffsetLoad, OwnTextEncoding);
        return;
    }
    ReplaceQuiz(*table);
    BeginCheck("Check : ", {});
}

void TQuiz::RepeatMistakes()
{
    if (Mistakes.empty())
        return;
    std::vector<std::int64_t> datasets = Mistakes;
    ReplaceQuiz(MistakesTable);
    BeginCheck("Mistakes : ", std::move(datasets));
}

void TQuiz::BeginCheck(std::string_view modeText, std::vector<std::int64_t> datasets)
{
    Repeating = std::move(datasets);
    Table_.GotoDataset(CheckDataset(0));
    View.SetText(TDisplay::Deutsch, ShownQuestion(), Table_.Encoding);
    View.EnableAnswer(true);
    ShowStart(modeText, Table_.FileName);
    QuizMode_ = TQuizMode::qmCheck;
    View.FocusAnswer();
    QuestionNo_ = 1;
    CorrectCount_ = 0;
    FailCount_ = 0;
    Hinted = false;
    ShowQuestionNo(CheckLength());
    View.SetText(TDisplay::Anz_Richtige, StartProgress, OwnTextEncoding);
    View.EnableHint(true);
}

std::int64_t TQuiz::CheckLength() const
{
    return Repeating.empty() ? Table_.Count : static_cast<std::int64_t>(Repeating.size());
}

std::int64_t TQuiz::CheckDataset(std::int64_t k) const
{
    return Repeating.empty() ? k : Repeating[static_cast<std::size_t>(k)];
}

void TQuiz::Prfung1Click()
{
    std::optional<vocab::TTxtTable> table = ChooseTable();
    if (!table)
        return;
    if (table->Count < ExamSize_) {
        View.ShowInfo("Not enough words to start a exam", OffsetLoad, OwnTextEncoding);
        return;
    }
    ReplaceQuiz(*table);
    // An exam tests without help.
    View.EnableHint(false);
    Random.seed(SeedSource());
    Asked_.fill(-1);
    ShowStart("Exam : ", Table_.FileName);
    QuizMode_ = TQuizMode::qmExam;
    QuestionNo_ = 1;
    CorrectCount_ = 0;
    DrawQuestion(1);
    View.EnableAnswer(true);
    View.FocusAnswer();
    ShowQuestionNo(ExamSize_);
    View.SetText(TDisplay::Anz_Richtige, StartProgress, OwnTextEncoding);
}

void TQuiz::EnglischKeyDown(TKey key)
{
    if (key != TKey::Enter || !Table_.TableLoaded())
        return;
    // Once the learner answers again, the verdict before stands.
    WithdrawOverrule();
    const std::optional<std::string> typed = View.ReadAnswer(Table_.Encoding);
    // The line's own solution first, so that a right answer never waits for the search.
    const bool right =
        typed && (SameAnswer(*typed, ExpectedSolution(), Table_.Encoding) || AnswersSameQuestion(*typed));
    if (QuizMode_ == TQuizMode::qmCheck)
        CheckAnswer(right);
    else
        ExamAnswer(right);
}

void TQuiz::CheckAnswer(bool right)
{
    if (right) {
        if (FirstTry())
            ++CorrectCount_;
        View.SetText(TDisplay::Anz_Richtige, ProgressText(CorrectCount_, QuestionNo_), OwnTextEncoding);
        if (QuestionNo_ == CheckLength()) {
            View.ShowInfo("You have finished your check with " +
                              std::to_string(PercentRight(CorrectCount_, QuestionNo_)) + "% correct answers." +
                              MissedLine(),
                          OffsetCheckEnd, OwnTextEncoding);
            EndQuiz();
        } else {
            Table_.GotoDataset(CheckDataset(QuestionNo_));
            View.SetText(TDisplay::Deutsch, ShownQuestion(), Table_.Encoding);
            ++QuestionNo_;
            ShowQuestionNo(CheckLength());
            FailCount_ = 0;
            Hinted = false;
        }
    } else {
        View.SetText(TDisplay::Anz_Richtige, ProgressText(CorrectCount_, QuestionNo_), OwnTextEncoding);
        const TVerdict verdict{Table_.Current, FirstTry()};
        if (verdict.MadeMistake)
            Missed.push_back(Table_.Current);
        ShowSolution(OffsetCheckSolution);
        ++FailCount_;
        OfferOverrule(verdict);
    }
    View.ClearAnswer();
}

void TQuiz::ExamAnswer(bool right)
{
    const std::int64_t answered = Table_.Current;
    if (right) {
        ++CorrectCount_;
    } else {
        Missed.push_back(Table_.Current);
        ShowSolution(OffsetExamSolution);
    }
    View.SetText(TDisplay::Anz_Richtige, ProgressText(CorrectCount_, QuestionNo_), OwnTextEncoding);
    View.ClearAnswer();
    // Once every dataset has been asked the exam is over, even if its size was raised past the table.
    if (QuestionNo_ < ExamSize_ && QuestionNo_ < Table_.Count) {
        ++QuestionNo_;
        ShowQuestionNo(ExamSize_);
        DrawQuestion(static_cast<int>(QuestionNo_));
        // After the last question the exam has ended, and with it what could be overruled.
        if (!right)
            OfferOverrule({answered, true});
    } else {
        View.ShowInfo("You have finished your exam with " + std::to_string(PercentRight(CorrectCount_, QuestionNo_)) +
                          "% (mark " + ExamMark(CorrectCount_, QuestionNo_, DecimalSeparator) + ") correct answers." +
                          MissedLine(),
                      OffsetExamEnd, OwnTextEncoding);
        EndQuiz();
    }
}

// Draws again until the dataset was not asked before in this exam, so every one is equally likely.
void TQuiz::DrawQuestion(int k)
{
    std::uniform_int_distribution<std::int64_t> draw(0, Table_.Count - 1);
    const auto earlier = Asked_.begin();
    const auto place = earlier + (k - 1);
    do
        *place = draw(Random);
    while (std::find(earlier, place, *place) != place);
    Table_.GotoDataset(*place);
    View.SetText(TDisplay::Deutsch, ShownQuestion(), Table_.Encoding);
}

void TQuiz::Hint()
{
    if (!Table_.TableLoaded() || QuizMode_ != TQuizMode::qmCheck)
        return;
    const std::optional<std::string> hinted = HintedAnswer(
        ExpectedSolution(), Table_.Encoding, View.ReadAnswerCharacters(Table_.Encoding, MaxComparedCharacters));
    if (!hinted)
        return;
    // Asking for help concedes the verdict on the answer before.
    WithdrawOverrule();
    // A hint is a miss at the first try, and the line comes back in a repeat of the mistakes.
    if (FirstTry())
        Missed.push_back(Table_.Current);
    Hinted = true;
    View.SetAnswer(*hinted, Table_.Encoding);
}

bool TQuiz::Overrule()
{
    if (!Overrulable)
        return false;
    const TVerdict verdict = *Overrulable;
    WithdrawOverrule();
    if (verdict.MadeMistake)
        std::erase(Missed, verdict.Dataset);
    if (QuizMode_ == TQuizMode::qmCheck) {
        // As if that answer had not been typed: the right one counts and moves on.
        --FailCount_;
        CheckAnswer(true);
    } else {
        ++CorrectCount_;
        // The exam has moved on to a question not answered yet.
        View.SetText(TDisplay::Anz_Richtige, ProgressText(CorrectCount_, QuestionNo_ - 1), OwnTextEncoding);
    }
    return true;
}

void TQuiz::OfferOverrule(const TVerdict& verdict)
{
    Overrulable = verdict;
    View.EnableOverrule(true);
}

void TQuiz::WithdrawOverrule()
{
    if (std::exchange(Overrulable, std::nullopt))
        View.EnableOverrule(false);
}

void TQuiz::EndQuiz()
{
    View.SetText(TDisplay::Action, "", OwnTextEncoding);
    View.EnableAnswer(false);
    View.EnableHint(false);
    WithdrawOverrule();
    View.ShowLetters({}, Table_.Encoding);
    Search.Stop();
    KeepMistakes();
    Table_.FreeTable();
    View.SetText(TDisplay::Deutsch, "", OwnTextEncoding);
    View.SetText(TDisplay::Anz_Fragen, "", OwnTextEncoding);
    View.SetText(TDisplay::Anz_Richtige, "", OwnTextEncoding);
}

}  // namespace quiz
