// Typing what is seen, in the window: decomposed lists, the bar of the list's letters with its shortcuts, and the
// hint.
#include <QRegularExpression>
#include <QToolButton>

#include "UiTestSupport.h"

using namespace ui_testing;

namespace {

// Answers beyond ASCII: "ß", "ö" and "ü" once each, so the bar shows them in the order of their codes.
const std::string German = "street\tStra\u00DFe\r\nnice\tsch\u00F6n\r\nbridge\tBr\u00FCcke\r\n";

// Finds the bar's buttons the way a user would, by accessible name and visibility, so a button
// that still exists but is hidden does not count. Key presses go to the answer box, where the
// focus is while typing.
class TypingTest : public AskTest {
protected:
    // The bar's button a screen reader knows by this name, or null.
    QToolButton* Letter(const QString& letter) const
    {
        for (QToolButton* button : Ask.findChildren<QToolButton*>())
            if (button->accessibleName() == "Type " + letter && button->isVisibleTo(&Ask))
                return button;
        return nullptr;
    }
    QStringList Letters() const
    {
        // The names keep the order in which the buttons are found, so comparing the list checks
        // the order of the letters as well as the set.
        QStringList letters;
        for (QToolButton* button : Ask.findChildren<QToolButton*>(QRegularExpression("^Letter")))
            if (button->isVisibleTo(&Ask))
                letters << button->accessibleName();
        return letters;
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(Englisch(), static_cast<Qt::Key>(key), modifiers);
    }
};

}  // namespace

