/*
 * Drives the quiz window through its menu, answer box and dialogs as a user would, and checks the
 * texts, focus and messages that result. A typical test writes a word file, starts a check or an
 * exam on it, types answers and reads the labels by object name. Windows that open on the way are
 * gathered in Watcher.Seen, so a test clears it before the step whose windows it compares. The
 * file dialog tests reset the file chooser first and then act inside a Watcher callback, while the
 * dialog is still open.
 */
#include <QAccessible>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTranslator>

#include <filesystem>
#include <set>

#include "UiTestSupport.h"
#include "ui/Application.h"

using namespace ui_testing;

namespace {

// The width of what is drawn, in pixels: text read as markup or mnemonics would draw narrower.
int InkWidth(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    // A pixel counts as ink when its grey value is below 128, so the text must be dark on a light
    // ground. Without such a pixel right stays -1, left of left, and the width is 0.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Both outer columns are inked, hence the 1: left 3 and right 7 make 5 pixels.
    return right < left ? 0 : right - left + 1;
}

// Three datasets, question and solution parted by a tab. The literal is broken after \xBC because
// the c of "cke" is a hex digit and would be read as part of the escape.
const std::string Words = "house\tHaus\r\ntree\tBaum\r\nbridge\tdie Br\xC3\xBC"
                          "cke\r\n";

}  // namespace

TEST_F(AskTest, StartsEmptyWithTenQuestionsChosen)
{
    EXPECT_EQ(Ask.pos(), QPoint(68, 124));
    EXPECT_EQ(Ask.windowTitle(), "Quibrell");
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(Ask.minimumSize(), Ask.maximumSize());
    EXPECT_TRUE(Ask.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Ask.windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_FALSE(Englisch()->isEnabled());
    for (const char* display : {"Action", "Deutsch", "Anz_Fragen", "Anz_Richtige"})
        EXPECT_EQ(Text(display), "") << display;
    for (const auto& [caption, text] :
         std::vector<std::pair<const char*, QString>>{{"Titel", "Quibrell"},
                                                      {"Version", "V1.1"},
                                                      {"Deutsch_L", "Question :"},
                                                      {"Englisch_L", "Answer   :"},
                                                      {"Anz_Fragen_L", "Question number  :"},
                                                      {"Anz_Richtige_L", "Correct answers :"}})
        EXPECT_EQ(Text(caption), text) << caption;

    // The std::string makes this a comparison of characters; two bare const char pointers would be
    // compared as addresses.
    for (const char* item : {"N10Fragen", "N25Fragen", "N50Fragen", "N100Fragen"})
        EXPECT_EQ(Get<QAction>(item)->isChecked(), item == std::string("N10Fragen")) << item;
    EXPECT_EQ(Quiz().ExamSize(), 10);
    EXPECT_TRUE(Watcher.Seen.empty());
}

TEST_F(AskTest, TheMenuReadsAsDesignedWithItsAccessKeys)
{
    struct TMenuCase {
        const char* Menu;
        QString Title;
        std::vector<std::pair<const char*, QString>> Items;
    };
    // A null name stands for a separator.
    const std::vector<TMenuCase> menus{
        {"Datei1",
         "&Action",
         {{"Abfragen1", "&Check"},
          {"Prfung1", "&Exam"},
          {"Repeat1", "&Repeat mistakes"},
          {"Hint1", "&Hint"},
          {"Right1", "&I was right"},
          {"Exit1", "E&xit"}}},
        {"Options1",
         "&Options",
         {{"N10Fragen", "&10 Questions"},
          {"N25Fragen", "&25 Questions"},
          {"N50Fragen", "&50 Questions"},
          {"N100Fragen", "1&00 Questions"},
          {nullptr, ""},
          {"Reverse1", "&Reverse"}}},
        {"Help", "&?", {{"About1", "About"}}},
    };
    // Collects the menus' own actions in the order of the table, so that the comparison at the end
    // fails on a menu that is missing, added or out of place.
    QList<QAction*> bar;
    for (const TMenuCase& menu : menus) {
        auto* shown = Get<QMenu>(menu.Menu);
        bar << shown->menuAction();
        EXPECT_EQ(shown->title(), menu.Title);
        const QList<QAction*> actions = shown->actions();
        // Must stop the test on a mismatch, because the loop uses one index for both lists.
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(menu.Items.size())) << menu.Menu;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const auto& [name, text] = menu.Items[static_cast<std::size_t>(i)];
            EXPECT_EQ(actions[i]->isSeparator(), name == nullptr) << menu.Menu << " " << i;
            if (name) {
                // Compares the objects, not just their texts: the action at this place must be the
                // one the other tests find by this name.
                EXPECT_EQ(actions[i], Get<QAction>(name));
                EXPECT_EQ(actions[i]->text(), text);
            }
        }
    }
    EXPECT_EQ(Get<QMenuBar>("MainMenu1")->actions(), bar);
}

