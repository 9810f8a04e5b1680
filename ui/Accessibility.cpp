#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTimer>

namespace ui {

namespace {

const QString IdleDescription = QStringLiteral("Your answer");
// How long a modal window waits for the main window to come back after the one before; the desktop
// takes a few milliseconds.
constexpr int ComeBackWait = 500;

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
}

void TAccessibility::QuestionShown(const QString& question)
{
    Question = question;
    if (Asking)
        AskAloud();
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
    // Another modal window may follow at once; the window is asked back only once none is open.
    QTimer::singleShot(0, &Notice, [this] {
        Returning = false;
        if (QApplication::activeModalWidget() || !Window.isVisible())
            return;
        Window.activateWindow();
        if (AnswerBox.isEnabled())
            AnswerBox.setFocus();
    });
}

void TAccessibility::ModalOpening()
{
    if (!Returning || !Window.isVisible())
        return;
    // The last modal window has only just closed. A screen reader that has not seen the main window come
    // back may take the next message for the one it has read, and say only its button.
    Window.activateWindow();
    const QDeadlineTimer deadline(ComeBackWait);
    QTimer tick;  // wakes the wait below when no event comes
    tick.start(10);
    while (!Window.isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void TAccessibility::AskAloud()
{
    const QString text = Spoken(Question);
    AnswerBox.setAccessibleDescription(text);
    if (!Returning)
        Announce(text);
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
