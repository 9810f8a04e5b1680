#include "ReaderPacing.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

#include <functional>

namespace ui {

namespace {

// Qt passes on what the window does only while an assistive tool listens; without one nothing is paced.
bool ReaderListens() { return QAccessible::isActive(); }

// Runs the event loop until the condition holds or the time is up.
void ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds time)
{
    const QDeadlineTimer deadline(time);
    QTimer tick;  // wakes the loop when no event comes
    tick.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

void TReaderPacing::ComeBack()
{
    if (!QApplication::activeModalWidget() && Window.isVisible()) {
        Window.activateWindow();
        if (AnswerBox.isEnabled())
            AnswerBox.setFocus();
        // What the quiz does next, clearing the answer or showing the next question, must reach a screen
        // reader after the news that the window is back: a change to the answer box while no window is active
        // makes it take the box for one it has read, and the focus coming back then goes unspoken.
        if (ReaderListens())
            ProcessEventsUntil([this] { return Window.isActiveWindow(); }, Waits.ComeBackLimit);
    }
}

void TReaderPacing::PaceOpening()
{
    if (!Window.isVisible() || !ReaderListens())
        return;
    // A screen reader that has not yet heard the main window come back, or the key that closed the last window
    // let go, takes the next window for the one it has read and says only its button.
    ProcessEventsUntil([this] { return Window.isActiveWindow() && KeysDown.empty(); }, Waits.ComeBackLimit);
    // A key let go where the program could not see it must not hold up the next wait.
    KeysDown.clear();
    ProcessEventsUntil([] { return false; }, Waits.CatchUp);
}

void TReaderPacing::NoteKey(const QEvent& event)
{
    const QEvent::Type type = event.type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return;
    const auto* key = static_cast<const QKeyEvent*>(&event);
    // A listening screen reader gets every key first and hands the program a copy, not spontaneous: only the copy
    // of a release says that the reader has heard the key let go.
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        KeysDown.insert(key->key());
    else if (type == QEvent::KeyRelease && !key->isAutoRepeat() && (!key->spontaneous() || !ReaderListens()))
        KeysDown.erase(key->key());
}

}  // namespace ui