TEST_F(AskTest, AScreenReaderFollowsTheDrill)
{
    for (const auto& [caption, labelled] :
         std::vector<std::pair<const char*, const char*>>{{"Deutsch_L", "Deutsch"},
                                                          {"Englisch_L", "Englisch"},
                                                          {"Anz_Fragen_L", "Anz_Fragen"},
                                                          {"Anz_Richtige_L", "Anz_Richtige"}})
        EXPECT_EQ(Get<QLabel>(caption)->buddy(), Get(labelled)) << caption;
    for (const auto& [name, description] :
         std::vector<std::pair<const char*, QString>>{{"Deutsch", "Question on show"},
                                                      {"Englisch", "Your answer"},
                                                      {"Action", "Mode and file"},
                                                      {"Anz_Fragen", "Question number"},
                                                      {"Anz_Richtige", "Correct answers"}})
        EXPECT_EQ(Get(name)->accessibleDescription(), description) << name;
    // This is the text of Englisch_L, the label whose buddy is the answer box.
    EXPECT_EQ(AccessibleText(*Englisch(), QAccessible::Name), "Answer   :");

    // Both the file name and the question hold an ampersand. Where Qt reads a text with access
    // keys, it takes & as a mark and drops it, and the spoken name would differ from the text on
    // show.
    Start("Abfragen1", Write("a&b.txt", "Tom & Jerry\tx\r\n"));
    for (const char* label : {"Action", "Deutsch", "Anz_Fragen", "Anz_Richtige", "Deutsch_L", "Titel"})
        EXPECT_EQ(AccessibleText(*Get(label), QAccessible::Name), Text(label)) << label;
    // The loop only compares two readings with each other; this pins the text itself.
    EXPECT_EQ(AccessibleText(*Get("Deutsch"), QAccessible::Name), "Tom & Jerry");
}

TEST_F(AskTest, AWholeCheckTypedThroughTheAnswerBox)
{
    Ask.move(210, 150);
    Start("Abfragen1", Write("words.txt", Words));
    EXPECT_EQ(Text("Action"), "Check : words.txt");
    EXPECT_EQ(Text("Deutsch"), "house");
    EXPECT_EQ(Text("Anz_Fragen"), "1/3");
    EXPECT_EQ(Text("Anz_Richtige"), "0/0  (0%)");
    EXPECT_TRUE(Englisch()->isEnabled());
    EXPECT_TRUE(AnswerBoxHasFocus());

    // One answer and what must follow it: the messages in their order, then the labels as they
    // stand after the key, which already show the next question.
    struct TStep {
        QString Typed;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        std::vector<TSeenWindow> Messages;
        QString Question, Number, Progress;
    };
    // Only first tries count. "Haus" makes 1/1; "baum" fails on its small letter, makes 1/2 and
    // leaves "tree" on show; "Baum" then moves on to the third question but the progress stays
    // 1/2. The last answer makes two right out of three, given as 66%, so the fraction is cut off
    // and not rounded. The keys vary too: Return and the keypad's Enter must both submit, with or
    // without Shift or Control.
    const std::vector<TStep> steps{
        {"Haus", Qt::Key_Return, Qt::NoModifier, {}, "tree", "2/3", "1/1  (100%)"},
        {"baum", Qt::Key_Enter, Qt::KeypadModifier, {Info("Solution : Baum", 170)}, "tree", "2/3", "1/2  (50%)"},
        {"Baum", Qt::Key_Return, Qt::ShiftModifier, {}, "bridge", "3/3", "1/2  (50%)"},
        {"die Br\u00FCcke",
         Qt::Key_Enter,
         Qt::KeypadModifier | Qt::ControlModifier,
         {Info("You have finished your check with 66% correct answers.\n1 line was missed at the first try: "
               "Action > Repeat mistakes asks it again.",
               80)},
         "",
         "",
         ""},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Typed.toStdString());
        Watcher.Seen.clear();
        Answer(step.Typed, TInput::Keyboard, step.Key, step.Modifiers);
        ExpectSeen(Watcher.Seen, step.Messages);
        EXPECT_EQ(Text("Deutsch"), step.Question);
        EXPECT_EQ(Text("Anz_Fragen"), step.Number);
        EXPECT_EQ(Text("Anz_Richtige"), step.Progress);
        // The box must be empty after a wrong answer as well as a right one, or the next text
        // would be added to the old.
        EXPECT_EQ(Englisch()->text(), "");
    }
    EXPECT_EQ(Text("Action"), "");
    EXPECT_FALSE(Englisch()->isEnabled());
    // The end of the check releases the table by itself, without any further action by the user.
    EXPECT_FALSE(Quiz().Table().TableLoaded());
}

