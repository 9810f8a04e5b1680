#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>

#include <functional>

namespace ui {

namespace {

const QString IdleDescription = QStringLiteral("Your answer");
// How long the program waits for the main window to come back after a modal window, and a modal window that
// follows another for the key that closed that one to be let go; the desktop takes a few milliseconds, a key
// a tenth of a second.
constexpr int ComeBackWait = 500;
// How long a listening screen reader is given, once the main window is back and the key let go, to handle the
// main window's coming back. It queues that news and handles it a few tens of milliseconds later, more when it
// is busy speaking; should the next window be active by then, it ignores the news and takes the next window
// for the one it has read. Nothing it sends tells the program when it has caught up, so only time can be given.
constexpr int ReaderCatchUp = 300;

// Runs the event loop until the condition holds or the time is up.
void ProcessEventsUntil(const std::function<bool()>& done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    QTimer tick;  // wakes the loop when no event comes
    tick.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QString Spoken(const QString& question) { return QStringLiteral("Question : ") + question; }

}  // namespace

// Stands for nothing on screen: a notification whose name is the text to be spoken.
class TNoticeInterface : public QAccessibleObject {
public:
    TNoticeInterface(QObject* notice, QWidget& window) : QAccessibleObject(notice), Window(window) {}

    QString Text;

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&Window); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? Text : QString(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QWidget& Window;
};

TAccessibility::TAccessibility(QWidget& window, QLineEdit& answerBox) : Window(window), AnswerBox(answerBox)
{
    Notice.setObjectName(QStringLiteral("QuestionNotice"));
    NoticeInterface = new TNoticeInterface(&Notice, window);
    QAccessible::registerAccessibleInterface(NoticeInterface);
    AnswerBox.setAccessibleDescription(IdleDescription);
    QCoreApplication::instance()->installEventFilter(this);
}

bool TAccessibility::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A listening screen reader hears of every key before the program gets it again, as a copy; once the
        // copy is here, the screen reader has heard the key.
        if (!key->isAutoRepeat() && (!key->spontaneous() || !QAccessible::isActive()))
            HeldKeys.erase(key->key());
        return false;
    }
    // Input other than a key let go must not reach the window between two modal windows.
    if (Waiting && event->isInputEvent())
        return true;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
        // The learner acts again: whatever modal window there was, the window has been back.
        Returning = false;
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            HeldKeys.insert(static_cast<QKeyEvent*>(event)->key());
    }
    return QObject::eventFilter(watched, event);
}

void TAccessibility::QuestionShown(const QString& question)
{
    Question = question;
    if (Asking)
        AskAloud();
}

void TAccessibility::CountsShown(const QString& counts)
{
    Counts = counts;
    // A screen reader does not speak a new description of the focused box; it reads it on "where am I".
    if (Asking)
        Describe();
}

void TAccessibility::AnswerEnabled(bool enabled)
{
    if (enabled == Asking)
        return;
    Asking = enabled;
    if (Asking)
        AskAloud();
    else
        AnswerBox.setAccessibleDescription(IdleDescription);
}

void TAccessibility::ModalClosed()
{
    // The focus comes back to the answer box, whose description then says the question; a notification
    // as well would say it twice.
    Returning = true;
    if (!QApplication::activeModalWidget() && Window.isVisible()) {
        Window.activateWindow();
        if (AnswerBox.isEnabled())
            AnswerBox.setFocus();
        // What the quiz does next, clearing the answer or showing the next question, must reach a screen
        // reader after the news that the window is back: a change to the answer box while no window is active
        // makes it take the box for one it has read, and the focus coming back then goes unspoken.
        if (QAccessible::isActive()) {
            const QScopedValueRollback waiting(Waiting, true);
            ProcessEventsUntil([this] { return Window.isActiveWindow(); }, ComeBackWait);
        }
    }
    // Once the caller has shown what follows the modal window.
    QTimer::singleShot(0, this, [this] { Returning = false; });
}

void TAccessibility::ModalOpening()
{
    if (!Returning || !Window.isVisible())
        return;
    // The last modal window has only just closed. A screen reader that has not seen the main window come
    // back, or that hears the key that closed the last one only once the next has shown, takes the next for
    // the one it has read and says only its button. ModalClosed has asked the window back.
    const QScopedValueRollback waiting(Waiting, true);
    ProcessEventsUntil([this] { return Window.isActiveWindow() && HeldKeys.empty(); }, ComeBackWait);
    // A key let go where the program could not see it must not hold up the next wait.
    HeldKeys.clear();
    if (QAccessible::isActive())
        ProcessEventsUntil([] { return false; }, ReaderCatchUp);
}

void TAccessibility::AskAloud()
{
    Describe();
    if (!Returning)
        Announce(Spoken(Question));
}

void TAccessibility::Describe()
{
    AnswerBox.setAccessibleDescription(Counts.isEmpty() ? Spoken(Question) : Spoken(Question) + ". " + Counts);
}

void TAccessibility::Announce(const QString& text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(&AnswerBox, text);
    QAccessible::updateAccessibility(&event);
#else
    NoticeInterface->Text = text;
    // Screen readers keep the names they have read; the new one must be told before it is shown.
    QAccessibleEvent renamed(NoticeInterface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(NoticeInterface, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

}  // namespace ui
