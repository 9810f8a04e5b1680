#include "Design.h"

#include <QFontMetricsF>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Windows measures a dialog font by the mean width of the 52 letters and by its line height;
// for 8-point MS Sans Serif at 96 dpi these are 6 and 13 pixels.
constexpr double DesignLetterWidth = 6;
constexpr double DesignLineHeight = 13;
constexpr std::u16string_view Letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

TDesign::TDesign(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double letterWidth = metrics.horizontalAdvance(QString::fromUtf16(Letters.data(), Letters.size())) /
                               static_cast<double>(Letters.size());
    Factor = std::max(letterWidth / DesignLetterWidth, metrics.height() / DesignLineHeight);
}

int TDesign::operator()(int designPixels) const { return static_cast<int>(std::lround(designPixels * Factor)); }

QFont TDesign::ComicFont(int designPixels, bool bold) const
{
    QFont font(QStringLiteral("Comic Neue"));
    font.setStyleHint(QFont::Cursive);
    font.setPixelSize((*this)(designPixels));
    font.setItalic(true);
    font.setBold(bold);
    return font;
}

int RightOf(const QWidget* widget) { return widget->x() + widget->width(); }

int Below(const QWidget* widget) { return widget->y() + widget->height(); }

void PlaceAt(QWidget* widget, int x, int y) { widget->setGeometry(QRect(QPoint(x, y), widget->sizeHint())); }

QMargins FrameMargins(const QWidget& window)
{
    const QRect inside = window.geometry();
    const QRect frame = window.frameGeometry();
    const QMargins known(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                         frame.bottom() - inside.bottom());
    if (known.isNull() && window.parentWidget())
        return FrameMargins(*window.parentWidget()->window());
    return known;
}

int RoomForInside(const QWidget& window)
{
    const QMargins frame = FrameMargins(window);
    return window.screen()->availableGeometry().height() - frame.top() - frame.bottom();
}

void AnchorSizeSteps(QWidget& window) { window.setBaseSize(window.size()); }

void KeepOnScreen(QWidget& window)
{
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.geometry().marginsAdded(FrameMargins(window));
    const auto back = [](int over, int room) { return std::max(0, std::min(over, room)); };
    const QPoint shift(back(frame.right() - area.right(), frame.left() - area.left()),
                       back(frame.bottom() - area.bottom(), frame.top() - area.top()));
    if (!shift.isNull())
        window.move(window.pos() - shift);
}

void ShowPlainText(QLabel* label, const QString& text)
{
    label->setText(text);
    // Qt would derive the name from the text with every '&' dropped as if it marked a mnemonic.
    label->setAccessibleName(text);
}

QString RichTextShowingPlain(const QString& text)
{
    // A line break of its own: the parser drops a line feed right after the paragraph's start.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") +
           text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</p>");
}

}  // namespace ui
