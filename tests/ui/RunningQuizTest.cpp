// What a running quiz keeps and what it lets go: the answer box between questions and quizzes.
#include <QAccessible>
#include <QMenu>
#include <QProgressDialog>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>

#include "UiTestSupport.h"

using namespace ui_testing;

namespace {

const std::string Words = "house\tHaus\r\ntree\tBaum\r\n";

}  // namespace

TEST_F(AskTest, ANewCheckStartsWithAnEmptyAnswerBox)
{
    Start("Abfragen1", Write("words.txt", Words));
    TypeText(Englisch(), "Ha");
    Start("Abfragen1", Write("numbers.txt", "one\tuno\r\ntwo\tdos\r\n"));
    EXPECT_EQ(Englisch()->text(), "");

    Answer("uno");
    EXPECT_TRUE(Watcher.Seen.empty()) << "the first Enter judged what was typed for the new question alone";
    EXPECT_EQ(Text("Deutsch"), "two");
    EXPECT_EQ(Text("Anz_Richtige"), "1/1  (100%)");
}

TEST_F(AskTest, AnAnsweredQuestionLeavesNothingToUndo)
{
    Start("Abfragen1", Write("words.txt", Words));
    for (const QString& typed : {QStringLiteral("wrong"), QStringLiteral("Haus")}) {
        SCOPED_TRACE(typed.toStdString());
        Answer(typed);
        EXPECT_FALSE(Englisch()->isUndoAvailable());
        QTest::keyClick(Englisch(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Englisch()->text(), "");
    }
}

// An accessibility tool reaches menu items that a modal window blocks for the mouse and the keyboard.
TEST_F(AskTest, NoCommandRunsWhileAMessageIsOpen)
{
    Start("Abfragen1", Write("words.txt", Words));
    const QString other = QString::fromStdString(Write("other.txt", "one\tuno\r\n"));
    int dialogs = 0;
    Ask.SetFileChooser([&] {
        ++dialogs;
        return other;
    });
    const char* const commands[] = {"Abfragen1", "Prfung1", "N50Fragen", "Reverse1", "About1", "Exit1"};
    // An item added to a menu later is held too, and one the window disabled stays so.
    QAction* added = Get<QMenu>("Options1")->addAction(QStringLiteral("Added"));
    QAction* disabled = Get<QMenu>("Datei1")->addAction(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    int addedRuns = 0;
    QObject::connect(added, &QAction::triggered, [&] { ++addedRuns; });
    std::vector<QString> opened;
    Watcher.WhileOpen = [&](QWidget& message) {
        // A window a command opens is noted and closed, so that the test fails rather than waits.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (window && window != &message) {
                opened.push_back(window->windowTitle());
                window->close();
            }
        });
        closer.start(5);
        for (const char* command : commands) {
            EXPECT_FALSE(Get<QAction>(command)->isEnabled()) << command;
            Get<QAction>(command)->trigger();
        }
        EXPECT_FALSE(added->isEnabled());
        added->trigger();
    };
    Answer("Ha");

    ExpectSeen(Watcher.Seen, {Info("Solution : Haus", 170)});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(Ask.isVisible());
    EXPECT_EQ(std::tuple(Text("Action"), Text("Deutsch"), Text("Anz_Fragen"), Text("Anz_Richtige")),
              std::tuple(QStringLiteral("Check : words.txt"), QStringLiteral("house"), QStringLiteral("1/2"),
                         QStringLiteral("0/1  (0%)")));
    EXPECT_EQ(std::tuple(Quiz().QuizMode(), Quiz().QuestionNo(), Quiz().CorrectCount(), Quiz().FailCount()),
              std::tuple(quiz::TQuizMode::qmCheck, 1, 0, 1));
    for (const char* item : {"N10Fragen", "N25Fragen", "N50Fragen", "N100Fragen"})
        EXPECT_EQ(Get<QAction>(item)->isChecked(), item == std::string("N10Fragen")) << item;
    EXPECT_EQ(Quiz().ExamSize(), 10);

    Watcher.WhileOpen = nullptr;
    EXPECT_EQ(addedRuns, 0);
    for (const char* command : commands)
        EXPECT_TRUE(Get<QAction>(command)->isEnabled()) << command;
    EXPECT_TRUE(added->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());
    ASSERT_TRUE(AnswerBoxHasFocus());
    Answer("Haus");
    EXPECT_EQ(Text("Deutsch"), "tree");
    Get<QAction>("N50Fragen")->trigger();
    EXPECT_EQ(Quiz().ExamSize(), 50);
}

