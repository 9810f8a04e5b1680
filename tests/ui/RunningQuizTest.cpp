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