// A locale for the exam and the mark as that locale writes it, with a decimal point or a comma.
struct TExamCase {
    const char* Name;
    QLocale Locale;
    QString Mark;
};

// GoogleTest finds this by argument type when it prints a parameter; otherwise it would dump the
// bytes of the struct.
void PrintTo(const TExamCase& c, std::ostream* out) { *out << c.Name; }

class AskExamTest : public AskTest, public ::testing::WithParamInterface<TExamCase> {
protected:
    // The base needs the locale at construction. GetParam can be called here because GoogleTest
    // sets the parameter before it makes the fixture.
    AskExamTest() : AskTest(GetParam().Locale) {}
};

TEST_P(AskExamTest, AWholeExamTypedThroughTheAnswerBoxMarksInTheLocalesForm)
{
    Ask.move(150, 260);
    Start("Prfung1", Write("ten.txt", testing_support::NumberedDatasets(10)));
    EXPECT_EQ(Text("Action"), "Exam : ten.txt");
    EXPECT_EQ(Text("Anz_Fragen"), "1/10");
    EXPECT_EQ(Text("Anz_Richtige"), "0/0  (0%)");

    // The test assumes no order of questions: it works out each solution from the question on
    // show, and the ten distinct entries at the end prove that no question came twice.
    std::set<QString> asked;
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const QString question = Text("Deutsch");
        asked.insert(question);
        const QString solution = NumberedSolution(question);
        // Seven right answers followed by three wrong ones give the 70% and the 3 missed lines in
        // the final message.
        const bool right = k <= 7;
        std::vector<TSeenWindow> messages;
        // Wrong answers are told their solution in an exam too. At k = 10 two messages are due,
        // the solution first and the result after it.
        if (!right)
            messages.push_back(Info("Solution : " + solution, 150));
        if (k == 10)
            messages.push_back(Info("You have finished your exam with 70% (mark " + GetParam().Mark +
                                        ") correct answers.\n3 lines were missed at the first try: "
                                        "Action > Repeat mistakes asks them again.",
                                    65));
        Watcher.Seen.clear();
        Answer(right ? solution : QStringLiteral("nope"), TInput::Keyboard, k % 2 ? Qt::Key_Return : Qt::Key_Enter,
               k % 2 ? Qt::NoModifier : Qt::KeypadModifier);
        ExpectSeen(Watcher.Seen, messages);
        // Unlike a check, an exam moves on after a wrong answer: after k = 8 the number is 9/10
        // and the progress is that of 7 right out of 8. After the tenth answer there is no next
        // question to look at.
        if (k < 10) {
            EXPECT_EQ(Text("Anz_Fragen"), QString("%1/10").arg(k + 1));
            EXPECT_EQ(Text("Anz_Richtige"), QString::fromStdString(quiz::ProgressText(std::min(k, 7), k)));
            EXPECT_TRUE(AnswerBoxHasFocus());
        }
    }
    EXPECT_EQ(asked.size(), 10u);
    EXPECT_FALSE(Englisch()->isEnabled());
    EXPECT_EQ(Text("Deutsch"), "");
}

