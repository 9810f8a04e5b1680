#include "MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Design.h"

namespace ui {

TMessageBox::TMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(icon, title, text, QMessageBox::Ok, parent), Whole(text)
{
    setTextFormat(Qt::PlainText);
}

void TMessageBox::SetRichLine(const QString& html, const QString& spoken)
{
    setInformativeText(html);
    auto* line = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    line->setTextFormat(Qt::RichText);
    line->setAccessibleName(spoken);
}

void TMessageBox::showEvent(QShowEvent* event)
{
    // Qt sizes the box to its text here, before the window system shows it.
    QMessageBox::showEvent(event);
    FitToScreen();
}

// The size is final once the box shows. Qt would size it anew at the layout request that follows the first show on
// X11, and a resize carries the position Qt last heard of: asked while the window manager was still framing the box,
// that was 0,0, and the manager moved the box there.
bool TMessageBox::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && isVisible())
        return QDialog::event(event);
    return QMessageBox::event(event);
}

void TMessageBox::FitToScreen()
{
    // Breaking words sets the text, and Qt sizes the box again to it.
    BreakLongWords();
    WidenForRichLine();
    // On a screen narrower than 1024 pixels Qt lets the box's inside take the screen's whole width, and its frame
    // stood past the edge.
    const QMargins frame = FrameMargins(*this);
    if (const int widest = screen()->availableGeometry().width() - frame.left() - frame.right(); width() > widest)
        setFixedSize(widest, layout()->totalHeightForWidth(widest));
    if (const int room = RoomForInside(*this); height() > room)
        CutText(room);
    FitCaption();
    AnchorSizeSteps(*this);
    KeepOnScreen(*this);
}

// Qt wraps the line at a width of its own, at most about half the screen's, so that "railway station" broke
// in two in a narrow box; an answer reads best whole, so the box grows as far as the screen allows first.
void TMessageBox::WidenForRichLine()
{
    auto* line = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!line || line->text().isEmpty())
        return;
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(line->font());
    document.setHtml(line->text());
    const QMargins frame = FrameMargins(*this);
    const int room = screen()->availableGeometry().width() - frame.left() - frame.right();
    const int wanted = std::min(width() + static_cast<int>(std::ceil(document.idealWidth())) - line->width(), room);
    if (wanted <= width())
        return;
    setFixedSize(wanted, layout()->totalHeightForWidth(wanted));
}

// Qt leaves room for the caption's letters only, so a short message's caption came out cut, "Info… ion".
// The room allowed for the icon and the buttons is generous, for their size is the window manager's.
void TMessageBox::FitCaption()
{
    constexpr int TitleBarItems = 5;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int captionWidth = QFontMetrics(font).horizontalAdvance(windowTitle()) +
                             TitleBarItems * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    if (width() < captionWidth)
        setFixedWidth(captionWidth);
}

// Qt breaks a message between words only, so a word wider than the box, a long chemical name, ran past its
// edge. Breaks of no width between its characters let it wrap; a screen reader still hears the text whole.
void TMessageBox::BreakLongWords()
{
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    QString shown;
    bool broken = false;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, Whole);
    for (qsizetype start = 0, end = words.toNextBoundary(); end > 0; start = end, end = words.toNextBoundary()) {
        const QString word = Whole.mid(start, end - start);
        if (metrics.horizontalAdvance(word) <= room) {
            shown += word;
            continue;
        }
        broken = true;
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
        for (qsizetype from = 0, to = characters.toNextBoundary(); to > 0; from = to, to = characters.toNextBoundary())
            shown += word.mid(from, to - from) + QChar(0x200B);
    }
    if (!broken)
        return;
    setText(shown);
    label->setAccessibleName(Whole);
    setAccessibleDescription(Whole);
}

// The longest start of the text, in whole characters, with which the box fits the room.
void TMessageBox::CutText(int room)
{
    const QString whole = text();
    std::vector<qsizetype> ends;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary())
        ends.push_back(end);
    const auto cutAt = [&](qsizetype length) { setText(whole.left(length) + QChar(0x2026)); };
    const auto tooTall = std::partition_point(ends.begin(), ends.end(), [&](qsizetype length) {
        cutAt(length);
        return height() <= room;
    });
    cutAt(tooTall == ends.begin() ? 0 : *std::prev(tooTall));
    setAccessibleDescription(Whole);
}

}  // namespace ui
