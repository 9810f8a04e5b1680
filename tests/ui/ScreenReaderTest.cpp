#include <QAccessible>
#include <QElapsedTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "UiTestSupport.h"

using namespace ui_testing;

namespace {

// What a screen reader was told of a notification.
struct TNotice {
    QAccessible::Event Type;
    QString Name;
    bool operator==(const TNotice&) const = default;
};

void PrintTo(const TNotice& notice, std::ostream* out)
{
    *out << "{event " << notice.Type << ", \"" << notice.Name.toStdString() << "\"}";
}

std::vector<TNotice> Spoken(const QString& question)
{
    const QString name = "Question : " + question;
    return {{QAccessible::NameChanged, name}, {QAccessible::ObjectShow, name}};
}

// Plays a screen reader while it lives: Qt passes on accessibility events only while one listens. Takes
// the events in place of the platform and keeps those of notifications.
class TNoticeRecorder {
public:
    TNoticeRecorder() : Previous(QAccessible::installUpdateHandler(&Record))
    {
        Current = this;
        Platform()->setActive(true);
    }
    ~TNoticeRecorder()
    {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(Previous);
        Current = nullptr;
    }
    TNoticeRecorder(const TNoticeRecorder&) = delete;
    TNoticeRecorder& operator=(const TNoticeRecorder&) = delete;

    std::vector<TNotice> Notices;
    // Every event, in the order sent.
    std::vector<std::pair<QAccessible::Event, const QObject*>> Events;
    // Where the notifications came from: the objects and the parents their interfaces named.
    std::set<const QObject*> Objects;
    std::set<const QObject*> Parents;

private:
    static QPlatformAccessibility* Platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

    static void Record(QAccessibleEvent* event)
    {
        Current->Events.emplace_back(event->type(), event->object());
        QAccessibleInterface* source = event->accessibleInterface();
        if (!source || source->role() != QAccessible::Notification)
            return;
        Current->Notices.push_back({event->type(), source->text(QAccessible::Name)});
        Current->Objects.insert(event->object());
        QAccessibleInterface* parent = source->parent();
        Current->Parents.insert(parent ? parent->object() : nullptr);
    }

    static inline TNoticeRecorder* Current = nullptr;
    QAccessible::UpdateHandler Previous;
};

// Notes each window as it becomes active, and when.
class TActivations : public QObject {
public:
    TActivations()
    {
        Clock.start();
        QApplication::instance()->installEventFilter(this);
    }

    QStringList Windows;
    std::vector<qint64> Times;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            Windows << watched->metaObject()->className();
            Times.push_back(Clock.elapsed());
        }
        return false;
    }

private:
    QElapsedTimer Clock;
};

class ScreenReaderTest : public AskTest {
protected:
    // The time a screen reader is given to catch up is the one wait on time alone; the tests do not pay it.
    ScreenReaderTest() { Ask.SetReaderWaits({.CatchUp = std::chrono::milliseconds(0)}); }

    QString Description() const { return Englisch()->accessibleDescription(); }
    // The window, not the test, brings the focus back after a modal window.
    bool FocusCameBack() const
    {
        return QTest::qWaitFor([this] { return Ask.isActiveWindow() && QApplication::focusWidget() == Englisch(); });
    }

    TNoticeRecorder Recorder;
};

}  // namespace