// The lambda puts Name into the test's name, where GoogleTest allows no spaces or punctuation, so
// a new case needs a plain word there.
INSTANTIATE_TEST_SUITE_P(Locales, AskExamTest,
                         ::testing::Values(TExamCase{"English", QLocale(QLocale::English, QLocale::UnitedStates),
                                                     "4.5"},
                                           TExamCase{"German", QLocale(QLocale::German, QLocale::Germany), "4,5"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AskTest, ExactlyOneExamSizeIsCheckedAtATime)
{
    // Two sizes are chosen twice in a row on purpose: a checkable item that stood alone would be
    // unchecked by the second trigger, while here it must stay checked.
    const std::vector<std::pair<const char*, int>> choices{{"N50Fragen", 50}, {"N50Fragen", 50}, {"N100Fragen", 100},
                                                           {"N25Fragen", 25}, {"N10Fragen", 10}, {"N10Fragen", 10}};
    for (const auto& [chosen, size] : choices) {
        SCOPED_TRACE(chosen);
        Get<QAction>(chosen)->trigger();
        for (const char* item : {"N10Fragen", "N25Fragen", "N50Fragen", "N100Fragen"})
            EXPECT_EQ(Get<QAction>(item)->isChecked(), item == std::string(chosen)) << item;
        EXPECT_EQ(Quiz().ExamSize(), size);
    }
}

TEST_F(AskTest, AMessageSitsBesideTheWindowWhereverItIs)
{
    for (const QPoint where : {QPoint(68, 124), QPoint(320, 210), QPoint(5, 400)}) {
        Ask.move(where);
        Watcher.Seen.clear();
        // A single dataset is too few for an exam, so the start ends in a message and no quiz
        // begins.
        Start("Prfung1", Write("few.txt", "a\t1\r\n"));
        ExpectSeen(Watcher.Seen, {Info("Not enough words to start a exam", 130)});
        EXPECT_FALSE(Englisch()->isEnabled());
    }
}

TEST_F(AskTest, AReadErrorIsTheApplicationsErrorReport)
{
    // On Linux this file can be opened, but reading from its start fails, since address 0 is not
    // mapped. That reaches the failure of a read, not of an open.
    Start("Abfragen1", "/proc/self/mem");
    ASSERT_EQ(Watcher.Seen.size(), 1u);
    const TSeenWindow& error = Watcher.Seen[0];
    EXPECT_EQ(error.Caption, "Quibrell");
    EXPECT_EQ(error.Icon, QMessageBox::Critical);
    EXPECT_EQ(error.Text, "Cannot read \"mem\": Input/output error");
    EXPECT_EQ(error.Format, Qt::PlainText);
    EXPECT_EQ(error.Buttons, QStringList{"OK"});
    EXPECT_FALSE(Englisch()->isEnabled());
}

TEST_F(AskTest, TheAboutBoxOpensBesideTheWindowWhereverItIs)
{
    EXPECT_EQ(About(), nullptr) << "made only when first opened";
    const ui::TAbout* first = nullptr;
    for (const QPoint where : {QPoint(68, 124), QPoint(300, 200)}) {
        Ask.move(where);
        Watcher.Seen.clear();
        // The call comes back only after the box has been closed again, so its result and
        // visibility can be checked straight away.
        Get<QAction>("About1")->trigger();
        ASSERT_EQ(Watcher.Seen.size(), 1u);
        EXPECT_EQ(Watcher.Seen[0].Class, "ui::TAbout");
        EXPECT_EQ(Watcher.Seen[0].Caption, "About");
        // The same offset is expected for both places of the main window, so it is counted from
        // that window and not from the screen.
        EXPECT_EQ(Watcher.Seen[0].Offset, QPoint(120, 40));
        // Closed by Enter, which its default OK button takes.
        ASSERT_NE(About(), nullptr);
        EXPECT_EQ(About()->result(), QDialog::Accepted);
        EXPECT_FALSE(About()->isVisible());
        if (!first)
            first = About();
        EXPECT_EQ(About(), first) << "opened again, not made again";
    }
}

TEST_F(AskTest, TheAboutBoxNamesTheProgramUnderATitleBarWithoutButtons)
{
    // The box does not exist before it is first opened, so it has to be opened and closed once
    // before its widgets can be looked at.
    Get<QAction>("About1")->trigger();
    ASSERT_NE(About(), nullptr);
    const ui::TAbout& about = *About();
    const Qt::WindowFlags flags = about.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    // The three flags are tested as one mask: a single one of them set is enough to fail.
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    const auto text = [&](const char* name) { return about.findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(text("Titel"), "Quibrell");
    EXPECT_EQ(text("Label3"), "V 1.1");
    EXPECT_FALSE(text("Label1").isEmpty());
    EXPECT_FALSE(text("Label2").isEmpty());
    // QFontInfo tells the font really in use, whereas QFont would only repeat the one asked for. A
    // font that is not installed therefore shows up here.
    const QFontInfo title(about.findChild<QLabel*>("Titel")->font());
    EXPECT_EQ(title.family(), "Comic Neue");
    EXPECT_TRUE(title.bold() && title.italic());
    auto* ok = about.findChild<QPushButton*>("BitBtn1");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(about.windowIcon().isNull());
    // Equal cache keys mean that both windows share one icon, not two that look alike.
    EXPECT_EQ(about.windowIcon().cacheKey(), Ask.windowIcon().cacheKey());
}

TEST_F(AskTest, TheAboutBoxLeavesARunningQuizAsItWas)
{
    Start("Abfragen1", Write("words.txt", Words));
    // Brings the quiz into a state worth keeping: a failed try is on the count, "house" is still
    // on show and half an answer stands in the box.
    Answer("wrong");
    TypeText(Englisch(), "Ha");
    // Takes the labels, the answer box and the quiz's own counters in one tuple, so that the
    // states before and after can be compared as a whole.
    const auto state = [this] {
        return std::tuple(Text("Action"), Text("Deutsch"), Text("Anz_Fragen"), Text("Anz_Richtige"), Englisch()->text(),
                          Englisch()->isEnabled(), Quiz().Table().TableLoaded(), Quiz().QuestionNo(),
                          Quiz().CorrectCount(), Quiz().FailCount());
    };
    const auto before = state();
    Watcher.Seen.clear();
    Get<QAction>("About1")->trigger();
    ASSERT_EQ(Watcher.Seen.size(), 1u);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(AnswerBoxHasFocus());

    // Adds to the "Ha" typed before the box was opened. Only the complete "Haus" is right and
    // brings up "tree", so this shows that the text and the cursor were kept.
    Answer("us");
    EXPECT_EQ(Text("Deutsch"), "tree");
}

TEST_F(AskTest, LeavingDuringAQuizReleasesTheTableWithoutAQuestion)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Exit item", [this] { Get<QAction>("Exit1")->trigger(); }},
        {"closing the window", [this] { Ask.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        // The first way has hidden the window, so the second round must show it again.
        Ask.show();
        Start("Abfragen1", Write("words.txt", Words));
        // Makes sure there is a table to release; without this the check after leaving would also
        // pass if none had been loaded.
        ASSERT_TRUE(Quiz().Table().TableLoaded());
        leave();
        EXPECT_FALSE(Ask.isVisible());
        EXPECT_FALSE(Quiz().Table().TableLoaded());
        EXPECT_TRUE(Watcher.Seen.empty());
    }
}

TEST_F(AskTest, TextsFromTheFileShowAsTheyAre)
{
    const QString solution = "<i>y</i> & z";
    // Each text would lose something if it were interpreted: tags would vanish, the image would
    // draw no words, and a doubled ampersand would be drawn as one.
    for (const QString& question : {QStringLiteral("<b>x</b>"), QStringLiteral("<img src=\"file:///nowhere.png\">"),
                                    QStringLiteral("Tom & Jerry"), QStringLiteral("&&x")}) {
        SCOPED_TRACE(question.toStdString());
        Start("Abfragen1", Write("markup.txt", question.toStdString() + "\t" + solution.toStdString() + "\r\n"));
        auto* deutsch = Get<QLabel>("Deutsch");
        EXPECT_EQ(deutsch->text(), question);
        EXPECT_EQ(deutsch->textFormat(), Qt::PlainText);
        // The tenth of slack allows for the blank space at the edges of the outer characters: with
        // an advance of 100 pixels the ink must span at least 90.
        EXPECT_GE(InkWidth(deutsch), deutsch->fontMetrics().horizontalAdvance(question) * 9 / 10);

        Watcher.Seen.clear();
        Answer("?");
        ExpectSeen(Watcher.Seen, {Info("Solution : " + solution, 170)});
        // The file has one dataset, so the right answer ends the check and the next round starts
        // without a running quiz.
        Answer(solution);
    }
}

// Bytes is the file as it lies on disk, in its own encoding, while Question is the decoded text
// the window must show. Questions counts the datasets, and Input says how the solutions are
// entered.
struct TScriptCase {
    const char* Name;
    std::string Bytes;
    QString Question;  // the first
    int Questions;
    TInput Input;
};

void PrintTo(const TScriptCase& c, std::ostream* out) { *out << c.Name; }

class ScriptTest : public AskTest, public ::testing::WithParamInterface<TScriptCase> {};

// Each solution is read off the message and typed back as a user would, to the end of the check.
TEST_P(ScriptTest, TypingTheShownCharactersAnswersRight)
{
    const TScriptCase& c = GetParam();
    Start("Abfragen1", Write("script.txt", c.Bytes));
    EXPECT_EQ(Text("Deutsch"), c.Question);
    for (int question = 1; question <= c.Questions; ++question) {
        SCOPED_TRACE(question);
        EXPECT_EQ(Text("Anz_Fragen"), QStringLiteral("%1/%2").arg(question).arg(c.Questions));
        Watcher.Seen.clear();
        // No solution in the list is a lone question mark, so this always fails and brings up the
        // message with the solution.
        Answer("?");
        ASSERT_EQ(Watcher.Seen.size(), 1u);
        const QString shown = Watcher.Seen[0].Text;
        // The prefix is cut off by its length below, which is only right if it is really there.
        ASSERT_TRUE(shown.startsWith("Solution : "));
        // Drops the solution message, so that after the last round only the end message is left in
        // the list.
        Watcher.Seen.clear();
        Answer(shown.mid(QStringLiteral("Solution : ").size()), c.Input);
    }
    // Every question was missed at the first try; the line under the end message that says so is checked elsewhere.
    ASSERT_EQ(Watcher.Seen.size(), 1u);
    // Keeps the text up to the first line break, which is the line with the result.
    Watcher.Seen[0].Text = Watcher.Seen[0].Text.section(QLatin1Char('\n'), 0, 0);
    ExpectSeen(Watcher.Seen, {Info("You have finished your check with 0% correct answers.", 80)});
}

namespace {

// A spreadsheet's "Unicode text": UTF-16, little-endian, with its byte-order mark.
std::string Utf16LeFile(const QString& text)
{
    std::string bytes = "\xFF\xFE";
    // A QChar is one UTF-16 unit, written low byte first: U+00E9 becomes E9 00. A character above
    // U+FFFF comes as two units in turn, which is just what the encoding asks for.
    for (const QChar unit : text) {
        bytes += static_cast<char>(unit.unicode() & 0xFF);
        bytes += static_cast<char>(unit.unicode() >> 8);
    }
    return bytes;
}

}  // namespace

// An e after an escape is written \x65, because a plain e would be read as another hex digit. In
// the Windows-1252 case the byte E9 before a tab is not valid UTF-8, so the file cannot be taken
// for that; there 80 is the euro sign and 9C the ligature of "œuvre". The empty line in Utf8LfEnds
// is no dataset: four lines give 3 questions.
INSTANTIATE_TEST_SUITE_P(
    Files, ScriptTest,
    ::testing::Values(
        TScriptCase{"Utf8Accents", "caf\xC3\xA9\tcr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65\r\n", "caf\u00E9", 1,
                    TInput::Keyboard},
        TScriptCase{"Utf8Cyrillic", "\xD0\xBC\xD0\xB8\xD1\x80\t\xD0\xB4\xD1\x80\xD1\x83\xD0\xB6\xD0\xB1\xD0\xB0\r\n",
                    "\u043C\u0438\u0440", 1, TInput::Keyboard},
        TScriptCase{"Utf8Japanese", "\xE7\x8C\xAB\t\xE3\x81\xAD\xE3\x81\x93 \xF0\x9F\x90\x88\r\n", "\u732B", 1,
                    TInput::InputMethod},
        TScriptCase{"Windows1252Accents", "caf\xE9\t\x80 cr\xE8me br\xFBl\xE9\x65 \x9Cuvre\r\n", "caf\u00E9", 1,
                    TInput::Keyboard},
        TScriptCase{"Utf8LfEnds",
                    "house\tHaus\ntree\tBaum\n\nthe bridge\tdie Br\xC3\xBC"
                    "cke\n",
                    "house", 3, TInput::Keyboard},
        TScriptCase{"Utf16LeAccents",
                    Utf16LeFile(QStringLiteral("caf\u00E9\tcr\u00E8me br\u00FBl\u00E9\x65\r\n\u00E9t\u00E9\tsummer\r\n"
                                               "\u0153uvre\tw\u00F6rk\r\n")),
                    "caf\u00E9", 3, TInput::Keyboard}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AskTest, ACharacterWindows1252LacksIsAWrongAnswer)
{
    // The solution is itself a question mark. Converting the answer to Windows-1252 with a
    // substitute for unknown characters would turn the Cyrillic letter into ? and count it as
    // right.
    Start("Abfragen1", Write("signs.txt", "caf\xE9\t?\r\n"));
    Answer("\u0436");
    ExpectSeen(Watcher.Seen, {Info("Solution : ?", 170)});
}

TEST_F(AskTest, OpenDialogHandsOnWhatIsTyped)
{
    Ask.SetFileChooser({});
    struct TSeenDialog {
        QString Name, Directory;
    };
    std::vector<TSeenDialog> dialogs;
    QString typed;
    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        // These object names belong to the dialog Qt draws itself; a native one has no such child.
        // The dialog is then rejected, so that the call that opened it can return.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            ADD_FAILURE() << "not Qt's own dialog";
            return dialog.reject();
        }
        EXPECT_EQ(dialog.nameFilters(), QStringList{"Text (*.txt)"});
        EXPECT_EQ(dialog.defaultSuffix(), "txt");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ReadOnly));
        // Recorded before anything is typed, so this is the name and folder the dialog opens with.
        dialogs.push_back({name->text(), dialog.directory().absolutePath()});
        if (typed.isEmpty())
            return dialog.reject();
        name->setText(typed);
        // accept is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    };
    const QString dir = QString::fromStdString(Dir.Path.string());
    Write("words.txt", Words);

    // Typed without an ending; the default suffix makes it missing.txt, which is the name both the
    // error and the next dialog give.
    typed = dir + "/missing";
    Get<QAction>("Abfragen1")->trigger();
    typed = dir + "/words.txt";
    Get<QAction>("Abfragen1")->trigger();
    EXPECT_EQ(Text("Deutsch"), "house");
    // An empty text makes the callback reject, which cancels this third dialog.
    typed.clear();
    Get<QAction>("Prfung1")->trigger();

    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].Name, "*.txt");
    EXPECT_EQ(dialogs[1].Name, "missing.txt");
    EXPECT_EQ(dialogs[1].Directory, dir);
    EXPECT_EQ(dialogs[2].Name, "words.txt");
    // Three dialogs and one error: the message about missing.txt comes right after the first
    // dialog, at index 1.
    ASSERT_EQ(Watcher.Seen.size(), 4u);
    EXPECT_EQ(Watcher.Seen[1].Text, "Cannot open \"missing.txt\": No such file or directory");
    // Cancelled: the check goes on.
    EXPECT_TRUE(Quiz().Table().TableLoaded());
    EXPECT_EQ(Text("Deutsch"), "house");
}

