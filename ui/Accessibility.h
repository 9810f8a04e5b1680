// What a screen reader needs of the drill beyond what the widgets tell it by themselves: each new
// question spoken once as it comes on show, unless the focus coming back to the answer box after a modal
// window says it, and the question and the counters in the answer box's description for "where am I".
// The pacing around modal windows is TReaderPacing's.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace ui {

class TNoticeInterface;

class TAccessibility : public QObject {
public:
    TAccessibility(QWidget& window, QLineEdit& answerBox);

    // The quiz put a question on show; a question shown while none is asked waits for AnswerEnabled.
    void QuestionShown(const QString& question);
    // The counters as spoken after the question, for example "Question number : 2/3".
    void CountsShown(const QString& counts);
    void AnswerEnabled(bool enabled);
    // The program put this text in the answer box: spoken, for a screen reader follows only what is typed.
    void AnswerSet(const QString& answer) { Announce(answer); }
    // A counter changed while the question stayed, for example "Correct answers : 3/4  (75%)": spoken, for the
    // description that holds it is read only on "where am I".
    void CountChanged(const QString& count) { Announce(count); }
    // A modal window has closed and the focus is on its way back to the answer box, until ModalSettled: once
    // the quiz has shown what follows the window, after a load too.
    void ModalClosed() { Returning = true; }
    void ModalSettled() { Returning = false; }
    bool ModalJustClosed() const { return Returning; }

protected:
    // The learner acts again: whatever modal window there was, the window has been back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AskAloud();
    void Describe();
    // Speaks the text once, wherever the focus is.
    void Announce(const QString& text);

    QLineEdit& AnswerBox;
    QString Question;
    QString Counts;
    bool Asking = false;
    bool Returning = false;
    // Qt 6.4 has no announcement event; a notification object that shows is what a screen reader speaks.
    QObject Notice;
    TNoticeInterface* NoticeInterface = nullptr;  // owned by Qt's accessibility cache, deleted with Notice
};

}  // namespace ui
