// Qt's message box for plain text, kept on its screen: a text taller than the screen has room for is
// cut at the last line that fits, ending in an ellipsis, and stays whole in the box's accessible
// description; a word wider than the box wraps between its letters; and the box moves back onto the
// screen where its place would leave it. The box is wide enough for its caption in the title bar,
// beside the title bar's icon and buttons, and grows up to the screen's width before the rich line under
// the text wraps.
#pragma once

#include <QMessageBox>

namespace ui {

class TMessageBox : public QMessageBox {
public:
    TMessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent);
    // A line under the text, in rich text, with its own words for a screen reader.
    void SetRichLine(const QString& html, const QString& spoken);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FitToScreen();
    void WidenForRichLine();
    void BreakLongWords();
    void CutText(int room);
    void FitCaption();

    const QString Whole;  // the text as given, for a screen reader whatever the box shows of it
};

}  // namespace ui