TEST_F(AskTest, AWildcardTypedInTheDialogFiltersItsListUntilANameOpens)
{
    Ask.SetFileChooser({});
    const QString dir = QString::fromStdString(Dir.Path.string());
    Write("words.txt", Words);
    Write("a.txt", Words);
    Write("notes.csv", Words);
    struct TFilterStep {
        QString Typed;  // nothing: Return on what the dialog opens with
        QString Filter;
        QStringList Listed;
    };
    // An empty Listed means that the list is not compared. The second step moves to the test's
    // folder as well as setting the filter, and the later steps stay there. The pattern ?.txt
    // stands for exactly one character before the dot, so it keeps a.txt and drops words.txt.
    const std::vector<TFilterStep> steps{
        {"", "*.txt", {}},
        {dir + "/*.txt", "*.txt", {"a.txt", "words.txt"}},
        {"*", "*", {"a.txt", "notes.csv", "words.txt"}},
        {"?.txt", "?.txt", {"a.txt"}},
    };
    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        auto* list = dialog.findChild<QListView*>("listView");
        auto* filters = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_TRUE(name && list && filters) << "not Qt's own dialog";
        const auto listed = [list] {
            QStringList names;
            const QModelIndex folder = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(folder); ++row)
                names << list->model()->index(row, 0, folder).data().toString();
            // Sorted, because the order in which the view lists the files is not the subject here.
            names.sort();
            return names;
        };
        for (const TFilterStep& step : steps) {
            SCOPED_TRACE(step.Typed.toStdString());
            if (!step.Typed.isEmpty()) {
                name->clear();
                QTest::keyClicks(name, step.Typed);
            }
            QTest::keyClick(name, Qt::Key_Return);
            // Return on a wildcard must only filter, and leave the dialog open.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(filters->currentText(), step.Filter);
            if (!step.Listed.isEmpty()) {
                // The file system model reads folders in the background, so the list may settle
                // only some time after the key.
                EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == step.Listed; }))
                    << listed().join(' ').toStdString();
            }
        }
        // A plain name ends the dialog; it is looked up in the folder that the second step moved
        // to.
        name->clear();
        QTest::keyClicks(name, "words.txt");
        QTest::keyClick(name, Qt::Key_Return);
    };
    Get<QAction>("Abfragen1")->trigger();

    EXPECT_EQ(Text("Action"), "Check : words.txt");
    EXPECT_EQ(Text("Deutsch"), "house");
}

