// The windows were drawn in pixels of Windows' 8-point "MS Sans Serif". TDesign maps those pixels to
// the font in use, so that the drawings keep their proportions and every text its room.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

namespace ui {

class TDesign {
public:
    explicit TDesign(const QFont& font);

    int operator()(int designPixels) const;
    // The comic face of the titles at a design pixel size, italic; falls back to any cursive face.
    QFont ComicFont(int designPixels, bool bold) const;

    double Factor = 1;
};

// The first pixel right of and below a widget, in its parent's coordinates.
int RightOf(const QWidget* widget);
int Below(const QWidget* widget);
// Puts a widget at a point in its natural size.
void PlaceAt(QWidget* widget, int x, int y);

// What a window's frame adds on each side: as the platform knows it, or else as around the window it
// belongs to, for on X11 a frame is unknown until the window shows.
QMargins FrameMargins(const QWidget& window);
// The most a window's inside may take of its screen's height.
int RoomForInside(const QWidget& window);
// At a fractional scale Qt has the window manager size a window in steps of device pixels counted from nothing, two
// at 1.5: a box of 339 pixels became 338, a logical pixel too narrow for its last line. Counted from the window's
// size, the steps leave that size whole.
void AnchorSizeSteps(QWidget& window);
// Moves a window back from the right and bottom edges of its screen as far as its frame needs, but
// never past the left and top ones.
void KeepOnScreen(QWidget& window);

// Shows the text as it is, for the eye and for a screen reader alike.
void ShowPlainText(QLabel* label, const QString& text);
// Text from a file, its name or the typing, for a place that Qt reads as rich text whenever the text looks like
// markup (a tooltip): escaped, so that it shows as it stands and nothing in it is loaded or opened.
QString RichTextShowingPlain(const QString& text);

// A label that never reads its text as rich text.
template <class TLabel = QLabel>
TLabel* NewPlainLabel(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* label = new TLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    ShowPlainText(label, text);
    return label;
}

}  // namespace ui
