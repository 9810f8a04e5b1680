#include "LetterBar.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace ui {

namespace {

// Two rows of twelve hold the most the bar offers within the answer box's width.
constexpr int Columns = 12;
constexpr int ShortcutCount = 9;
const QString DottedCircle = QStringLiteral("\u25CC");

// A combining mark shows on the dotted circle, as in a list of marks; alone it would sit on nothing.
QString Shown(const QString& letter)
{
    return QChar::isMark(letter.toUcs4().value(0)) ? DottedCircle + letter : letter;
}

}  // namespace

TLetterBar::TLetterBar(QWidget* parent, QLineEdit& answerBox) : QWidget(parent), AnswerBox(answerBox)
{
    setObjectName(QStringLiteral("Letters"));
    setAccessibleName(QStringLiteral("Letters"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // The buttons keep together at the left; the room left over goes past the last column.
    grid->setColumnStretch(Columns, 1);
    AnswerBox.installEventFilter(this);
    hide();
}

void TLetterBar::SetLetters(const QStringList& letters)
{
    qDeleteAll(Buttons);
    Buttons.clear();
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int i = 0; i < letters.size(); ++i) {
        const QString& letter = letters[i];
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("Letter%1").arg(i + 1));
        button->setText(Shown(letter));
        button->setAccessibleName(QStringLiteral("Type ") + letter);
        if (i < ShortcutCount) {
            const QString shortcut = QStringLiteral("Ctrl+%1").arg(i + 1);
            button->setToolTip(shortcut);
            button->setAccessibleDescription(shortcut);
        }
        // A click must leave the focus, and the cursor, in the answer box.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        button->setMinimumWidth(button->sizeHint().height());
        connect(button, &QToolButton::clicked, this, [this, letter] { Type(letter); });
        grid->addWidget(button, i / Columns, i % Columns);
        // Added to a bar on show, Qt would show the button only on the next pass of the event loop, and until then
        // the bar would be laid out without it: no height, and the window not grown by it.
        button->show();
        Buttons.push_back(button);
    }
    setVisible(!letters.isEmpty());
}

void TLetterBar::Type(const QString& letter)
{
    if (!AnswerBox.isEnabled())
        return;
    // Replaces a selection, as typing does, and keeps the undo history.
    AnswerBox.insert(letter);
    AnswerBox.setFocus();
}

bool TLetterBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &AnswerBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int index = key->key() - Qt::Key_1;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ControlModifier && index >= 0 && index < ShortcutCount) {
            if (index < std::ssize(Buttons))
                Buttons[static_cast<std::size_t>(index)]->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
