// Learning from mistakes in the window: the answer under the solution, the repeat and the reversed direction.
#include <QAccessible>
#include <QColor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QPalette>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "UiTestSupport.h"
#include "ui/MarkedAnswer.h"

using namespace ui_testing;

namespace {

// These tests check how a mistyped answer is drawn as rich text and spoken by a screen reader, and
// then how the quiz window acts on mistakes. The MarkedAnswer tests call the drawing functions
// directly with hand-made ranges. The AskTest ones drive the whole window: Start loads a word
// file, Answer types and confirms, and what a message box shows has to be copied out through
// Watcher.WhileOpen while the box is still open. A wrong answer leaves the same question standing
// and a right one moves on, so the order of the Answer calls in a test matters.
const std::string Words = "house\tHaus\r\ntree\tBaum\r\n";

// The members from Cut on have defaults, so that most rows can stop after Spoken. Rows are filled
// by position: a new member belongs at the end, or the existing rows shift.
struct TRenderCase {
    const char* Name;
    std::u32string Typed;
    // Each range holds a start, an end and the expected text, with positions counted in code
    // points of Typed. Equal start and end mean that nothing was typed there: {3, 3, "e"} in
    // "Apfl" draws Apf[e]l. The expected text is in bytes of Encoding, so "\xE9" under
    // Windows-1252 comes out as é.
    std::vector<quiz::TMarkedRange> Differing;
    QString Body;  // of the rich text, after the caption; the grey of missing characters as "grey"
    QString Spoken;
    bool Cut = false;
    std::string NearMiss = {};
    quiz::TEncoding Encoding = quiz::TEncoding::Utf8;
    std::string AlsoRight = {};
};

// The caption is held together by no-break spaces, while the spoken form has ordinary ones. With
// pre-wrap, doubled spaces in the answer stay visible instead of collapsing into one.
const QString Paragraph = QStringLiteral("<p style=\"white-space:pre-wrap\">Your\u00A0answer\u00A0:\u00A0");

// The captured group includes the '#', so it can be handed to QColor as it is. Only six lower-case
// hex digits match, the form QColor::name() writes.
const QRegularExpression Colour(QStringLiteral("color:(#[0-9a-f]{6})"));

// The rich line with the colour of missing characters named "grey", once it has been checked to lie strictly
// between the text's colour and the background's.
QString WithGreyNamed(QString html, const QPalette& palette)
{
    // The colours are checked before the replacement below removes them. A line without missing
    // characters has no match, so nothing is checked and it comes back unchanged.
    for (const QRegularExpressionMatch& match : Colour.globalMatch(html)) {
        const int grey = QColor(match.captured(1)).lightness();
        EXPECT_NE(grey, palette.color(QPalette::WindowText).lightness());
        EXPECT_NE(grey, palette.color(QPalette::Window).lightness());
    }
    // With the name in place of the value, the expected strings hold whatever palette the desktop
    // supplies.
    return html.replace(Colour, QStringLiteral("color:grey"));
}

// WCAG 2's contrast ratio, worked out here from its definition.
double ContrastRatio(const QColor& a, const QColor& b)
{
    // The channels run from 0 to 1 and are gamma-encoded, so each is made linear before it is
    // weighted. The weights add up to 1: black gives 0 and white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger value on top makes the order of the arguments irrelevant, and the result
    // is never below 1. Black and white give (1 + 0.05) / (0 + 0.05) = 21, two equal colours give
    // 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours of the missing characters' marks in a rich line.
std::vector<QColor> MissingColours(const QString& html)
{
    // Colours are kept in the order of the line and duplicates stay in, so the size is the number
    // of marks. Callers check it before they index.
    std::vector<QColor> colours;
    for (const QRegularExpressionMatch& match : Colour.globalMatch(html))
        colours.emplace_back(match.captured(1));
    return colours;
}

// Without a colour group, setColor sets the active, inactive and disabled colours alike, so a
// later lookup by role does not depend on the palette's current group.
QPalette PaletteOf(QColor window, QColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

}  // namespace

// The rows pin down a few rules. Invisible characters get a visible sign or their code only inside
// a mark. Typed ones are spoken where they stand, missing ones after the answer: runs in one place
// are joined by "and", separate places by a semicolon. Where typed text stands in for other text,
// just the typed part is marked: "bruke" with {2, 3, "üc"} underlines the u and does not show
// "üc".
TEST(MarkedAnswer, MarksDifferencesInBoldAndUnderlinedAndNamesWhatCannotBeSeen)
{
    // The argument is inserted as given, so rows must pass text that is already escaped, such as
    // &lt;b&gt;.
    const QString missing = QStringLiteral("<span style=\"color:grey\">[%1]</span>");
    // clang-format off
    const std::vector<TRenderCase> cases{
        {"case", U"apfel", {{0, 1, "A"}}, "<b><u>a</u></b>pfel", "Your answer : apfel"},
        {"trailing space", U"Aprikose ", {{8, 9, ""}}, "Aprikose<b><u>\u2423</u></b>", "Your answer : Aprikose space"},
        {"tab", U"a\tb", {{1, 2, ""}}, "a<b><u>\u2192</u></b>b", "Your answer : a tab b"},
        {"no-break space", U"a\u00A0b", {{1, 2, " "}}, "a<b><u>\u237D</u></b>b", "Your answer : a no-break space b"},
        {"zero-width space", U"ab\u200B", {{2, 3, ""}}, "ab<b><u>&lt;U+200B&gt;</u></b>", "Your answer : ab U+200B"},
        {"variation selector", U"Haus\uFE0F", {{4, 5, ""}}, "Haus<b><u>&lt;U+FE0F&gt;</u></b>", "Your answer : Haus U+FE0F"},
        {"combining grapheme joiner", U"Ha\u034Fus", {{2, 3, ""}}, "Ha<b><u>&lt;U+034F&gt;</u></b>us",
         "Your answer : Ha U+034F us"},
        {"supplementary variation selector", U"Haus\U000E01EF", {{4, 5, ""}}, "Haus<b><u>&lt;U+E01EF&gt;</u></b>",
         "Your answer : Haus U+E01EF"},
        {"missing letter", U"Apfl", {{3, 3, "e"}}, "Apf" + missing.arg("e") + "l", "Your answer : Apfl, missing: e"},
        {"missing word and space",
         U"Brücke",
         {{0, 0, "die "}},
         missing.arg("die\u2423") + "Brücke",
         "Your answer : Brücke, missing: die and a space"},
        {"missing spaces and a tab",
         U"ab",
         {{1, 1, "  \t"}},
         "a" + missing.arg("\u2423\u2423\u2192") + "b",
         "Your answer : ab, missing: 2 spaces and a tab"},
        {"missing codes and letters",
         U"ab",
         {{1, 1, "\u200B\u200Bxy\u200B"}},
         "a" + missing.arg("&lt;U+200B&gt;&lt;U+200B&gt;xy&lt;U+200B&gt;") + "b",
         "Your answer : ab, missing: U+200B and U+200B and xy and U+200B"},
        {"missing in two places",
         U"Bcke",
         {{1, 1, "r\u00FC"}, {4, 4, " "}},
         "B" + missing.arg("r\u00FC") + "cke" + missing.arg("\u2423"),
         "Your answer : Bcke, missing: rü; a space"},
        {"missing markup stays text",
         U"a",
         {{1, 1, "<b>"}},
         "a" + missing.arg("&lt;b&gt;"),
         "Your answer : a, missing: <b>"},
        {"missing in Windows-1252",
         U"caf",
         {{3, 3, "\xE9"}},
         "caf" + missing.arg("\u00E9"),
         "Your answer : caf, missing: é",
         false,
         "",
         quiz::TEncoding::Windows1252},
        {"empty answer", U"", {{0, 0, "Haus"}}, missing.arg("Haus"), "Your answer : nothing, missing: Haus"},
        {"an unmarked doubled space stays", U"a  b<", {{4, 5, ""}}, "a  b<b><u>&lt;</u></b>", "Your answer : a b<"},
        {"two marks",
         U"bruke",
         {{0, 1, "B"}, {2, 3, "üc"}},
         "<b><u>b</u></b>r<b><u>u</u></b>ke",
         "Your answer : bruke"},
        {"cut", U"aaa", {{1, 3, ""}}, "a<b><u>aa</u></b>\u2026", "Your answer : aaa", true},
        {"a hyphen joins",
         U"U-bot",
         {{4, 4, "o"}},
         "U-\u2060bo" + missing.arg("o") + "t",
         "Your answer : U-bot, missing: o"},
        {"near miss",
         U"baum",
         {{0, 1, "B"}},
         "<b><u>b</u></b>aum</p><p>Only capital letters differ.",
         "Your answer : baum. Only capital letters differ.",
         false,
         "Only capital letters differ."},
        {"near miss from the file",
         U"x",
         {{0, 1, "y"}},
         "<b><u>x</u></b></p><p>That is the answer to: &lt;i&gt;caf\u00E9",
         "Your answer : x. That is the answer to: <i>café",
         false,
         "That is the answer to: <i>caf\xE9",
         quiz::TEncoding::Windows1252},
        {"other right answers under the near miss",
         U"Of",
         {{0, 1, "o"}},
         "<b><u>O</u></b>f</p><p>Only capital letters differ.</p><p>Also right: from, &lt;b&gt;as from",
         "Your answer : Of. Only capital letters differ. Also right: from, <b>as from",
         false,
         "Only capital letters differ.",
         quiz::TEncoding::Utf8,
         "Also right: from, <b>as from"},
    };
    // clang-format on
    for (const TRenderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The order here differs from that of TRenderCase. NearMiss and AlsoRight are both plain
        // strings side by side, so swapping them would still compile.
        quiz::TMarkedAnswer answer{c.Typed, c.Differing, c.Cut, c.Encoding, c.NearMiss, c.AlsoRight};
        // Drawing and checking have to use the same palette, or the lightness comparison would be
        // against the wrong colours. The closing tag is added here, which is why the bodies with a
        // near miss close the first paragraph themselves and leave their last one open.
        EXPECT_EQ(WithGreyNamed(ui::MarkedAnswerHtml(answer, QGuiApplication::palette()), QGuiApplication::palette())
                      .toStdString(),
                  (Paragraph + c.Body + "</p>").toStdString());
        EXPECT_EQ(ui::SpokenAnswer(answer), c.Spoken);
    }
}

// A run far longer than a line may break between its letters, never between a letter and the mark on it.
TEST(MarkedAnswer, ALongRunBreaksBetweenLettersOnly)
{
    // Fifty pairs of a letter and a combining accent make 100 characters without a space, so a
    // line has no natural place to break.
    std::u32string typed;
    for (int i = 0; i < 50; ++i)
        typed += U"e\u0301";
    const QString html = ui::MarkedAnswerHtml({typed, {}}, QGuiApplication::palette());
    // The typed text holds no U+200B, so one found here was put in as a place to break.
    EXPECT_TRUE(html.contains(QChar(0x200B))) << "a run of 100 characters may break";
    EXPECT_FALSE(html.contains(QStringLiteral("\u200B\u0301"))) << "a mark stays with its letter";
}

// The marks of missing characters stand at 4.5:1 or more against the background, in light and dark palettes, also
// where the palette's own text is fainter; and where there is room they stay greyer than the text.
TEST(MarkedAnswer, MissingCharactersAreReadableInEveryPalette)
{
    struct TPaletteCase {
        const char* Name;
        QPalette Palette;
        bool Greyer;  // than the text
    };
    // The last two rows leave little or no room for a weaker grey. In the final one the text
    // reaches only about 1.6:1, so the marks must stand out more than the text. White on that grey
    // gives about 3.95:1 and black about 5.3:1, so a colour that passes there has to be darker
    // than the background.
    const std::vector<TPaletteCase> cases{
        {"light", PaletteOf(QColor(0xEF, 0xEF, 0xEF), Qt::black), true},
        {"white", PaletteOf(Qt::white, QColor(0x23, 0x26, 0x29)), true},
        {"dark", PaletteOf(QColor(0x20, 0x23, 0x26), QColor(0xFC, 0xFC, 0xFC)), true},
        {"dark with dim text", PaletteOf(QColor(0x35, 0x35, 0x35), QColor(0xB0, 0xB0, 0xB0)), false},
        {"faint text on grey", PaletteOf(QColor(0x80, 0x80, 0x80), QColor(0x60, 0x60, 0x60)), false},
    };
    // One missing letter gives one mark, and so exactly one colour to measure.
    const quiz::TMarkedAnswer answer{U"Hau", {{3, 3, "s"}}};
    for (const TPaletteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<QColor> colours = MissingColours(ui::MarkedAnswerHtml(answer, c.Palette));
        ASSERT_EQ(colours.size(), 1u);
        const QColor background = c.Palette.color(QPalette::Window);
        EXPECT_GE(ContrastRatio(colours[0], background), 4.5) << colours[0].name().toStdString();
        // The contrast is compared rather than the lightness, so the same check serves dark text
        // on light and light text on dark.
        if (c.Greyer) {
            EXPECT_LT(ContrastRatio(colours[0], background),
                      ContrastRatio(c.Palette.color(QPalette::WindowText), background));
        }
    }
}

// The colour comes from the message box's own palette, which a style or the desktop may set apart from the rest.
TEST_F(AskTest, MissingCharactersAreReadableInADarkStyle)
{
    const char* boxes = "QMessageBox";
    // The palette belongs to the application and would outlast this test, so the old one is kept
    // to be put back.
    const QPalette before = QApplication::palette(boxes);
    QApplication::setPalette(PaletteOf(QColor(0x20, 0x23, 0x26), QColor(0xFC, 0xFC, 0xFC)), boxes);
    Start("Abfragen1", Write("words.txt", Words));
    std::vector<QColor> colours;
    QColor background;
    // The colours are copied while the box is open, since the label may not be there once Answer
    // returns.
    Watcher.WhileOpen = [&](QWidget& box) {
        if (auto* label = AnswerLine(box)) {
            colours = MissingColours(label->text());
            background = box.palette().color(QPalette::Window);
        }
    };
    Answer("Hau");
    // This comes before the first ASSERT, which leaves the function when it fails and would
    // otherwise let the dark palette reach later tests.
    QApplication::setPalette(before, boxes);
    ASSERT_EQ(colours.size(), 1u);
    // Shows that the palette set for the class really reached the box; without it the contrast
    // below could have been measured on a light background.
    EXPECT_EQ(background, QColor(0x20, 0x23, 0x26));
    EXPECT_GE(ContrastRatio(colours[0], background), 4.5) << colours[0].name().toStdString();
}

TEST_F(AskTest, AWrongAnswerShowsWhatWasTypedUnderTheSolution)
{
    Start("Abfragen1", Write("words.txt", Words));
    QString line;
    QString spoken;
    Qt::TextFormat format = Qt::AutoText;
    Watcher.WhileOpen = [&](QWidget& box) {
        if (auto* label = AnswerLine(box)) {
            line = label->text();
            spoken = label->accessibleName();
            format = label->textFormat();
        }
    };
    // Two separate differences from "Haus", the small h and the space at the end, so the line
    // needs two marks and the sentence names both kinds.
    Answer("haus ");
    ExpectSeen(Watcher.Seen, {Info("Solution : Haus", 170)});
    EXPECT_EQ(line, Paragraph + "<b><u>h</u></b>aus<b><u>\u2423</u></b></p>"
                                "<p>Only capital letters and spaces at the end differ.</p>");
    EXPECT_EQ(format, Qt::RichText);
    EXPECT_EQ(spoken, "Your answer : haus space. Only capital letters and spaces at the end differ.");

    // A character the file's encoding lacks is shown as typed, and marked.
    Watcher.Seen.clear();
    // The byte E9 followed by a tab is not valid UTF-8, so the file is taken as Windows-1252,
    // which has no Cyrillic letters.
    Start("Abfragen1", Write("latin.txt", "caf\xE9\tx\r\n"));
    ASSERT_EQ(Quiz().Table().Encoding, quiz::TEncoding::Windows1252);
    Answer(QStringLiteral("\u0436"));
    EXPECT_EQ(line, "<p style=\"white-space:pre-wrap\">Your\u00A0answer\u00A0:\u00A0<b><u>\u0436</u></b></p>");
}

TEST_F(AskTest, MistakesAreRepeatedFromMemoryAndTheItemIsHeldLikeTheOthers)
{
    const std::string path = Write("words.txt", Words);
    auto* repeat = Get<QAction>("Repeat1");
    EXPECT_FALSE(repeat->isEnabled());
    Start("Abfragen1", path);
    // The one mistake of this check. The right answer that follows moves on but does not clear it,
    // so "house" is what the repeat will ask.
    Answer("Hause");
    ASSERT_TRUE(AnswerBoxHasFocus());
    Answer("Haus");
    EXPECT_FALSE(repeat->isEnabled()) << "while the check runs";
    Answer("Baum");
    ASSERT_TRUE(repeat->isEnabled());

    // Held while a message is open, back after it.
    bool heldWhileOpen = false;
    Watcher.WhileOpen = [&](QWidget&) { heldWhileOpen = !repeat->isEnabled(); };
    Start("Abfragen1", (Dir.Path / "missing.txt").string());
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_TRUE(repeat->isEnabled());
    // Withdrawn or offered while a message is open, it changes only once the message has closed.
    for (const bool offered : {false, true}) {
        bool stillHeld = false;
        Watcher.WhileOpen = [&](QWidget&) {
            Ask.EnableRepeat(offered);
            stillHeld = !repeat->isEnabled();
        };
        Start("Abfragen1", (Dir.Path / "missing.txt").string());
        EXPECT_TRUE(stillHeld) << offered;
        EXPECT_EQ(repeat->isEnabled(), offered);
    }
    // The last callback refers to stillHeld, which ended with the loop body. The message at the
    // end of the repeat would otherwise write to it.
    Watcher.WhileOpen = nullptr;

    // A file dialog would use up this name. That it is still there after the trigger shows that
    // the repeat works from what is in memory.
    NextFile = QStringLiteral("never asked for");
    repeat->trigger();
    EXPECT_TRUE(NextFile.has_value()) << "no file dialog";
    EXPECT_EQ(Text("Action"), "Mistakes : words.txt");
    EXPECT_EQ(Text("Deutsch"), "house");
    EXPECT_EQ(Text("Anz_Fragen"), "1/1");
    EXPECT_FALSE(repeat->isEnabled());
    ASSERT_TRUE(AnswerBoxHasFocus());
    Answer("Haus");
    EXPECT_EQ(Watcher.Seen.back().Text, "You have finished your check with 100% correct answers.");
    EXPECT_FALSE(repeat->isEnabled());
}

TEST_F(AskTest, ReverseTurnsTheNextQuizRoundAndKeepsTheExamSize)
{
    auto* reverse = Get<QAction>("Reverse1");
    EXPECT_TRUE(reverse->isCheckable());
    EXPECT_FALSE(reverse->isChecked());
    // A size other than the one checked at the start, so that a Reverse item that shared the
    // sizes' exclusive group would be caught unchecking it.
    Get<QAction>("N25Fragen")->trigger();
    reverse->trigger();
    EXPECT_TRUE(reverse->isChecked());
    // The std::string makes this a comparison of the characters; two const char pointers would
    // compare addresses.
    for (const char* item : {"N10Fragen", "N25Fragen", "N50Fragen", "N100Fragen"})
        EXPECT_EQ(Get<QAction>(item)->isChecked(), item == std::string("N25Fragen")) << item;

    Start("Abfragen1", Write("words.txt", Words));
    EXPECT_EQ(Text("Deutsch"), "Haus");
    // Turned off in the middle of a check. "house" is still accepted afterwards, so the direction
    // is fixed when a check starts.
    reverse->trigger();
    EXPECT_FALSE(reverse->isChecked());
    Answer("house");
    EXPECT_EQ(Text("Deutsch"), "Baum") << "the running check stays reversed";
    EXPECT_TRUE(Watcher.Seen.empty());
}

namespace {

// The line under the solution, as a screen reader reads it, in every message box that showed.
class TAnswerLineListener {
public:
    explicit TAnswerLineListener(TModalWatcher& watcher)
    {
        // The callback holds this object's address and replaces any earlier one, so the listener
        // must stay where it is and outlive the messages it hears. Boxes without an answer line
        // add nothing.
        watcher.WhileOpen = [this](QWidget& box) {
            if (auto* line = AnswerLine(box))
                Heard.push_back(AccessibleText(*line, QAccessible::Name));
        };
    }
    std::vector<QString> Heard;
};

}  // namespace

TEST_F(AskTest, AWrongAnswerSaysWhatIsMissingAndWhatKindOfMistakeItIs)
{
    // The second solution ends in a space on purpose, so that leaving it out counts as a mistake.
    Start("Abfragen1", Write("words.txt", "the bridge\tdie Br\u00FCcke\r\nthe station\trailway station \r\n"
                                          "door\tT\u00FCr\r\ntree\tBaum\r\n"));
    const TAnswerLineListener listener(Watcher);
    // An empty second text marks a right answer, which opens no message and moves to the next
    // line. The last three are all given to "door": "Baum" is therefore wrong there, yet
    // recognised as the answer to "tree", and "tuer" gets no hint at all.
    const std::vector<std::pair<QString, QString>> steps{
        {"Br\u00FCcke", "Your answer : Br\u00FCcke, missing: die and a space"},
        {"die Br\u00FCcke", ""},
        {"railway station", "Your answer : railway station, missing: a space. Only spaces at the end differ."},
        {"railway station ", ""},
        {"Tur", "Your answer : Tur. Only accents or other marks on letters differ."},
        {"Baum", "Your answer : Baum. That is the answer to: tree"},
        {"tuer", "Your answer : tuer"},
    };
    for (const auto& [typed, heard] : steps) {
        SCOPED_TRACE(typed.toStdString());
        Watcher.Seen.clear();
        // Heard grows over all steps, unlike Seen, so one new entry is measured against the count
        // before the answer.
        const std::size_t before = listener.Heard.size();
        Answer(typed);
        if (heard.isEmpty()) {
            EXPECT_TRUE(Watcher.Seen.empty());
            continue;
        }
        ASSERT_EQ(listener.Heard.size(), before + 1);
        EXPECT_EQ(listener.Heard.back(), heard);
        ASSERT_EQ(Watcher.Seen.size(), 1u);
        EXPECT_TRUE(Watcher.Seen[0].Text.startsWith("Solution : ")) << "the solution stays the first line";
    }
}

TEST_F(AskTest, AReversedQuizSaysSoInTheWindowAndToAScreenReader)
{
    const std::string path = Write("words.txt", Words);
    for (const bool reversed : {true, false}) {
        SCOPED_TRACE(reversed);
        // Triggering flips the item, so it is done only when the state differs from the one
        // wanted.
        if (Get<QAction>("Reverse1")->isChecked() != reversed)
            Get<QAction>("Reverse1")->trigger();
        // A new start is needed in each pass, as a running check keeps its direction.
        Start("Abfragen1", path);
        EXPECT_EQ(Text("Action"), reversed ? "Check : words.txt (reversed)" : "Check : words.txt");
        EXPECT_EQ(AccessibleText(*Get<QLabel>("Action"), QAccessible::Name), Text("Action"));
        const QString described = AccessibleText(*Englisch(), QAccessible::Description);
        // Comparing with the flag checks both ways: the ending must be there when reversed and
        // absent when not.
        EXPECT_EQ(described.endsWith(". Reversed"), reversed) << described.toStdString();
        EXPECT_TRUE(described.startsWith(reversed ? "Question : Haus" : "Question : house")) << described.toStdString();
    }
}

namespace {

// An Action item as the menu shows it and a screen reader names it.
QAction* ActionItem(const QMenu& menu, const QString& name)
{
    // iconText leaves out the '&' of a menu shortcut, so callers can give the plain wording.
    // Submenus are not searched, and a name that is not found gives null.
    for (QAction* item : menu.actions())
        if (item->iconText() == name)
            return item;
    return nullptr;
}

}  // namespace

TEST_F(AskTest, IWasRightOverrulesAWrongAnswerAndIsHeldLikeTheOthers)
{
    QAction* right = ActionItem(*Get<QMenu>("Datei1"), QStringLiteral("I was right"));
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(right->isEnabled()) << "idle";
    Start("Abfragen1", Write("words.txt", "house\tHaus\r\ntree\tBaum\r\nsun\tSonne\r\n"));
    EXPECT_FALSE(right->isEnabled()) << "at the start";
    Answer("Haus");
    EXPECT_FALSE(right->isEnabled()) << "after a right answer";
    ASSERT_TRUE(AnswerBoxHasFocus());
    // Greyed, its shortcut types nothing into the answer box.
    TypeText(Englisch(), "Ba");
    // The item is disabled here, so the key press goes to the answer box, which must keep "Ba" and
    // the question as they are.
    QTest::keyClick(Englisch(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Englisch()->text(), "Ba");
    EXPECT_EQ(Text("Deutsch"), "tree");
    // This is added to the "Ba" still in the box, so "Baum " is judged: wrong only by the space at
    // its end.
    Answer("um ");
    ExpectSeen(Watcher.Seen, {Info("Solution : Baum", 170)});
    EXPECT_TRUE(right->isEnabled()) << "after a wrong answer";

    // Held while a message is open, offered again after it: the start did not go ahead.
    bool heldWhileOpen = false;
    Watcher.WhileOpen = [&](QWidget&) { heldWhileOpen = !right->isEnabled(); };
    Start("Abfragen1", (Dir.Path / "missing.txt").string());
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_TRUE(right->isEnabled());
    Watcher.WhileOpen = nullptr;

    // Its shortcut in the answer box moves the check on, the answer counted right at the first try.
    ASSERT_TRUE(AnswerBoxHasFocus());
    QTest::keyClick(Englisch(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    // Both answers so far count as right: "Haus" was, and "Baum " has been overruled. Had it
    // stayed a mistake, the score could not be 2/2.
    EXPECT_EQ(std::tuple(Text("Deutsch"), Text("Anz_Fragen"), Text("Anz_Richtige")),
              std::tuple(QStringLiteral("sun"), QStringLiteral("3/3"), QStringLiteral("2/2  (100%)")));
    EXPECT_FALSE(right->isEnabled());

    // At the last line it ends the check.
    Watcher.Seen.clear();
    // A mistake on the last question leaves the check running, so the item can still overrule it
    // and bring on the closing message.
    Answer("Sone");
    right->trigger();
    ExpectSeen(Watcher.Seen,
               {Info("Solution : Sonne", 170), Info("You have finished your check with 100% correct answers.", 80)});
    EXPECT_FALSE(Englisch()->isEnabled());
    EXPECT_FALSE(right->isEnabled());
}

TEST_F(AskTest, IWasRightHasAShortcutOfItsOwn)
{
    QAction* right = ActionItem(*Get<QMenu>("Datei1"), QStringLiteral("I was right"));
    ASSERT_NE(right, nullptr);
    const QKeySequence shortcut = right->shortcut();
    // An empty shortcut would make the comparisons below meaningless, and would equal that of each
    // action that has none.
    ASSERT_FALSE(shortcut.isEmpty());
    const QMetaEnum standardKeys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    // Goes through Qt's whole list of standard keys, so copy, undo and the like are covered with
    // the bindings of the platform the test runs on.
    for (int i = 0; i < standardKeys.keyCount(); ++i) {
        const auto key = static_cast<QKeySequence::StandardKey>(standardKeys.value(i));
        EXPECT_FALSE(QKeySequence::keyBindings(key).contains(shortcut)) << standardKeys.key(i);
    }
    // The digit keys have consecutive codes, so this covers Ctrl+1 to Ctrl+9.
    for (int digit = 1; digit <= 9; ++digit)
        EXPECT_NE(shortcut, QKeySequence(Qt::CTRL | (Qt::Key_0 + digit))) << "the bar's letters";
    // Qt treats a shortcut shared by two active actions as ambiguous and triggers neither, so a
    // clash would silence both items. The search includes nested children, and the item itself is
    // left out as it would match.
    for (const QAction* item : Ask.findChildren<QAction*>())
        if (item != right) {
            EXPECT_NE(item->shortcut(), shortcut) << item->text().toStdString();
        }
}
