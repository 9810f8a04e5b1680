/*
 * Measuring and painting both break the text through LayOutLines, so equal widths give equal
 * lines. Place fixes the label's height at the bottom of a whole line, and nothing else records
 * that the text was cut. Painting works out again from that height how many lines fit and whether
 * an ellipsis is due, so both must round line bottoms alike.
 */
#include "WrapLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "Design.h"

namespace ui {

namespace {

int Bottom(const QTextLine& line) { return static_cast<int>(std::ceil(line.y() + line.height())); }

// The lines from the first that fit into the height; the first always counts.
int LinesWithin(const QTextLayout& layout, int height)
{
    int lines = 1;
    // The index names the line after those counted. With bottoms at 20, 40 and 60 and a height of
    // 45, the second line fits, the third does not, and the result is 2.
    while (lines < layout.lineCount() && Bottom(layout.lineAt(lines)) <= height)
        ++lines;
    return lines;
}

}  // namespace

int TWrapLabel::LayOutLines(QTextLayout& layout, int width) const
{
    // QLabel breaks only between words; a question may be one word longer than the line.
    QString shown = text();
    // QTextLayout starts a new line at a line separator, not at a newline character.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Bottom reads these positions, so each line must be placed below the ones before it.
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Even an empty text keeps the height of one line of the font.
    return std::max(static_cast<int>(std::ceil(height)), fontMetrics().height());
}

int TWrapLabel::heightForWidth(int width) const
{
    QTextLayout layout(QString(), font(), this);
    return LayOutLines(layout, width);
}

void TWrapLabel::Place(int x, int y, int width, int maxHeight)
{
    QTextLayout layout(QString(), font(), this);
    const int whole = LayOutLines(layout, width);
    // A single line taller than maxHeight is not cut, as there is no shorter whole line to fall
    // back on.
    const bool cut = whole > maxHeight && layout.lineCount() > 1;
    setGeometry(x, y, width, cut ? Bottom(layout.lineAt(LinesWithin(layout, maxHeight) - 1)) : whole);
    // A text that fits clears the tooltip a longer one may have left.
    setToolTip(cut ? RichTextShowingPlain(text()) : QString());
}

void TWrapLabel::paintEvent(QPaintEvent*)
{
    const QRect area = contentsRect();
    QTextLayout layout(QString(), font(), this);
    LayOutLines(layout, area.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const int shown = LinesWithin(layout, area.height());
    for (int i = 0; i < shown - 1; ++i)
        layout.lineAt(i).draw(&painter, area.topLeft());
    const QTextLine last = layout.lineAt(shown - 1);
    if (shown == layout.lineCount()) {
        last.draw(&painter, area.topLeft());
        return;
    }
    // The last line shown says that more follows.
    QString rest = layout.text().mid(last.textStart(), last.textLength());
    // A line ended by a forced break includes its separator, which would otherwise stand before
    // the ellipsis.
    rest.remove(QChar::LineSeparator);
    // The added ellipsis stays when it fits; otherwise eliding drops characters from the right,
    // that one first, and ends the text in its own.
    const QString elided = fontMetrics().elidedText(rest + QChar(0x2026), Qt::ElideRight, area.width());
    // Drawing at a point takes the baseline, hence the ascent on top of the line's y.
    painter.drawText(area.topLeft() + QPointF(last.x(), last.y() + last.ascent()), elided);
}

}  // namespace ui
