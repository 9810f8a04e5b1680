#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include "UiTestSupport.h"
#include "ui/WrapLabel.h"

using namespace ui_testing;
using testing_support::Repeated;

namespace {

// Every box that shows text must lie wholly in its window, clear of every other, and big enough
// for its text.
void ExpectReadable(const QWidget& window, const QRect& area)
{
    std::vector<QWidget*> shown;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if ((qobject_cast<QLabel*>(widget) || qobject_cast<QLineEdit*>(widget) || qobject_cast<QPushButton*>(widget)) &&
            widget->window() == &window)
            shown.push_back(widget);
    ASSERT_FALSE(shown.empty());
    for (QWidget* widget : shown) {
        SCOPED_TRACE(widget->objectName().toStdString());
        const QRect box = widget->geometry();
        EXPECT_TRUE(area.contains(box)) << "outside";
        if (auto* wrapping = dynamic_cast<ui::TWrapLabel*>(widget)) {
            // A text cut short shows whole in its tooltip.
            if (wrapping->toolTip().isEmpty())
                EXPECT_GE(box.height(), wrapping->heightForWidth(box.width()));
            else
                EXPECT_EQ(ShownToolTip(wrapping->toolTip()), wrapping->text());
        } else if (!qobject_cast<QLineEdit*>(widget)) {
            EXPECT_GE(box.width(), widget->sizeHint().width()) << "clipped";
            EXPECT_GE(box.height(), widget->sizeHint().height()) << "clipped";
        }
        for (QWidget* other : shown) {
            if (other != widget && other->parentWidget() == widget->parentWidget()) {
                EXPECT_FALSE(box.intersects(other->geometry())) << "overlaps " << other->objectName().toStdString();
            }
        }
    }
}

// The window's frame lies wholly on the screen.
void ExpectOnScreen(const QWidget& window)
{
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.metaObject()->className() << " " << window.frameGeometry().width() << "x"
        << window.frameGeometry().height() << " at " << window.frameGeometry().x() << ", " << window.frameGeometry().y()
        << " on a screen " << area.width() << "x" << area.height();
}

// The lowest row of the widget that has a dark pixel, or -1.
int LowestInk(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

struct TLayoutCase {
    const char* Name;
    std::string FileName;
    std::string Bytes;
    int QuestionLines;  // at least
    bool Cut;           // more lines than the screen has room for
};

void PrintTo(const TLayoutCase& c, std::ostream* out) { *out << c.Name; }

class LayoutTest : public AskTest, public ::testing::WithParamInterface<TLayoutCase> {};

}  // namespace

TEST_P(LayoutTest, EveryTextShowsWholeAndApart)
{
    Start("Abfragen1", Write(GetParam().FileName, GetParam().Bytes));
    ASSERT_TRUE(Englisch()->isEnabled());
    auto* panel = Get<QFrame>("Panel");
    ExpectReadable(Ask, panel->contentsRect());
    EXPECT_EQ(Ask.minimumSize(), Ask.maximumSize());
    EXPECT_TRUE(Ask.rect().contains(panel->geometry()));
    ExpectOnScreen(Ask);
    auto* deutsch = Get<QLabel>("Deutsch");
    EXPECT_GE(deutsch->height(), GetParam().QuestionLines * deutsch->fontMetrics().lineSpacing());
    EXPECT_EQ(!deutsch->toolTip().isEmpty(), GetParam().Cut);
    if (GetParam().Cut) {
        EXPECT_EQ(deutsch->accessibleName(), deutsch->text());
        // The ellipsis, on the last line shown.
        EXPECT_GE(LowestInk(deutsch), deutsch->height() - deutsch->fontMetrics().lineSpacing());
    }

    // The answer box takes what is typed.
    Answer("?");
    ASSERT_EQ(Watcher.Seen.size(), 1u);
    EXPECT_TRUE(Watcher.Seen[0].Text.startsWith("Solution : ")) << Watcher.Seen[0].Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LayoutTest,
    ::testing::Values(
        TLayoutCase{"Short", "words.txt", "house\tHaus\r\n", 1, false},
        TLayoutCase{"LongQuestionOfWords", "words.txt", Repeated("lorem ipsum ", 21) + "dol\tx\r\n", 2, false},
        TLayoutCase{"LongQuestionOfOneWord", "words.txt", Repeated("W", 255) + "\tx\r\n", 2, false},
        TLayoutCase{"LongJapaneseQuestion", "words.txt", Repeated("\xE7\x8C\xAB", 85) + "\tx\r\n", 2, false},
        TLayoutCase{"LineFeedInTheQuestion", "words.txt", "one\ntwo\tx\r\n", 2, false},
        TLayoutCase{"QuestionOfLineFeeds", "words.txt", Repeated("\n", 254) + "\tx\r\n", 2, true},
        TLayoutCase{"LongFileName", Repeated("n", 200) + ".txt", "house\tHaus\r\n", 1, false},
        TLayoutCase{"ManyQuestions", "many.txt", Repeated("q\ta\r\n", 200000), 1, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AskTest, LayoutOfTheAboutBoxShowsEveryTextWholeAndApart)
{
    Get<QAction>("About1")->trigger();
    ASSERT_NE(About(), nullptr);
    About()->show();
    ExpectReadable(*About(), About()->rect());
    About()->hide();
}

TEST_F(AskTest, LayoutOfAMessageTallerThanTheScreenCutsItsText)
{
    const std::string lineFeeds = Repeated("\n", 250);
    struct TMessageCase {
        const char* Name;
        std::function<void()> Show;
        QString Whole;
    };
    const std::vector<TMessageCase> cases{
        {"solution",
         [&] {
             Start("Abfragen1", Write("words.txt", "q\t" + lineFeeds + "\r\n"));
             Answer("?");
         },
         QString::fromStdString("Solution : " + lineFeeds)},
        {"error", [&] { Start("Abfragen1", (Dir.Path / lineFeeds).string()); },
         QString::fromStdString("Cannot open \"" + lineFeeds + "\": No such file or directory")},
    };
    for (const TMessageCase& message : cases) {
        SCOPED_TRACE(message.Name);
        Watcher.Seen.clear();
        QString description;
        Watcher.WhileOpen = [&](QWidget& box) {
            ExpectOnScreen(box);
            description = box.accessibleDescription();
        };
        message.Show();
        ASSERT_EQ(Watcher.Seen.size(), 1u);
        const QString shown = Watcher.Seen[0].Text;
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.size();
        EXPECT_LT(shown.size(), message.Whole.size());
        EXPECT_TRUE(message.Whole.startsWith(shown.chopped(1)));
        EXPECT_EQ(description, message.Whole);
    }
}

// Qt sizes a message box anew at every layout request, as X11 sends one after the first show; the width for
// the caption and for the answer line must outlast it. The caption needs room beside it for the title bar's
// icon and at least three buttons of the title bar's height.
TEST_F(AskTest, LayoutOfAMessageKeepsItsCaptionAndAnswerLineWhole)
{
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    // Words as wide as the given share of the screen, whatever its size and scale.
    const auto words = [this](double share) {
        QString text = QStringLiteral("word");
        while (QFontMetrics(Ask.font()).horizontalAdvance(text) < share * Ask.screen()->availableGeometry().width())
            text += QStringLiteral(" word");
        return text;
    };
    struct TBoxCase {
        const char* Name;
        QString Solution;
        QString Typed;
        bool Wraps;  // the answer is wider than the screen
    };
    const std::vector<TBoxCase> cases{
        {"short answer", "T\u00FCr", "x", false},
        {"answer wider than Qt's own limit", words(0.7), words(0.7) + "s", false},
        {"answer wider than the screen", words(1.5), words(1.5) + "s", true},
    };
    for (const TBoxCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Start("Abfragen1", Write("words.txt", "q\t" + c.Solution.toStdString() + "\r\n"));
        bool checked = false;
        Watcher.WhileOpen = [&](QWidget& box) {
            const int shownWidth = box.width();
            QCoreApplication::postEvent(&box, new QEvent(QEvent::LayoutRequest));
            QCoreApplication::sendPostedEvents(&box, QEvent::LayoutRequest);
            EXPECT_EQ(box.width(), shownWidth) << "after a layout request";
            const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
            EXPECT_GE(box.width(), QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 4 * titleBar);
            ExpectOnScreen(box);
            auto* line = AnswerLine(box);
            ASSERT_NE(line, nullptr);
            QTextDocument document;
            document.setDocumentMargin(0);
            document.setDefaultFont(line->font());
            document.setHtml(line->text());
            EXPECT_EQ(line->width() < document.idealWidth(), c.Wraps) << line->width() << " " << document.idealWidth();
            EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "clipped";
            checked = true;
        };
        Answer(c.Typed);
        EXPECT_TRUE(checked);
        Watcher.WhileOpen = nullptr;
        Answer(c.Solution);
    }
}

// Every letter of a word wider than the box shows in it, the solution's and the typed answer's.
TEST_F(AskTest, LayoutOfAMessageShowsEveryLetterOfALongWord)
{
    const std::string word = Repeated("W", 255);
    Start("Abfragen1", Write("words.txt", "q\t" + word + "\r\n"));
    bool measured = false;
    Watcher.WhileOpen = [&](QWidget& box) {
        ExpectOnScreen(box);
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(box.rect().contains(label->geometry()));
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        const int width = label->contentsRect().width();
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            EXPECT_LE(line.naturalTextWidth(), width) << "a line runs past the box";
            height += line.height();
        }
        layout.endLayout();
        EXPECT_LE(height, label->contentsRect().height());
        EXPECT_EQ(QString(label->text()).remove(QChar(0x200B)), QString::fromStdString("Solution : " + word));
        EXPECT_EQ(label->accessibleName(), QString::fromStdString("Solution : " + word));
        // The typed answer's line, the missing letters in it.
        auto* answerLine = AnswerLine(box);
        ASSERT_NE(answerLine, nullptr);
        EXPECT_TRUE(box.rect().contains(answerLine->geometry()));
        QTextDocument document;
        document.setDefaultFont(answerLine->font());
        document.setDocumentMargin(0);
        document.setHtml(answerLine->text());
        document.setTextWidth(answerLine->contentsRect().width());
        EXPECT_LE(document.idealWidth(), answerLine->contentsRect().width()) << "the answer line runs past the box";
        EXPECT_LE(document.size().height(), answerLine->contentsRect().height());
        measured = true;
    };
    Answer("WWWW");
    EXPECT_TRUE(measured);
}

namespace {

// What a window manager does to a window it frames, in the window system's pixels.
class TWindowManager {
public:
    // Sizes it in the steps the window asks for, counted from its base size (ICCCM's WM_NORMAL_HINTS), as openbox
    // does even below the window's minimum size.
    static void SizeInSteps(QWidget& window)
    {
        const QPlatformWindow& native = *window.windowHandle()->handle();
        const QSize step = native.windowSizeIncrement();
        const QSize base = native.windowBaseSize();
        const auto stepped = [](int length, int from, int by) {
            return by > 0 && length > from ? from + (length - from) / by * by : length;
        };
        const QRect now = native.geometry();
        Configure(window, QRect(now.topLeft(), QSize(stepped(now.width(), base.width(), step.width()),
                                                     stepped(now.height(), base.height(), step.height()))));
    }
    static void Move(QWidget& window, QPoint nativeTopLeft)
    {
        Configure(window, QRect(nativeTopLeft, window.windowHandle()->handle()->geometry().size()));
    }

private:
    static void Configure(QWidget& window, const QRect& nativeGeometry)
    {
        QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(window.windowHandle(),
                                                                                                  nativeGeometry);
    }
};

// Notes every resize and move of a window while it lives.
class TGeometryLog : public QObject {
public:
    explicit TGeometryLog(QWidget& window) : Window(window) { Window.installEventFilter(this); }
    ~TGeometryLog() override { Window.removeEventFilter(this); }

    QStringList Changes;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Changes << QStringLiteral("resized to %1x%2").arg(Window.width()).arg(Window.height());
        else if (event->type() == QEvent::Move)
            Changes << QStringLiteral("moved to %1,%2").arg(Window.x()).arg(Window.y());
        return false;
    }

private:
    QWidget& Window;
};

// Every text of a window shows whole in its label.
void ExpectEveryTextWhole(const QWidget& window)
{
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
        EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry())) << "outside its window";
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "a line cut off";
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width()) << "clipped";
            EXPECT_GE(label->height(), label->sizeHint().height()) << "clipped";
        }
    }
}