TEST_F(ScreenReaderTest, EachNewQuestionIsSpokenOnceAndNamedInTheAnswerBox)
{
    // The same question text twice in a row is still a new question.
    const std::string words = Write("words.txt", "house\tHaus\r\ntree\tBaum\r\ntree\tHolz\r\n");
    struct TStep {
        const char* What;
        std::function<void()> Do;
        std::vector<TNotice> Notices;
        QString Description;
    };
    // clang-format off
    const std::vector<TStep> steps{
        {"start", [&] { Start("Abfragen1", words); }, Spoken("house"),
         "Question : house. Question number : 1/3. Correct answers : 0/0  (0%)"},
        {"right answer", [&] { Answer("Haus"); }, Spoken("tree"),
         "Question : tree. Question number : 2/3. Correct answers : 1/1  (100%)"},
        // The question stays; the message box is spoken, and the description when the focus is back.
        {"wrong answer", [&] { Answer("baum"); }, {},
         "Question : tree. Question number : 2/3. Correct answers : 1/2  (50%)"},
        {"same text, next question", [&] { Answer("Baum"); }, Spoken("tree"),
         "Question : tree. Question number : 3/3. Correct answers : 1/2  (50%)"},
        {"a new check while one runs", [&] { Start("Abfragen1", Write("one.txt", "sun\tSonne\r\n")); }, Spoken("sun"),
         "Question : sun. Question number : 1/1. Correct answers : 0/0  (0%)"},
        {"the end", [&] { Answer("Sonne"); }, {}, "Your answer"},
    };
    // clang-format on
    EXPECT_EQ(Description(), "Your answer");
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        Recorder.Notices.clear();
        step.Do();
        EXPECT_EQ(Recorder.Notices, step.Notices);
        EXPECT_EQ(Description(), step.Description);
        // A learner types on once the answer box has the focus again.
        if (Englisch()->isEnabled()) {
            EXPECT_TRUE(FocusCameBack());
        }
    }

    // Nothing on screen stands for the notifications: one object without a widget, under the main window.
    ASSERT_EQ(Recorder.Objects.size(), 1u);
    const QObject* notice = *Recorder.Objects.begin();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isWidgetType());
    EXPECT_EQ(Recorder.Parents, std::set<const QObject*>{&Ask});
}

// After a solution message the focus comes back to the answer box, which is then described by the next
// question; a notification as well would say it twice.
TEST_F(ScreenReaderTest, AnExamQuestionAfterAMessageIsSpokenThroughTheAnswerBoxAlone)
{
    Start("Prfung1", Write("ten.txt", testing_support::NumberedDatasets(10)));
    EXPECT_EQ(Recorder.Notices, Spoken(Text("Deutsch")));
    for (const bool right : {true, false, true}) {
        SCOPED_TRACE(right ? "right" : "wrong");
        Recorder.Notices.clear();
        Answer(right ? NumberedSolution(Text("Deutsch")) : QStringLiteral("nope"));
        EXPECT_EQ(Recorder.Notices, right ? Spoken(Text("Deutsch")) : std::vector<TNotice>{});
        EXPECT_EQ(Description(), "Question : " + Text("Deutsch") + ". Question number : " + Text("Anz_Fragen") +
                                     ". Correct answers : " + Text("Anz_Richtige"));
        EXPECT_TRUE(FocusCameBack());
    }
}

TEST_F(ScreenReaderTest, TheWindowIsActiveWithTheAnswerBoxFocusedAfterEveryModalWindow)
{
    Ask.SetFileChooser({});
    std::string typed = Write("words.txt", "house\tHaus\r\ntree\tBaum\r\n");
    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(typed));
        static_cast<QDialog&>(dialog).accept();
    };
    // clang-format off
    const std::vector<std::tuple<const char*, std::function<void()>, std::size_t>> ways{
        {"the file dialog", [&] { Get<QAction>("Abfragen1")->trigger(); }, 1},
        {"a solution", [&] { Answer("wrong"); }, 1},
        {"the About box", [&] { Get<QAction>("About1")->trigger(); }, 1},
        // The window is asked back once the second has closed, not while it shows.
        {"the file dialog, then a message", [&] {
             typed = Dir.Path.string() + "/missing.txt";
             Get<QAction>("Abfragen1")->trigger();
         }, 2},
    };
    // clang-format on
    for (const auto& [way, open, windows] : ways) {
        SCOPED_TRACE(way);
        Watcher.Seen.clear();
        open();
        EXPECT_EQ(Watcher.Seen.size(), windows);
        EXPECT_TRUE(FocusCameBack());
    }
}