namespace {

// Notes every progress dialog that shows, however briefly.
class TProgressSpy : public QObject {
public:
    TProgressSpy() { QApplication::instance()->installEventFilter(this); }
    int Shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched))
            ++Shown;
        return false;
    }
};

struct TProgressCase {
    const char* Name;
    std::uint64_t Size;
    int Maximum;  // 0 for a busy bar
    int Value;    // after a quarter of the file, where the size is known
};

// A job that reads the first quarter of a file of the given size, then waits until it is let go or cancelled. It
// may outlive the load that gave up on it, so it owns its flag.
using TFlag = std::shared_ptr<std::atomic<bool>>;

vocab::TLoadResult ReadUntil(const vocab::TLoadProgress& progress, std::uint64_t size, const TFlag& letGo)
{
    vocab::TLoadResult result;
    result.Status = vocab::TLoadStatus::Cancelled;
    while (progress(1 << 20, size)) {
        if (*letGo) {
            result.Status = vocab::TLoadStatus::Loaded;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

}  // namespace

// The window as the quiz drives it while a file is read, with no stand-in user to close what shows.
TEST(LoadProgress, ShowsTheShareReadOrABusyBarAndCancelStopsTheReading)
{
    for (const TProgressCase& c :
         {TProgressCase{"size known", 4 << 20, 1000, 250}, TProgressCase{"size unknown", 0, 0, 0}}) {
        SCOPED_TRACE(c.Name);
        ui::TAsk ask;
        ask.show();
        const TProgressSpy spy;
        // Let go once the event loop has turned while the file is read: the dialog has had its chance to show.
        ask.SetProgressDelay(std::chrono::hours(1));
        const auto turned = std::make_shared<std::atomic<bool>>(false);
        QTimer::singleShot(0, [&] { *turned = true; });
        const auto quick = ask.LoadFile(
            "words.txt", [size = c.Size, turned](const auto& progress) { return ReadUntil(progress, size, turned); });
        EXPECT_EQ(quick.Status, vocab::TLoadStatus::Loaded);
        EXPECT_EQ(spy.Shown, 0) << "shown before its time";

        ask.SetProgressDelay(std::chrono::milliseconds(0));
        bool seen = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = ask.findChild<QProgressDialog*>();
            if (seen || !dialog || !dialog->isVisible())
                return;
            seen = true;
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);
            EXPECT_EQ(dialog->labelText(), "Reading big words.txt…");
            // The bar follows the reading a moment later.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return dialog->maximum() == c.Maximum && (c.Maximum == 0 || dialog->value() == c.Value); }));
            EXPECT_FALSE(ask.findChild<QAction*>("Abfragen1")->isEnabled()) << "no command while it shows";
            auto* cancel = dialog->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), "Cancel");
            cancel->click();
        });
        look.start(5);
        const auto never = std::make_shared<std::atomic<bool>>(false);
        const auto slow = ask.LoadFile(
            "big words.txt", [size = c.Size, never](const auto& progress) { return ReadUntil(progress, size, never); });
        EXPECT_TRUE(seen);
        EXPECT_EQ(slow.Status, vocab::TLoadStatus::Cancelled);
        EXPECT_EQ(ask.findChild<QProgressDialog*>(), nullptr);
        EXPECT_TRUE(ask.findChild<QAction*>("Abfragen1")->isEnabled());
    }
}

struct TCancelCase {
    const char* Name;
    std::function<void(QProgressDialog&)> Cancel;
};

void PrintTo(const TCancelCase& c, std::ostream* out) { *out << c.Name; }

// A check on its first question, answered wrong once, with something typed: what a load of another file must
// leave as it is.
class LoadTest : public AskTest {
protected:
    // Gigabytes without a line end, sparse so that writing it costs nothing: reading it whole takes seconds,
    // far longer than the stand-in user takes to cancel.
    std::string WriteHuge()
    {
        const std::string huge = Write("huge.txt", "question\t");
        EXPECT_EQ(::truncate(huge.c_str(), std::int64_t{4} << 30), 0);
        return huge;
    }
    auto State()
    {
        return std::tuple(Text("Action"), Text("Deutsch"), Text("Anz_Fragen"), Text("Anz_Richtige"), Englisch()->text(),
                          Englisch()->isEnabled(), Quiz().Table().FileName, Quiz().QuestionNo(), Quiz().CorrectCount(),
                          Quiz().FailCount());
    }
    auto StartWithATypo()
    {
        Start("Abfragen1", Write("words.txt", Words));
        Answer("Hau");
        TypeText(Englisch(), "Ha");
        return State();
    }
};