TEST_F(AskTest, TypingAPathInTheDialogLeavesNoCompletionListBehind)
{
    Ask.SetFileChooser({});
    const std::string path = Write("words.txt", Words);
    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        dialog.activateWindow();
        name->setFocus();
        // Window activation takes effect through the event loop, so the focus has to be waited
        // for; keys sent to the window earlier could go elsewhere.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }));
        name->clear();
        // Keys go to the window as a keyboard sends them, so that the completion list opens and takes them.
        QWindow* window = dialog.windowHandle();
        for (const char character : path)
            QTest::keyClick(window, character);
        // If no list opened, the rest would pass without having tested anything.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            << "no completion list to leave behind";
        // Qt drops an activation of the main window that arrives while the list is open, and one may arrive
        // as soon as the event loop runs again after the dialog.
        QObject::connect(
            &dialog, &QDialog::finished, &dialog,
            [] { EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list outlived the dialog"; },
            Qt::SingleShotConnection);
        // Sent while the list is still open: this one key has to get rid of the list and also open
        // the file.
        QTest::keyClick(window, Qt::Key_Return);
    };
    Get<QAction>("Abfragen1")->trigger();

    ASSERT_EQ(Text("Deutsch"), "house");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(AnswerBoxHasFocus());
    // Sent to the window and not to the box, so the letter arrives only if the box really has the
    // focus and no popup takes the key.
    QTest::keyClick(Ask.windowHandle(), Qt::Key_H);
    EXPECT_EQ(Englisch()->text(), "h");
}