// The focus coming back from the file dialog says the first question; a notification as well, once the file has
// been read, would say it twice.
TEST_F(ScreenReaderTest, TheFirstQuestionAfterTheFileDialogIsSpokenThroughTheAnswerBoxAlone)
{
    Ask.SetFileChooser({});
    const std::string words = Write("words.txt", "house\tHaus\r\n");
    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(words));
        static_cast<QDialog&>(dialog).accept();
    };
    Get<QAction>("Abfragen1")->trigger();
    EXPECT_EQ(Text("Deutsch"), "house");
    EXPECT_EQ(Recorder.Notices, std::vector<TNotice>{});
    EXPECT_EQ(Description(), "Question : house. Question number : 1/1. Correct answers : 0/0  (0%)");
    EXPECT_TRUE(FocusCameBack());
}

// The window counts as just back only until the quiz has shown what follows the file dialog. A question shown after
// that with no key or click first, as when a screen reader works a menu item, is no longer said by the focus.
TEST_F(ScreenReaderTest, AQuestionShownOnceTheWindowHasSettledIsSpoken)
{
    Ask.SetFileChooser({});
    const std::string words = Write("words.txt", "house\tHaus\r\n");
    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(words));
        static_cast<QDialog&>(dialog).accept();
    };
    Get<QAction>("Abfragen1")->trigger();
    ASSERT_EQ(Text("Deutsch"), "house");

    Ask.SetFileChooser([&] { return std::optional(QString::fromStdString(words)); });
    Recorder.Notices.clear();
    // Queued, it comes after the quiz call's return has been settled.
    QTimer::singleShot(0, &Ask, [&] { Get<QAction>("Abfragen1")->trigger(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Recorder.Notices.empty(); }));
    EXPECT_EQ(Recorder.Notices, Spoken("house"));
}

// A screen reader that hears of a change to the answer box while no window is active takes the box for one it
// has read, and says nothing when the focus comes back to it.
TEST_F(ScreenReaderTest, TheWindowIsBackBeforeTheAnswerBoxChangesAfterAMessage)
{
    Start("Abfragen1", Write("words.txt", "house\tHaus\r\ntree\tBaum\r\n"));
    Recorder.Events.clear();
    Answer("haus");  // the solution shows; once it has closed, the answer box is emptied
    const QObject* box = Englisch();
    const auto first = [&](QAccessible::Event type) {
        const auto& events = Recorder.Events;
        const auto found = std::find(events.begin(), events.end(), std::pair{type, box});
        return static_cast<std::size_t>(found - events.begin());
    };
    ASSERT_LT(first(QAccessible::TextRemoved), Recorder.Events.size());
    EXPECT_LT(first(QAccessible::Focus), first(QAccessible::TextRemoved));
}

// A screen reader that has not seen the window come back between two messages takes the second for the first,
// which it has read already, and says only its button.
TEST_F(ScreenReaderTest, TheWindowComesBackBetweenTwoMessagesInARow)
{
    const std::chrono::milliseconds catchUp(100);
    Ask.SetReaderWaits({.CatchUp = catchUp});
    const TActivations activations;
    // "Table contains some invalid Datasets", then "Not enough words to start a exam".
    Start("Prfung1", Write("few.txt", "a\tb\r\nc\r\n"));
    EXPECT_EQ(Watcher.Seen.size(), 2u);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Ask.isActiveWindow(); }));
    ASSERT_EQ(activations.Windows, QStringList({"QMessageBox", "ui::TAsk", "QMessageBox", "ui::TAsk"}));
    EXPECT_GE(activations.Times[2] - activations.Times[1], catchUp.count()) << "the screen reader had time to catch up";
}