// Opens every window that is placed beside the main window: each message with its lines, and the About box.
class PlacedWindowTest : public AskTest {
protected:
    void OpenEveryPlacedWindow()
    {
        Start("Prfung1", Write("few.txt", "a\t1\r\n"));
        Start("Abfragen1", Write("invalid.txt", "no tab\r\n"));
        Start("Abfragen1", Write("words.txt", "q\tHaus\r\nr\tT\u00FCr\r\n"));
        for (const char* typed : {"haus", "Haus", "Tur", "Haus", "T\u00FCr"})
            Answer(QString::fromUtf8(typed));
        Start("Prfung1", Write("ten.txt", testing_support::NumberedDatasets(10)));
        while (Englisch()->isEnabled())
            Answer(QStringLiteral("x"));
        Get<QAction>("About1")->trigger();
    }
    std::vector<QPoint> Offsets() const
    {
        std::vector<QPoint> offsets;
        for (const TSeenWindow& seen : Watcher.Seen)
            offsets.push_back(seen.Offset);
        return offsets;
    }
    static std::vector<QPoint> Expected()
    {
        std::vector<QPoint> offsets{{130, 40}, {130, 40}, {170, 40}, {170, 40}, {170, 40}, {80, 40}};
        offsets.insert(offsets.end(), 10, {150, 40});
        offsets.insert(offsets.end(), {{65, 40}, {120, 40}});
        return offsets;
    }
};

}  // namespace

