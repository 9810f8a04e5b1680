// A plain-text label that breaks its lines between words, or inside a word longer than a line,
// so that a long question or file name always shows whole.
#pragma once

#include <QLabel>

class QTextLayout;

namespace ui {

class TWrapLabel : public QLabel {
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Breaks the text into lines of the given width; gives the height they take.
    int LayOutLines(QTextLayout& layout, int width) const;
};

}  // namespace ui
