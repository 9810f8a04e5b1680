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
            EXPECT_GE(box.height(), wrapping->heightForWidth(box.width()));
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

struct TLayoutCase {
    const char* Name;
    std::string FileName;
    std::string Bytes;
    int QuestionLines;  // at least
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
    auto* deutsch = Get<QLabel>("Deutsch");
    EXPECT_GE(deutsch->height(), GetParam().QuestionLines * deutsch->fontMetrics().lineSpacing());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LayoutTest,
    ::testing::Values(TLayoutCase{"Short", "words.txt", "house\tHaus\r\n", 1},
                      TLayoutCase{"LongQuestionOfWords", "words.txt", Repeated("lorem ipsum ", 21) + "dol\tx\r\n", 2},
                      TLayoutCase{"LongQuestionOfOneWord", "words.txt", Repeated("W", 255) + "\tx\r\n", 2},
                      TLayoutCase{"LongJapaneseQuestion", "words.txt", Repeated("\xE7\x8C\xAB", 85) + "\tx\r\n", 2},
                      TLayoutCase{"LineFeedInTheQuestion", "words.txt", "one\ntwo\tx\r\n", 2},
                      TLayoutCase{"LongFileName", Repeated("n", 200) + ".txt", "house\tHaus\r\n", 1},
                      TLayoutCase{"ManyQuestions", "many.txt", Repeated("q\ta\r\n", 200000), 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AskTest, LayoutOfTheAboutBoxShowsEveryTextWholeAndApart)
{
    About.show();
    ExpectReadable(About, About.rect());
    About.hide();
}
