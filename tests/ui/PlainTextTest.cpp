// Text from a file, its name or the typing never reaches the screen as markup: Qt would draw it bold, and open
// whatever a picture in it names, a device or a pipe included.
#include <QPointer>
#include <QProgressDialog>
#include <QToolTip>

#include <unistd.h>

#include "UiTestSupport.h"

using namespace ui_testing;

namespace {

// Every text of every widget on show that carries the marker, with whether Qt reads it as markup.
struct TShownText {
    QString Where;
    QString Text;
    bool Rich = false;
};

std::vector<TShownText> TextsWith(const QString& marker)
{
    std::vector<TShownText> texts;
    const auto add = [&](const QWidget& widget, const QString& what, const QString& text, bool rich) {
        if (text.contains(marker))
            texts.push_back(
                {widget.metaObject()->className() + QLatin1Char(' ') + widget.objectName() + what, text, rich});
    };
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible())
            continue;
        add(*widget, QStringLiteral(" tooltip"), widget->toolTip(), Qt::mightBeRichText(widget->toolTip()));
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            const Qt::TextFormat format = label->textFormat();
            add(*widget, QString(), label->text(),
                format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())));
        }
    }
    return texts;
}

// Shows each tooltip the way the mouse resting on its widget does: Qt lays it out, and loads what it names.
void ShowToolTips()
{
    // Showing one makes and drops widgets of Qt's own.
    std::vector<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible() && !widget->toolTip().isEmpty())
            widgets.emplace_back(widget);
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget)
            continue;
        QToolTip::showText(widget->mapToGlobal(widget->rect().center()), widget->toolTip(), widget);
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
        QToolTip::hideText();
    }
}

class PlainTextTest : public AskTest {
protected:
    PlainTextTest() { EXPECT_TRUE(PictureOpens.Watching()); }

    // A picture that Qt would draw, and open to do so.
    std::string WritePicture() const
    {
        const std::string path = Dir.Write("red.png", "");
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        EXPECT_TRUE(red.save(QString::fromStdString(path)));
        return path;
    }

    // Markup that Qt acts on: bold text, a picture, an entity. A file name cannot hold '/': the tags stay open,
    // and the picture's path is written with entities, which Qt reads as well.
    QString Hostile() const
    {
        return QStringLiteral("<qt><b>%1 <img src=%2> &amp;")
            .arg(Marker, QString::fromStdString(Picture).replace(QLatin1Char('/'), QStringLiteral("&#47;")));
    }

    // Each text with the marker shows the markup as it stands, wherever Qt reads it as markup.
    void ExpectShownAsItStands(int atLeast)
    {
        const std::vector<TShownText> texts = TextsWith(Marker);
        EXPECT_GE(static_cast<int>(texts.size()), atLeast);
        for (const TShownText& shown : texts) {
            SCOPED_TRACE(shown.Where.toStdString());
            if (shown.Rich) {
                EXPECT_TRUE(ShownToolTip(shown.Text).contains(QStringLiteral("<b>") + Marker))
                    << shown.Text.toStdString();
            }
        }
        ShowToolTips();
        EXPECT_EQ(PictureOpens.Take(), 0);
    }

    const QString Marker = QStringLiteral("HOSTILE");
    const std::string Picture = WritePicture();
    testing_support::TOpenCount PictureOpens{{Picture}};
};

}  // namespace

TEST_F(PlainTextTest, LinesNamesAndTypingShowAsTheyStand)
{
    const std::string name = Hostile().toStdString();
    // Line feeds make the question taller than the screen: it is cut, and whole in its tooltip.
    const std::string line = name + std::string(150, '\n') + "end\t" + name + "\r\n";
    const std::string words = Write(name + ".txt", line + "house\tHaus\r\n");
    Start("Abfragen1", words);
    ASSERT_TRUE(Englisch()->isEnabled());
    {
        SCOPED_TRACE("the question cut on the screen");
        ASSERT_FALSE(Get<QLabel>("Deutsch")->toolTip().isEmpty());
        // The file's name in the mode line; the question, and its tooltip.
        ExpectShownAsItStands(3);
    }

    Watcher.WhileOpen = [&](QWidget&) {
        SCOPED_TRACE("the solution and the typed answer");
        // The solution, and the typed answer under it.
        ExpectShownAsItStands(2);
    };
    Answer(Hostile() + QStringLiteral("x"));
    ASSERT_EQ(Watcher.Seen.size(), 1u);

    // Gigabytes without a line end, sparse so that writing it costs nothing: read long enough for its progress.
    const std::string huge = Write(name + " big.txt", "question\t");
    ASSERT_EQ(::truncate(huge.c_str(), std::int64_t{4} << 30), 0);
    Ask.SetProgressDelay(std::chrono::milliseconds(0));
    Watcher.WhileOpen = [&](QWidget& window) {
        SCOPED_TRACE("the progress of the reading");
        ASSERT_NE(qobject_cast<QProgressDialog*>(&window), nullptr);
        ExpectShownAsItStands(1);
    };
    Start("Abfragen1", huge);
    ASSERT_EQ(Watcher.Seen.size(), 2u);
    EXPECT_EQ(Watcher.Seen.back().Class, "QProgressDialog");
}
