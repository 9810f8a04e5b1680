// What a screen reader needs of the drill beyond what the widgets tell it by themselves: each new
// question spoken once as it comes on show, the question and the counters in the answer box's
// description for "where am I", the window active with the answer box focused again once a modal
// window has closed, and a message that follows another at once shown only when the screen reader can
// tell it from the first.
#pragma once

#include <QObject>
#include <QString>

#include <set>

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
    // Around every modal window the main window runs.
    void ModalOpening();
    void ModalClosed();

protected:
    // Notes the keys held down, and holds back input while a modal window waits to show.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AskAloud();
    void Describe();
    // Speaks the text once, wherever the focus is.
    void Announce(const QString& text);

    QWidget& Window;
    QLineEdit& AnswerBox;
    QString Question;
    QString Counts;
    bool Asking = false;
    bool Returning = false;  // a modal window has closed and the focus is on its way back
    bool Waiting = false;    // a modal window waits for the main window and the keys to be let go
    std::set<int> HeldKeys;
    // Qt 6.4 has no announcement event; a notification object that shows is what a screen reader speaks.
    QObject Notice;
    TNoticeInterface* NoticeInterface = nullptr;  // owned by Qt's accessibility cache, deleted with Notice
};

}  // namespace ui
