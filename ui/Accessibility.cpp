#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QLineEdit>

#include "InputGate.h"

namespace ui {

namespace {

const QString IdleDescription = QStringLiteral("Your answer");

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

TAccessibility::TAccessibility(QWidget& window, QLineEdit& answerBox, const TInputGate& gate)
    : AnswerBox(answerBox), Gate(gate)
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

void TAccessibility::AskAloud()
{
    Describe();
    // The focus coming back to the answer box says the question.
    if (!Gate.ModalJustClosed())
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