class CancelTest : public LoadTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(CancelTest, ALongLoadCanBeCancelledAndTheQuizGoesOn)
{
    const std::string huge = WriteHuge();
    const auto before = StartWithATypo();

    Ask.SetProgressDelay(std::chrono::milliseconds(0));
    QString label;
    Watcher.Seen.clear();
    Watcher.WhileOpen = [&](QWidget& window) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(&window)) {
            label = dialog->labelText();
            GetParam().Cancel(*dialog);
            // Before the stand-in user closes it anyway.
            EXPECT_TRUE(dialog->wasCanceled());
        }
    };
    Start("Abfragen1", huge);

    ASSERT_EQ(Watcher.Seen.size(), 1u) << "the dialog, and no message after it";
    EXPECT_EQ(Watcher.Seen[0].Class, "QProgressDialog");
    EXPECT_EQ(label, "Reading huge.txt\u2026");
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Ask.findChild<QProgressDialog*>(), nullptr);
    ASSERT_TRUE(AnswerBoxHasFocus());
    Answer("us");
    EXPECT_EQ(Text("Deutsch"), "tree");

    // A dialog for the small file would be cancelled too, whenever the stand-in user's next look came in time.
    Ask.SetProgressDelay(std::chrono::hours(1));
    Start("Abfragen1", Write("numbers.txt", "one\tuno\r\n"));
    EXPECT_EQ(Text("Deutsch"), "one");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    ::testing::Values(TCancelCase{"CancelButton",
                                  [](QProgressDialog& dialog) { dialog.findChild<QPushButton*>()->click(); }},
                      TCancelCase{"Escape", [](QProgressDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Closing frees the running table, which the start that reads the file still has on its stack.
TEST_F(LoadTest, ClosingTheWindowDuringALoadCancelsItAndClosesAfterTheStart)
{
    const std::string huge = WriteHuge();
    const auto before = StartWithATypo();
    Ask.SetProgressDelay(std::chrono::hours(1));
    std::optional<bool> closedMeanwhile;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!closedMeanwhile && !Get<QAction>("Abfragen1")->isEnabled())
            closedMeanwhile = Ask.close();
    });
    look.start(5);
    Start("Abfragen1", huge);

    ASSERT_TRUE(closedMeanwhile.has_value()) << "the file was read before the window was closed";
    EXPECT_FALSE(*closedMeanwhile);
    EXPECT_EQ(State(), before) << "the reading was cancelled and the running check kept until the start returned";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Ask.isVisible(); }, 5000));
    EXPECT_FALSE(Quiz().Table().TableLoaded());
}

struct THeldReturnCase {
    const char* Name;
    std::chrono::milliseconds ProgressDelay;
    bool DialogShows;
};

void PrintTo(const THeldReturnCase& c, std::ostream* out) { *out << c.Name; }

class HeldReturnTest : public LoadTest, public ::testing::WithParamInterface<THeldReturnCase> {};

// The Return that accepts the file dialog repeats while the file is read, first into the main window, then
// into the progress dialog. The window answers a screen reader meanwhile, and Escape cancels at any time.
TEST_P(HeldReturnTest, AReturnHeldIntoALoadNeitherCancelsNorAnswersAndEscapeCancels)
{
    const std::string huge = WriteHuge();
    const auto before = StartWithATypo();
    const QString description = Englisch()->accessibleDescription();
    Ask.SetProgressDelay(GetParam().ProgressDelay);
    bool pressed = false;
    bool stillReading = false;
    QString describedMeanwhile;
    // The file is read while the commands are held.
    const auto reading = [this] { return !Get<QAction>("Abfragen1")->isEnabled(); };
    const auto holdReturn = [&](QWidget& window) {
        pressed = true;
        describedMeanwhile = AccessibleText(*Englisch(), QAccessible::Description);
        // Keys go where the focus is once the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* focus = window.focusWidget() ? window.focusWidget() : &window;
        QTest::sendKeyEvent(QTest::Press, focus, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        for (int repeat = 0; repeat < 5; ++repeat) {
            QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(focus, &again);
        }
        auto* dialog = Ask.findChild<QProgressDialog*>();
        stillReading = reading() && (!dialog || (dialog->isVisible() && !dialog->wasCanceled()));
        QTest::keyClick(focus, Qt::Key_Escape);
        if (dialog) {
            EXPECT_TRUE(dialog->wasCanceled());
        }
    };
    QTimer look;
    if (GetParam().DialogShows) {
        Watcher.WhileOpen = [&](QWidget& window) {
            if (qobject_cast<QProgressDialog*>(&window))
                holdReturn(window);
        };
    } else {
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!pressed && reading())
                holdReturn(Ask);
        });
        look.start(5);
    }
    Watcher.Seen.clear();
    Start("Abfragen1", huge);

    ASSERT_TRUE(pressed) << "the window took no input while the file was read";
    EXPECT_TRUE(stillReading);
    EXPECT_EQ(describedMeanwhile, description);
    EXPECT_EQ(Watcher.Seen.size(), GetParam().DialogShows ? 1u : 0u) << "no message after the load";
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(reading());
}

