// What a running quiz keeps and what it lets go: the answer box between questions and quizzes.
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
    const char* const commands[] = {"Abfragen1", "Prfung1", "N50Fragen", "About1", "Exit1"};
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
    for (const char* command : commands)
        EXPECT_TRUE(Get<QAction>(command)->isEnabled()) << command;
    ASSERT_TRUE(AnswerBoxHasFocus());
    Answer("Haus");
    EXPECT_EQ(Text("Deutsch"), "tree");
    Get<QAction>("N50Fragen")->trigger();
    EXPECT_EQ(Quiz().ExamSize(), 50);
}