TEST_F(TypingTest, TheBarTypesTheListsLettersByClickAndByCtrlDigit)
{
    Start("Abfragen1", Write("german.txt", German));
    EXPECT_EQ(Letters(), (QStringList{"Type \u00DF", "Type \u00F6", "Type \u00FC"}));
    ASSERT_TRUE(AnswerBoxHasFocus());

    // The word is built in three steps, "Stra", a click for ß, then "e". Answer adds to what the
    // box already holds before it presses Return, so the line is judged on "Straße".
    TypeText(Englisch(), "Stra");
    ASSERT_NE(Letter("\u00DF"), nullptr);
    QTest::mouseClick(Letter("\u00DF"), Qt::LeftButton);
    EXPECT_EQ(Englisch()->text(), "Stra\u00DF");
    EXPECT_EQ(QApplication::focusWidget(), Englisch()) << "the click leaves the focus in the answer box";
    Answer("e");
    EXPECT_EQ(Text("Anz_Richtige"), "1/1  (100%)");

    // Ctrl+2 types the second letter at the cursor; a selection is replaced; a key past the letters types nothing.
    TypeText(Englisch(), "schn");
    // Position 3 lies between "sch" and "n", so the letter must go in at the cursor and not at the
    // end.
    Englisch()->setCursorPosition(3);
    Press(Qt::Key_2);
    EXPECT_EQ(Englisch()->text(), "sch\u00F6n");
    Englisch()->selectAll();
    Press(Qt::Key_3);
    EXPECT_EQ(Englisch()->text(), "\u00FC");
    // The bar has three letters, so Ctrl+9 leaves the "ü" alone. The keypad's 1 arrives with an
    // extra modifier and must still type the first letter, giving "üß".
    Press(Qt::Key_9);
    Press(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(Englisch()->text(), "\u00FC\u00DF");
    // A right answer opens no message, and neither does a shortcut without a letter.
    EXPECT_TRUE(Watcher.Seen.empty());
}

TEST_F(TypingTest, TheWindowGrowsByTheBarOnlyWhileItShows)
{
    // Taken before a quiz starts, as the measure for each case and for the end of the test.
    const QSize designed = Ask.size();
    struct TCase {
        const char* Name;
        std::string File;
        bool Bar;
    };
    // The German list must stay last: its quiz is still running after the loop and the answers
    // below belong to it.
    const std::vector<TCase> cases{
        {"ASCII answers", "house\tHaus\r\n", false},
        {"Cyrillic answers", "house\t\u0434\u043E\u043C\r\ncat\t\u043A\u043E\u0442\r\n", false},
        {"Greek answers", "house\t\u03C3\u03C0\u03AF\u03C4\u03B9\r\n", false},
        {"German answers", German, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Start("Abfragen1", Write("words.txt", c.File));
        EXPECT_EQ(Letters().isEmpty(), !c.Bar);
        EXPECT_EQ(Ask.width(), designed.width());
        if (c.Bar)
            EXPECT_GT(Ask.height(), designed.height());
        else
            EXPECT_EQ(Ask.height(), designed.height());
        EXPECT_GE(Get<QLabel>("Anz_Richtige")->y(), Englisch()->geometry().bottom()) << "the counters stay below";
    }

    // Messages keep their places beside the grown window, and the window is as designed once the quiz ends.
    Answer("wrong");
    Answer("Stra\u00DFe");
    Answer("sch\u00F6n");
    Answer("Br\u00FCcke");
    // One of three lines was missed at the first try, and 2/3 is shown as 66%, cut and not
    // rounded. The exact count of two windows also shows that starting one quiz over another
    // opened none.
    ExpectSeen(Watcher.Seen, {Info("Solution : Stra\u00DFe", 170),
                              Info("You have finished your check with 66% correct answers.\n1 line was missed at the "
                                   "first try: Action > Repeat mistakes asks it again.",
                                   80)});
    EXPECT_TRUE(Letters().isEmpty());
    EXPECT_EQ(Ask.size(), designed);
}

TEST_F(TypingTest, TheBarFollowsReverseAndRepeatsOfferTheWholeListsLetters)
{
    // Reversed, the left column holds the solutions, so ß is the only letter offered; the other
    // way round, the right column offers only ü.
    const std::string words = "Stra\u00DFe\tstreet\r\nhouse\tHaus\r\nbridge\tBr\u00FCcke\r\n";
    Get<QAction>("Reverse1")->trigger();
    Start("Abfragen1", Write("words.txt", words));
    EXPECT_EQ(Letters(), QStringList{"Type \u00DF"});
    // Switching back in mid-quiz leaves the running quiz reversed: it still takes the left column
    // as answers. The new direction applies to the repeat.
    Get<QAction>("Reverse1")->trigger();
    // A deliberate miss, so that there is a mistake to repeat.
    Answer("Strasse");
    Answer("Stra\u00DFe");
    Answer("house");
    Answer("bridge");
    // The command may come back only after the closing message has gone, so the event loop has to
    // run until then.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Get<QAction>("Repeat1")->isEnabled(); }));
    Get<QAction>("Repeat1")->trigger();
    EXPECT_EQ(Text("Deutsch"), "Straße");
    // The repeat asks only the missed line, whose solution "street" needs no button. The ü comes
    // from "Brücke", a line that is not asked again.
    EXPECT_EQ(Letters(), QStringList{"Type \u00FC"}) << "the solution side of the whole list";
}

TEST_F(TypingTest, HintAddsTheNextLetterOnlyInACheck)
{
    auto* hint = Get<QAction>("Hint1");
    EXPECT_FALSE(hint->isEnabled()) << "idle";
    Start("Prfung1", Write("numbered.txt", testing_support::NumberedDatasets(10)));
    EXPECT_FALSE(hint->isEnabled()) << "in an exam";

    Start("Abfragen1", Write("german.txt", German));
    EXPECT_TRUE(hint->isEnabled());
    // The hint keeps the right beginning "Str", drops the "x" and adds "a". The second hint finds
    // nothing to drop and only adds "ß", which leaves the cursor at the end, position 5.
    TypeText(Englisch(), "Strx");
    hint->trigger();
    EXPECT_EQ(Englisch()->text(), "Stra");
    hint->trigger();
    EXPECT_EQ(Englisch()->text(), "Stra\u00DF");
    EXPECT_EQ(Englisch()->cursorPosition(), 5);
    EXPECT_EQ(QApplication::focusWidget(), Englisch());
    Answer("e");
    EXPECT_EQ(Text("Anz_Richtige"), "0/1  (0%)") << "a hinted line is not right at the first try";

    // Held while a message is open, like every command.
    bool heldWhileOpen = false;
    // Runs inside Answer while the message is still open, since the watcher calls it just before
    // closing the window. It writes to a local variable, so no message may open after the test
    // body ends.
    Watcher.WhileOpen = [&](QWidget&) { heldWhileOpen = !hint->isEnabled(); };
    Answer("wrong");
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_TRUE(QTest::qWaitFor([hint] { return hint->isEnabled(); }));
}

TEST_F(TypingTest, WhatLooksTheSameCountsTheSame)
{
    struct TCase {
        const char* Name;
        std::string File;
        QString Typed;
        TInput Input;
    };
    // Each list has a single line, so one accepted answer ends the check. The typed text and the
    // file differ in code points or bytes but show the same word.
    const std::vector<TCase> cases{
        {"decomposed list, keyboard", "peanuts\tErdnu\u0308sse\r\n", "Erdn\u00FCsse", TInput::Keyboard},
        {"composed list, decomposing input method", "peanuts\tErdn\u00FCsse\r\n", "Erdnu\u0308sse",
         TInput::InputMethod},
        {"Windows-1252 list, decomposing input method", "coffee\tcaf\xE9\r\n", "cafe\u0301", TInput::InputMethod},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Start("Abfragen1", Write("words.txt", c.File));
        Answer(c.Typed, c.Input);
        // A rejected answer would add a window of its own, so exactly one window proves the first
        // try was accepted. Seen is cleared because it would otherwise carry over into the next
        // case.
        ExpectSeen(Watcher.Seen, {Info("You have finished your check with 100% correct answers.", 80)});
        Watcher.Seen.clear();
    }

    // A wrong answer to a decomposed solution marks only the missing letter.
    QString line;
    // Messages without an answer line are passed over, so the text captured earlier is not lost.
    Watcher.WhileOpen = [&](QWidget& box) {
        if (auto* label = AnswerLine(box))
            line = label->text();
    };
    Start("Abfragen1", Write("words.txt", "peanuts\tErdnu\u0308sse\r\n"));
    Answer("Erdn\u00FCse");
    // "Erdnüse" lacks one s, which appears in brackets as "Erdnüs[s]e". The ü stays unmarked
    // although the list spells it as two code points. The pattern accepts any six-digit colour, so
    // the test does not depend on the shade.
    static const QRegularExpression missingS(
        QStringLiteral("^<p style=\"white-space:pre-wrap\">Your\u00A0answer\u00A0:\u00A0Erdn\u00FCs"
                       "<span style=\"color:#[0-9a-f]{6}\">\\[s\\]</span>e</p>$"));
    EXPECT_TRUE(missingS.match(line).hasMatch()) << line.toStdString();
}

// A quiz started over a running one whose bar shows: the new buttons are drawn, and counted in the window's height, on
// its first question.
TEST_F(TypingTest, TheBarIsDrawnOnTheFirstQuestionOfAQuizStartedOverAnother)
{
    const int designed = Ask.height();
    Start("Abfragen1", Write("german.txt", German));
    const int withBar = Ask.height();
    ASSERT_GT(withBar, designed);
    // Two letters replace three, so the bar still needs one row and the height must not change,
    // neither adding a second bar nor losing the first.
    Start("Prfung1",
          Write("spanish.txt", testing_support::NumberedDatasets(10) + "boy\tni\u00F1o\r\nwhy\tpor qu\u00E9\r\n"));
    EXPECT_EQ(Ask.height(), withBar) << "one row of buttons, as before";
    EXPECT_EQ(Letters(), (QStringList{"Type \u00E9", "Type \u00F1"}));
    for (const QString& letter : {QStringLiteral("\u00E9"), QStringLiteral("\u00F1")}) {
        SCOPED_TRACE(letter.toStdString());
        QToolButton* button = Letter(letter);
        ASSERT_NE(button, nullptr);
        // A button's own position is relative to its parent, so it is mapped to the window before
        // being compared with the window's edges and the label below.
        const QRect inWindow(button->mapTo(&Ask, QPoint(0, 0)), button->size());
        // A button that was created but not yet laid out could have no height, or lie outside the
        // window or over the counters.
        EXPECT_GT(inWindow.height(), 0);
        EXPECT_TRUE(Ask.rect().contains(inWindow));
        EXPECT_LT(inWindow.bottom(), Get<QLabel>("Anz_Fragen_L")->mapTo(&Ask, QPoint(0, 0)).y());
    }
}

TEST_F(TypingTest, EachButtonNamesItsCharacterToTheEyeAndTheEar)
{
    // A Greek omicron inside a Latin word looks like an o.
    Start("Abfragen1", Write("words.txt", "street\tStra\u00DFe\r\nword\tw\u03BFrd\r\n"));
    // ß (U+00DF) comes before omicron (U+03BF) in code order, which also settles their shortcuts,
    // Ctrl+1 and Ctrl+2.
    ASSERT_EQ(Letters(), (QStringList{"Type \u00DF", "Type \u03BF"}));
    for (const auto& [letter, name] : {std::pair{QStringLiteral("\u00DF"), "latin small letter sharp s (Ctrl+1)"},
                                       std::pair{QStringLiteral("\u03BF"), "greek small letter omicron (Ctrl+2)"}}) {
        QToolButton* button = Letter(letter);
        ASSERT_NE(button, nullptr);
        // The tooltip may be marked up as rich text, so its visible text is compared; the
        // description for screen readers must hold the same words.
        EXPECT_EQ(ShownToolTip(button->toolTip()), name);
        EXPECT_EQ(AccessibleText(*button, QAccessible::Description), name);
    }
}

TEST_F(TypingTest, AMarkJoinsTheLetterBeforeTheCursor)
{
    Start("Abfragen1", Write("countries.txt", testing_support::VietnameseCountries));
    ASSERT_EQ(Text("Deutsch"), "Vietnam");
    // A combining mark has a button of its own, named after the bare mark. Its face puts the mark
    // on a dotted circle (U+25CC), as it has no letter to sit on.
    QToolButton* circumflex = Letter("\u0302");
    QToolButton* dotBelow = Letter("\u0323");
    ASSERT_NE(circumflex, nullptr);
    ASSERT_NE(dotBelow, nullptr);
    EXPECT_EQ(circumflex->text(), "\u25CC\u0302");
    // The first three words are the character's name; the rest of the tooltip is not checked here.
    EXPECT_EQ(ShownToolTip(circumflex->toolTip()).section(' ', 0, 2), "combining circumflex accent");

    TypeText(Englisch(), "Viet Nam");
    // The cursor stands after "Vie", so the marks must change the "e" and not the end of the text.
    Englisch()->setCursorPosition(3);
    QTest::mouseClick(circumflex, Qt::LeftButton);
    EXPECT_EQ(Englisch()->text(), "Vi\u00EAt Nam");
    QTest::mouseClick(dotBelow, Qt::LeftButton);
    EXPECT_EQ(Englisch()->text(), "Vi\u1EC7t Nam") << "one composed letter, the marks in either order";
    // One composed letter replaces another, so the cursor stays at 3 and the second mark finds the
    // same letter before it.
    EXPECT_EQ(Englisch()->cursorPosition(), 3);
    EXPECT_EQ(QApplication::focusWidget(), Englisch());

    // A mark with nothing before it stays a mark.
    Englisch()->setCursorPosition(0);
    QTest::mouseClick(dotBelow, Qt::LeftButton);
    EXPECT_EQ(Englisch()->text(), "\u0323Vi\u1EC7t Nam");
    // Removes the stray mark; the empty Answer then types nothing and only presses Return on the
    // text in the box.
    Englisch()->setText("Vi\u1EC7t Nam");
    Answer("");
    EXPECT_EQ(Text("Anz_Richtige"), "1/1  (100%)");
}
