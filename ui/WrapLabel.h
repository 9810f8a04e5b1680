// A plain-text label that breaks its lines between words, or inside a word longer than a line,
// so that a long question or file name shows whole, or as much of it as the screen has room for.
#pragma once

#include <QLabel>

class QTextLayout;

namespace ui {

class TWrapLabel : public QLabel {
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As tall as the text needs, but no taller than maxHeight: a longer text keeps the whole lines that
    // fit, at least one, the last of them ending in an ellipsis, and shows whole in the tooltip.
    void Place(int x, int y, int width, int maxHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Breaks the text into lines of the given width; gives the height they take.
    int LayOutLines(QTextLayout& layout, int width) const;
};

}  // namespace ui