// The key that closed a message is often still down when the next message shows. A screen reader hears of it
// only once it is let go, and if that is after the next message has shown, it takes that for the one it has
// read and says only its button. Whatever else is typed meanwhile must not reach the window before it.
TEST_F(ScreenReaderTest, AMessageRightAfterAnotherWaitsForTheKeyToBeLetGo)
{
    struct TTyped : QObject {
        int Keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            Keys += event->type() == QEvent::KeyPress;
            return false;
        }
    } typed;
    Englisch()->installEventFilter(&typed);
    bool released = false;
    bool releasedBeforeSecond = false;
    int typedBeforeSecond = -1;
    // Plays the learner between the two messages: types on, then lets the key go, as a screen reader passes
    // it on.
    QTimer learner;
    QObject::connect(&learner, &QTimer::timeout, [&] {
        if (released || Watcher.Seen.size() != 1 || QApplication::activeModalWidget())
            return;
        QTest::sendKeyEvent(QTest::Press, Englisch(), Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);
        released = true;
        QKeyEvent letGo(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(Englisch(), &letGo);
    });
    Watcher.WhileOpen = [&](QWidget& message) {
        if (Watcher.Seen.size() == 2) {
            releasedBeforeSecond = released;
            typedBeforeSecond = typed.Keys;
            return;
        }
        QTest::sendKeyEvent(QTest::Press, &message, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        learner.start(5);
    };
    // "Table contains some invalid Datasets", then "Not enough words to start a exam".
    Start("Prfung1", Write("few.txt", "a\tb\r\nc\r\n"));
    EXPECT_EQ(Watcher.Seen.size(), 2u);
    EXPECT_TRUE(releasedBeforeSecond);
    EXPECT_EQ(typedBeforeSecond, 0);
}

// A key typed to the main window while a file is read is one the hold drops. Only a key that got past the hold is the
// learner acting again, after which the window counts as back: the first question would then be spoken a second
// time, and a message after the load would show before a screen reader had caught up with the file dialog's
// closing.
TEST_F(ScreenReaderTest, AKeyTypedWhileTheFileIsReadLeavesTheWindowJustBack)
{
    Ask.SetFileChooser({});
    std::string chosen;
    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(chosen));
        static_cast<QDialog&>(dialog).accept();
    };
    // The commands are held once for the file dialog, then again while the file is read.
    int holds = 0;
    QObject::connect(Get<QAction>("Abfragen1"), &QAction::enabledChanged, &Ask, [&](bool enabled) {
        if (enabled || ++holds != 2)
            return;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(Englisch(),
                                        new QKeyEvent(type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    });
    chosen = Write("words.txt", "house\tHaus\r\n");
    Get<QAction>("Abfragen1")->trigger();
    EXPECT_EQ(Text("Deutsch"), "house");
    EXPECT_EQ(Recorder.Notices, std::vector<TNotice>{}) << "the question said by the focus coming back, and again";

    const std::chrono::milliseconds catchUp(200);
    Ask.SetReaderWaits({.CatchUp = catchUp});
    EXPECT_TRUE(FocusCameBack());
    const TActivations activations;
    holds = 0;
    chosen = Dir.Path.string() + "/missing.txt";
    Get<QAction>("Abfragen1")->trigger();
    ASSERT_EQ(activations.Windows, QStringList({"QFileDialog", "ui::TAsk", "QMessageBox", "ui::TAsk"}));
    EXPECT_GE(activations.Times[2] - activations.Times[1], catchUp.count()) << "the screen reader had time to catch up";
}

// A screen reader hears every key as it is pressed, one the hold keeps back for later too, and misses a window that
// shows while a key it heard pressed is still down.
TEST_F(ScreenReaderTest, AMessageRightAfterAnotherWaitsForAKeyTheHoldKeptToBeLetGo)
{
    // The wait for the key is bounded; no machine may take that long.
    Ask.SetReaderWaits({.ComeBackLimit = std::chrono::seconds(30), .CatchUp = std::chrono::milliseconds(0)});
    bool released = false;
    bool releasedBeforeSecond = false;
    int turnsBack = 0;
    // Lets the key go once the event loop has turned twice with the window back: a second message that did not
    // wait for the key has shown by then.
    QTimer learner;
    QObject::connect(&learner, &QTimer::timeout, [&] {
        if (released || Watcher.Seen.size() != 1 || QApplication::activeModalWidget() || !Ask.isActiveWindow() ||
            ++turnsBack < 2)
            return;
        released = true;
        QKeyEvent letGo(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(Englisch(), &letGo);
    });
    Watcher.WhileOpen = [&](QWidget&) {
        if (Watcher.Seen.size() == 2) {
            releasedBeforeSecond = released;
            return;
        }
        // Typed to the main window, which the message box keeps from it: the hold keeps the key for later.
        QTest::sendKeyEvent(QTest::Press, Englisch(), Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);
        learner.start(5);
    };
    // "Table contains some invalid Datasets", then "Not enough words to start a exam".
    Start("Prfung1", Write("few.txt", "a\tb\r\nc\r\n"));
    EXPECT_EQ(Watcher.Seen.size(), 2u);
    EXPECT_TRUE(releasedBeforeSecond);
}

namespace {

// Runs the action once, when the main window is activated again after a modal window: inside the wait for
// the window to come back, while the quiz call that showed the window is still on the stack.
class TOnComeBack : public QObject {
public:
    TOnComeBack(QWidget& window, std::function<void()> action) : Action(std::move(action))
    {
        window.installEventFilter(this);
    }
    bool Done = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && !Done && !QApplication::activeModalWidget()) {
            Done = true;
            Action();
        }
        return false;
    }

private:
    std::function<void()> Action;
};

}  // namespace

