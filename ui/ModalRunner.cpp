#include "ModalRunner.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "Accessibility.h"

namespace ui {

namespace {

// How long the program waits for the main window to come back after a modal window, and a modal window that
// follows another for the key that closed that one to be let go; the desktop takes a few milliseconds, a key
// a tenth of a second.
constexpr int ComeBackWait = 500;
// How long a listening screen reader is given, once the main window is back and the key let go, to handle the
// main window's coming back. It queues that news and handles it a few tens of milliseconds later, more when it
// is busy speaking; should the next window be active by then, it ignores the news and takes the next window
// for the one it has read. Nothing it sends tells the program when it has caught up, so only time can be given.
constexpr int ReaderCatchUp = 300;

// Qt passes on what the window does only while an assistive tool listens; without one nothing is paced.
bool ReaderListens() { return QAccessible::isActive(); }

// Runs the event loop until the condition holds or the time is up.
void ProcessEventsUntil(const std::function<bool()>& done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    QTimer tick;  // wakes the loop when no event comes
    tick.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool IsTyping(QEvent::Type type) { return type == QEvent::KeyPress || type == QEvent::InputMethod; }

}  // namespace

TModalRunner::TModalRunner(QMainWindow& window, QLineEdit& answerBox, TAccessibility& accessibility)
    : Window(window), AnswerBox(answerBox), Accessibility(accessibility)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TModalRunner::~TModalRunner() = default;

TModalRunner::THold::THold(TModalRunner& runner, std::function<void()> cancel)
    : Runner(runner), OuterCancel(std::exchange(runner.Cancel, std::move(cancel)))
{
    Runner.Hold();
}

TModalRunner::THold::~THold()
{
    Runner.Cancel = std::move(OuterCancel);
    Runner.Release();
}

// A disabled item ignores every trigger, an accessibility tool's included, and keeps its check mark.
void TModalRunner::Hold()
{
    if (Holds++ > 0)
        return;
    for (QAction* command : Commands()) {
        if (command->isEnabled()) {
            command->setEnabled(false);
            Held.emplace_back(command);
        }
    }
}

void TModalRunner::Release()
{
    if (--Holds > 0)
        return;
    for (const QPointer<QAction>& command : std::exchange(Held, {}))
        if (command)
            command->setEnabled(true);
    // Posted, they arrive once the quiz call that ran the window has returned.
    for (auto& [receiver, event] : std::exchange(Kept, {}))
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    if (std::exchange(CloseAsked, false))
        QTimer::singleShot(0, &Window, &QWidget::close);
    // The quiz call has shown what follows by the time the event loop turns outside a hold: a load right after
    // the file dialog turns it inside one.
    QTimer::singleShot(0, this, [this] {
        if (Holds == 0)
            Accessibility.ModalSettled();
    });
}

void TModalRunner::SetCommandEnabled(QAction& command, bool enabled)
{
    if (Holds == 0) {
        command.setEnabled(enabled);
        return;
    }
    std::erase_if(Held, [&](const QPointer<QAction>& held) { return held == &command; });
    if (enabled)
        Held.emplace_back(&command);
}

std::vector<QAction*> TModalRunner::Commands() const
{
    std::vector<QAction*> commands;
    for (const QMenu* menu : Window.menuBar()->findChildren<QMenu*>())
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && !item->menu())
                commands.push_back(item);
    return commands;
}

int TModalRunner::Exec(QDialog& dialog)
{
    const THold hold(*this);
    PaceOpening();
    const int result = dialog.exec();
    ComeBack();
    return result;
}

void TModalRunner::ComeBack()
{
    if (!QApplication::activeModalWidget() && Window.isVisible()) {
        Window.activateWindow();
        if (AnswerBox.isEnabled())
            AnswerBox.setFocus();
        // What the quiz does next, clearing the answer or showing the next question, must reach a screen
        // reader after the news that the window is back: a change to the answer box while no window is active
        // makes it take the box for one it has read, and the focus coming back then goes unspoken.
        if (ReaderListens())
            ProcessEventsUntil([this] { return Window.isActiveWindow(); }, ComeBackWait);
    }
    Accessibility.ModalClosed();
}

void TModalRunner::PaceOpening()
{
    if (!Accessibility.ModalJustClosed() || !Window.isVisible() || !ReaderListens())
        return;
    // A screen reader that has not seen the main window come back, or that hears the key that closed the last
    // modal window only once the next has shown, takes the next for the one it has read and says only its
    // button. ComeBack has asked the window back.
    ProcessEventsUntil([this] { return Window.isActiveWindow() && KeysDown.empty(); }, ComeBackWait);
    // A key let go where the program could not see it must not hold up the next wait.
    KeysDown.clear();
    ProcessEventsUntil([] { return false; }, ReaderCatchUp);
}

bool TModalRunner::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A listening screen reader hears of every key before the program gets it again, as a copy; once the
        // copy of its release is here, the screen reader has heard the key let go.
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            KeysDown.insert(key->key());
        else if (type == QEvent::KeyRelease && !key->isAutoRepeat() && (!key->spontaneous() || !ReaderListens()))
            KeysDown.erase(key->key());
    }
    // Closing frees the quiz's table, which the quiz call that holds still uses: the window closes after it.
    if (watched == &Window && type == QEvent::Close && Holds > 0) {
        CloseAsked = true;
        if (Cancel)
            Cancel();
        event->ignore();
        return true;
    }
    // Only the main window can get input while a hold lasts, between modal windows and while a file is read.
    const bool intoWindow = watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &Window;
    if (Holds == 0 || !intoWindow)
        return false;
    if (IsTyping(type)) {
        if (!Cancel)
            Kept.emplace_back(watched, event->clone());
        else if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            Cancel();
        return true;
    }
    // A click waits for nothing; a key let go and the check for a shortcut before a key go on.
    return event->isInputEvent() && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride;
}

}  // namespace ui