INSTANTIATE_TEST_SUITE_P(Ways, HeldReturnTest,
                         ::testing::Values(THeldReturnCase{"BeforeTheProgressShows", std::chrono::hours(1), false},
                                           THeldReturnCase{"IntoTheProgress", std::chrono::milliseconds(0), true}),
                         [](const auto& info) { return std::string(info.param.Name); });

namespace {

// A read that blocks and hears no cancel until the test lets it go, as one from a hung network share does.
class TBlockedRead {
public:
    quiz::IAskView::TLoadJob Job() const
    {
        return [state = State](const vocab::TLoadProgress&) {
            std::unique_lock lock(state->Mutex);
            // Bounded, so that a window that waits for the read fails the test rather than hang it.
            state->Changed.wait_for(lock, std::chrono::seconds(10), [&] { return state->LetGo; });
            return vocab::TLoadResult{vocab::TLoadStatus::Loaded, {}, false};
        };
    }
    void LetGo() const
    {
        const std::lock_guard lock(State->Mutex);
        State->LetGo = true;
        State->Changed.notify_all();
    }
    bool Blocked() const
    {
        const std::lock_guard lock(State->Mutex);
        return !State->LetGo;
    }
    // Only the test holds the job's state once the reading thread has ended and let go of it.
    bool GivenBack() const { return State.use_count() == 1; }

private:
    struct TState {
        std::mutex Mutex;
        std::condition_variable Changed;
        bool LetGo = false;
    };
    std::shared_ptr<TState> State = std::make_shared<TState>();
};

struct TStopCase {
    const char* Name;
    std::chrono::milliseconds ProgressDelay;
    std::function<void(ui::TAsk&)> Stop;
    bool ClosesTheWindow = false;
};

void PrintTo(const TStopCase& c, std::ostream* out) { *out << c.Name; }

class BlockedReadTest : public AskTest, public ::testing::WithParamInterface<TStopCase> {};

}  // namespace

