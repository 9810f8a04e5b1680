#include "MessageBox.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

#include "Design.h"

namespace ui {

TMessageBox::TMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(icon, title, text, QMessageBox::Ok, parent)
{
    setTextFormat(Qt::PlainText);
}

void TMessageBox::showEvent(QShowEvent* event)
{
    // Qt sizes the box to its text here.
    QMessageBox::showEvent(event);
    if (const int room = RoomForInside(*this); height() > room)
        CutText(room);
    KeepOnScreen(*this);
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
    setAccessibleDescription(whole);
}

}  // namespace ui