// On X11 a resize carries the position Qt last heard of, 0,0 while a window manager is still framing the window,
// and the manager moved the box there: the size is final before the window shows, whatever Qt lays out later.
TEST_F(PlacedWindowTest, LayoutOfEveryPlacedWindowIsFinalBeforeItShows)
{
    Watcher.WhileOpen = [&](QWidget& window) {
        SCOPED_TRACE(window.windowTitle().toStdString() + " " + std::to_string(Watcher.Seen.size()));
        const TGeometryLog log(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QCoreApplication::postEvent(&window, new QEvent(QEvent::LayoutRequest));
        QCoreApplication::sendPostedEvents(&window, QEvent::LayoutRequest);
        EXPECT_EQ(log.Changes, QStringList());
        ExpectEveryTextWhole(window);
        ExpectOnScreen(window);
    };
    OpenEveryPlacedWindow();
    EXPECT_EQ(Offsets(), Expected());
}

// A window manager may size a window in steps and move it while it frames it; the window keeps its texts whole and
// goes back to its place.
TEST_F(PlacedWindowTest, LayoutOfEveryPlacedWindowHoldsUnderAWindowManager)
{
    Watcher.WhileOpen = [&](QWidget& window) {
        SCOPED_TRACE(window.windowTitle().toStdString() + " " + std::to_string(Watcher.Seen.size()));
        const QPoint place = window.geometry().topLeft();
        TWindowManager::SizeInSteps(window);
        ExpectEveryTextWhole(window);
        TWindowManager::Move(window, QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry().topLeft() == place; }));
    };
    OpenEveryPlacedWindow();
    EXPECT_EQ(Offsets(), Expected());
}

// Once the window manager has had its moment, a move is the user's.
TEST_F(AskTest, AMessageMovedByHandStaysWhereTheUserPutIt)
{
    Start("Abfragen1", Write("words.txt", "q\tHaus\r\n"));
    Watcher.WhileOpen = [&](QWidget& box) {
        const QPoint place = box.geometry().topLeft();
        const QPoint elsewhere = box.windowHandle()->handle()->geometry().topLeft() + QPoint(90, 60);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            TWindowManager::Move(box, elsewhere);
            QCoreApplication::processEvents();
            return box.geometry().topLeft() != place;
        }));
        QCoreApplication::processEvents();
        EXPECT_NE(box.geometry().topLeft(), place);
    };
    Answer("haus");
    ASSERT_EQ(Watcher.Seen.size(), 1u);
}
