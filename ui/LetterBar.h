// Buttons under the answer box, at most two rows of twelve, for the characters beyond ASCII that the quiz's answers
// use most, or the marks that make them (quiz::FindLetters chooses them), for a learner whose keyboard lacks them: a
// click or Ctrl+1 ... Ctrl+9 types one at the cursor, a mark joining the letter before it, and the answer box keeps
// the focus. Each button's tooltip names its character.
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QLineEdit;
class QToolButton;

namespace ui {

class TLetterBar : public QWidget {
public:
    TLetterBar(QWidget* parent, QLineEdit& answerBox);

    // Hidden while there are none.
    void SetLetters(const QStringList& letters);

protected:
    // Ctrl+1 ... Ctrl+9 in the answer box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Type(const QString& letter);
    void JoinMark(const QString& mark);

    QLineEdit& AnswerBox;
    std::vector<QToolButton*> Buttons;
};

}  // namespace ui