// Qt's own dialog read a file whose name did not tell its kind, on the window's thread: a file on a stalled mount
// froze the window, and files nobody chose were opened. Neither the files listed nor those offered for completion
// are opened now.
TEST_F(AskTest, TheFileDialogOpensNoFileItListsOrOffers)
{
    Ask.SetFileChooser({});
    const QString dir = QString::fromStdString(Dir.Path.string());
    Write("words.txt", Words);
    // Neither file name has an ending, so the name alone does not tell the kind, while the
    // contents would give it away to anything that opened the file.
    const std::string listed = Write("notes", "%PDF-1.4\n");
    std::filesystem::create_directory(Dir.Path / "more");
    const std::string offered = Write("more/letters", "<html></html>\n");
    // Made after both files are written, so that writing them does not count as opening.
    testing_support::TOpenCount opens({listed, offered});
    // Without a working watch the final count of 0 would prove nothing.
    ASSERT_TRUE(opens.Watching());

    Watcher.AnswerFileDialog = [&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_TRUE(name && model) << "not Qt's own dialog";
        // Only for files the model holds already: looking up another would fetch it.
        const auto kindNamed = [&](const std::string& path) {
            return !model->type(model->index(QString::fromStdString(path))).isEmpty();
        };
        // Looks only at the rows under the view's root index, which is the folder on show. A null
        // view counts as not showing the file, so the callers may pass one while they wait.
        const auto shows = [](QAbstractItemView* view, const QString& fileName) {
            if (!view)
                return false;
            const QModelIndex parent = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(parent); ++row)
                if (view->model()->index(row, 0, parent).data().toString() == fileName)
                    return true;
            return false;
        };
        // The dialog starts with the filter *.txt, which would hide a name without an ending.
        name->setText(dir + "/*");
        QTest::keyClick(name, Qt::Key_Return);
        auto* list = dialog.findChild<QListView*>("listView");
        // Waits for the kind as well as the row, because finding the kind is the step that might
        // open the file. Ending sooner could miss it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shows(list, "notes") && kindNamed(listed); }));

        dialog.activateWindow();
        name->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }));
        name->clear();
        // As a keyboard types, so that the completion list opens.
        for (const QChar character : dir + "/more/l")
            QTest::keyClick(dialog.windowHandle(), character.toLatin1());
        // "l" is the start of "letters", so the list offers that file. The popup is looked up anew
        // on each try, since it may not be open yet.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            auto* popup = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
            return popup && shows(popup, "letters") && kindNamed(offered);
        }));
        dialog.reject();
    };
    Get<QAction>("Abfragen1")->trigger();
    EXPECT_EQ(opens.Take(), 0);
}

// Qt's own texts follow the desktop's language, as in any Qt or KDE program; the program's own stay English.
TEST_F(AskTest, TheFileDialogSpeaksTheDesktopsLanguage)
{
    // Declared first and kept to the end of the test, since Qt does not own an installed
    // translator. Its destructor takes it out of the application, so later tests are not affected.
    QTranslator translator;
    ASSERT_TRUE(ui::InstallQtTranslation(translator, QLocale(QLocale::German, QLocale::Germany)));
    Ask.SetFileChooser(nullptr);
    QStringList texts;
    // The texts are copied while the dialog is open, so the checks below do not depend on its
    // widgets still being there.
    Watcher.WhileOpen = [&](QWidget& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            texts << button->text();
    };
    Get<QAction>("Abfragen1")->trigger();
    ASSERT_EQ(Watcher.Seen.size(), 1u);
    EXPECT_EQ(Watcher.Seen[0].Class, "QFileDialog");
    EXPECT_TRUE(texts.contains("Suchen in:")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Abbrechen")) << texts.join(" | ").toStdString();
    // The menu item belongs to the program and not to Qt, so the German translation must leave it
    // alone.
    EXPECT_EQ(Get<QAction>("Abfragen1")->text(), "&Check");
}