// An accessibility tool may trigger a menu item at any moment. Run inside the answer, a new check would take
// the old answer's wrong try as its own.
TEST_F(ScreenReaderTest, ACommandWhileTheWindowComesBackStartsNothingInsideTheAnswer)
{
    Start("Abfragen1", Write("words.txt", "house\tHaus\r\ntree\tBaum\r\n"));
    const std::string other = Write("other.txt", "one\tuno\r\n");
    const TOnComeBack command(Ask, [&] {
        NextFile = QString::fromStdString(other);
        Get<QAction>("Abfragen1")->trigger();
    });
    Answer("Ha");
    ASSERT_TRUE(command.Done);
    ExpectSeen(Watcher.Seen, {Info("Solution : Haus", 170)});
    EXPECT_EQ(Text("Action"), "Check : words.txt");
    Answer("Haus");
    EXPECT_EQ(std::tuple(Text("Deutsch"), Text("Anz_Fragen"), Text("Anz_Richtige")),
              std::tuple(QStringLiteral("tree"), QStringLiteral("2/2"), QStringLiteral("0/1  (0%)")));
}

// A learner who knows the answer after the solution types it at once; no key may be lost or come out of turn.
TEST_F(ScreenReaderTest, KeysTypedWhileTheWindowComesBackAllArriveInOrder)
{
    Start("Abfragen1", Write("words.txt", "house\tHaus\r\ntree\tBaum\r\n"));
    const TOnComeBack typing(Ask, [&] { Answer("Haus"); });
    Answer("Ha");
    ASSERT_TRUE(typing.Done);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Text("Deutsch") == "tree"; })) << Text("Deutsch").toStdString();
    EXPECT_EQ(Text("Anz_Richtige"), "0/1  (0%)");
    EXPECT_EQ(Englisch()->text(), "");
}

// A check moves on and asks its next question; an exam has moved on already, and only its count changes.
TEST_F(ScreenReaderTest, WhatAnOverruleChangesIsSpoken)
{
    Start("Abfragen1", Write("words.txt", "house\tHaus\r\ntree\tBaum\r\n"));
    Answer("haus");
    EXPECT_TRUE(FocusCameBack());
    Recorder.Notices.clear();
    Get<QAction>("Right1")->trigger();
    EXPECT_EQ(Recorder.Notices, Spoken("tree"));

    Start("Prfung1", Write("ten.txt", testing_support::NumberedDatasets(10)));
    Answer("nope");
    EXPECT_TRUE(FocusCameBack());
    Recorder.Notices.clear();
    Get<QAction>("Right1")->trigger();
    const QString count = QStringLiteral("Correct answers : 1/1  (100%)");
    EXPECT_EQ(Recorder.Notices,
              (std::vector<TNotice>{{QAccessible::NameChanged, count}, {QAccessible::ObjectShow, count}}));
    EXPECT_TRUE(Description().endsWith(". " + count)) << Description().toStdString();
}

TEST_F(ScreenReaderTest, TheAnswerAHintLeavesIsSpoken)
{
    Start("Abfragen1", Write("words.txt", "tree\tBaum\r\n"));
    TypeText(Englisch(), "Bx");
    Recorder.Notices.clear();
    Get<QAction>("Hint1")->trigger();
    EXPECT_EQ(Recorder.Notices,
              (std::vector<TNotice>{{QAccessible::NameChanged, "Ba"}, {QAccessible::ObjectShow, "Ba"}}));
}
