// Every input event of the application passes this one gate, which hands it to the screen reader's pacing and the
// command hold in the order that eventFilter gives, and keeps the "a modal window just closed" state.
#pragma once

#include <QObject>

class QEvent;

namespace ui {

class TCommandHold;
class TReaderPacing;

class TInputGate : public QObject {
public:
    TInputGate(TCommandHold& hold, TReaderPacing& pacing);

    // Before a modal window opens: one that follows another at once waits for a listening screen reader.
    void PaceOpening();
    // A modal window has closed: the main window and its answer box take the focus back.
    void ComeBack();
    // From a modal window's closing until the quiz has shown what follows it, or the learner acts again: the
    // focus coming back to the answer box says the question then, and the next window waits for the reader.
    bool ModalJustClosed() const { return ModalJustClosed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCommandHold& Hold;
    TReaderPacing& Pacing;
    bool ModalJustClosed_ = false;
};

}  // namespace ui
