// Every input event of the application passes this one gate, which hands it to the screen reader's pacing and the
// command hold in the order that eventFilter gives. Every modal wait, a dialog's or a load's, runs through the gate
// too, which keeps the "a modal window just closed" state.
#pragma once

#include <QObject>

#include <functional>

class QEvent;

namespace ui {

class TCommandHold;
class TReaderPacing;

// How a modal wait begins and ends.
struct TModalWait {
    // A load's: typing to the main window is dropped while it lasts, and Escape and closing the window call it.
    std::function<void()> Cancel;
    // A dialog or a message box opens at once, and first waits for a listening screen reader to catch up with the
    // window before; a load shows its progress only once it has taken long.
    bool OpensAtOnce = true;
};

class TInputGate : public QObject {
public:
    TInputGate(TCommandHold& hold, TReaderPacing& pacing);

    // The one way the quiz's call waits for a modal window or a load: the commands held from before it until the
    // main window is back, a screen reader paced before it, and the window brought back after it. The wait tells
    // whether a window showed.
    void RunModal(const std::function<bool()>& wait, TModalWait how = {});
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