// However the user stops it, a read that blocks gives the window back at once; its thread ends when the read does.
TEST_P(BlockedReadTest, StoppingItGivesTheWindowBackAtOnce)
{
    const TBlockedRead read;
    Ask.SetProgressDelay(GetParam().ProgressDelay);
    const auto reading = [this] { return !Get<QAction>("Abfragen1")->isEnabled(); };
    bool stopped = false;
    const auto stop = [&] {
        if (!stopped && reading()) {
            stopped = true;
            GetParam().Stop(Ask);
        }
    };
    // Into the progress dialog where it shows, else into the main window while the file is read.
    Watcher.WhileOpen = [&](QWidget&) { stop(); };
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (GetParam().ProgressDelay.count() > 0)
            stop();
    });
    look.start(5);
    std::optional<vocab::TLoadResult> result;
    bool blockedWhenBack = false;
    // Inside the application's own loop, which a quit ends as it ends the load's.
    QTimer::singleShot(0, [&] {
        result = Ask.LoadFile("blocked.txt", read.Job());
        blockedWhenBack = read.Blocked();
        QCoreApplication::quit();
    });
    QApplication::exec();

    ASSERT_TRUE(stopped);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Status, vocab::TLoadStatus::Cancelled);
    EXPECT_TRUE(blockedWhenBack) << "the window waited for the read";
    EXPECT_EQ(Ask.findChild<QProgressDialog*>(), nullptr);
    if (GetParam().ClosesTheWindow)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Ask.isVisible(); }, 5000));
    else
        EXPECT_FALSE(reading()) << "the commands are free again";
    read.LetGo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return read.GivenBack(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BlockedReadTest,
    ::testing::Values(
        TStopCase{"Escape", std::chrono::hours(1), [](ui::TAsk& ask) { QTest::keyClick(&ask, Qt::Key_Escape); }},
        TStopCase{"CancelButton", std::chrono::milliseconds(0),
                  [](ui::TAsk& ask) { ask.findChild<QProgressDialog*>()->findChild<QPushButton*>()->click(); }},
        TStopCase{"ClosingTheWindow", std::chrono::hours(1), [](ui::TAsk& ask) { ask.close(); }, true},
        TStopCase{"QuittingTheProgram", std::chrono::hours(1), [](ui::TAsk&) { QCoreApplication::quit(); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no thread to read on, the start says why and the running quiz goes on.
TEST_F(LoadTest, AThreadThatCannotStartEndsInAMessageAndTheQuizGoesOn)
{
    const auto before = StartWithATypo();
    Ask.SetThreadStarter([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    Watcher.Seen.clear();
    Start("Abfragen1", Write("numbers.txt", "one\tuno\r\n"));

    ASSERT_EQ(Watcher.Seen.size(), 1u);
    EXPECT_EQ(Watcher.Seen[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Watcher.Seen[0].Text,
              "Cannot read \"numbers.txt\": no thread could be started to read it (Resource temporarily unavailable)");
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(Get<QAction>("Abfragen1")->isEnabled());
}

// Each read left blocking keeps its thread, on a small stack, until the read returns. Once so many still block, a
// start says which file blocks and the running quiz goes on; when one returns, files load again.
TEST_F(LoadTest, ReadsLeftBlockingAreBoundedAndTheStartNamesTheFileThatBlocks)
{
    const auto before = StartWithATypo();
    Ask.SetProgressDelay(std::chrono::hours(1));
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (!Get<QAction>("Abfragen1")->isEnabled())
            QTest::keyClick(&Ask, Qt::Key_Escape);
    });
    escape.start(5);
    std::vector<TBlockedRead> left(ui::TFileLoad::MaxReadsUnderWay);
    for (std::size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(Ask.LoadFile("blocked " + std::to_string(i) + ".txt", left[i].Job()).Status,
                  vocab::TLoadStatus::Cancelled);
    escape.stop();

    Watcher.Seen.clear();
    const std::string numbers = Write("numbers.txt", "one\tuno\r\n");
    Start("Abfragen1", numbers);
    ASSERT_EQ(Watcher.Seen.size(), 1u);
    EXPECT_EQ(Watcher.Seen[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Watcher.Seen[0].Text,
              "Cannot read \"numbers.txt\": \"blocked 0.txt\", left earlier, still blocks its read, as do 3 more");
    EXPECT_EQ(State(), before);

    left[0].LetGo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return left[0].GivenBack(); }, 5000));
    Watcher.Seen.clear();
    Start("Abfragen1", numbers);
    EXPECT_TRUE(Watcher.Seen.empty());
    EXPECT_EQ(Text("Deutsch"), "one");

    std::size_t stack = 0;
    EXPECT_EQ(Ask.LoadFile("small.txt",
                           [&](const vocab::TLoadProgress&) {
                               pthread_attr_t attributes;
                               if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
                                   ::pthread_attr_getstacksize(&attributes, &stack);
                                   ::pthread_attr_destroy(&attributes);
                               }
                               return vocab::TLoadResult{vocab::TLoadStatus::Loaded, {}, false};
                           })
                  .Status,
              vocab::TLoadStatus::Loaded);
    EXPECT_GT(stack, 0u);
    EXPECT_LE(stack, std::size_t{256} << 10);

    for (const TBlockedRead& read : left)
        read.LetGo();
    for (const TBlockedRead& read : left)
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.GivenBack(); }, 5000));
}

TEST_F(AskTest, AnExceptionInTheReadingReachesTheCallerAndFreesTheWindow)
{
    EXPECT_THROW(
        Ask.LoadFile("words.txt",
                     [](const vocab::TLoadProgress&) -> vocab::TLoadResult { throw std::runtime_error("broken"); }),
        std::runtime_error);
    EXPECT_TRUE(Get<QAction>("Abfragen1")->isEnabled());
}

// Closing frees the table that the quiz call behind the message still uses: the window closes after it.
TEST_F(AskTest, ClosingTheWindowWhileAMessageIsOpenClosesItAfterTheMessage)
{
    Start("Abfragen1", Write("words.txt", Words));
    std::optional<bool> closedMeanwhile;
    Watcher.WhileOpen = [&](QWidget&) {
        closedMeanwhile = Ask.close();
        EXPECT_TRUE(Quiz().Table().TableLoaded());
    };
    Answer("wrong");

    ASSERT_TRUE(closedMeanwhile.has_value());
    EXPECT_FALSE(*closedMeanwhile);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Ask.isVisible(); }, 5000));
    EXPECT_FALSE(Quiz().Table().TableLoaded());
}
