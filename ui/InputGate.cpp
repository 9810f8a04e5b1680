#include "InputGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

#include "CommandHold.h"
#include "ReaderPacing.h"

namespace ui {

TInputGate::TInputGate(TCommandHold& hold, TReaderPacing& pacing) : Hold(hold), Pacing(pacing)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void TInputGate::RunModal(const std::function<bool()>& wait, TModalWait how)
{
    {
        const TCommandHold::TScope hold(Hold, std::move(how.Cancel));
        if (how.OpensAtOnce && ModalJustClosed_)
            Pacing.PaceOpening();
        if (wait()) {
            Pacing.ComeBack();
            ModalJustClosed_ = true;
        }
    }
    // Once the event loop turns outside a hold again, the quiz call has shown what follows the window, the first
    // question after a load included. A load right after the file dialog turns it inside a hold again.
    QTimer::singleShot(0, this, [this] {
        if (!Hold.Holds())
            ModalJustClosed_ = false;
    });
}

// The one place that orders the input's handlers; each step sees only what the one before let through.
bool TInputGate::eventFilter(QObject* watched, QEvent* event)
{
    // 1. The pacing notes every key, those the hold keeps back too: a screen reader hears each one, and a key still
    //    down when the next modal window shows makes it miss that window.
    Pacing.NoteKey(*event);
    // 2. The hold keeps back or drops what reaches the main window while a modal window is open or a file is read.
    if (Hold.Takes(*watched, *event))
        return true;
    // 3. A key or a click that got past the hold is the learner acting again: the window has been back. One the
    //    hold took, typed between two modal windows, must not end the state, or the next window would not wait
    //    for the screen reader, and a question shown after a load would be spoken twice.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
        ModalJustClosed_ = false;
    return false;
}

}  // namespace ui
