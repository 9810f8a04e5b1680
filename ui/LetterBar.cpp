#include "LetterBar.h"

#include "Design.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <unicode/uchar.h>

namespace ui {

namespace {

// Two rows of twelve hold the most the bar offers within the answer box's width.
constexpr int Columns = 12;
constexpr int ShortcutCount = 9;
const QString DottedCircle = QStringLiteral("\u25CC");

bool IsMark(const QString& letter) { return QChar::isMark(letter.toUcs4().value(0)); }

// A combining mark shows on the dotted circle, as in a list of marks; alone it would sit on nothing.
QString Shown(const QString& letter) { return IsMark(letter) ? DottedCircle + letter : letter; }

// What the button types, in words, so that letters that look alike (Greek and Latin o) can be told apart by eye and
// by ear: ICU's names of its characters.
QString Named(const QString& letter)
{
    QStringList names;
    for (const char32_t code : letter.toUcs4()) {
        char name[128];
        UErrorCode error = U_ZERO_ERROR;
        const std::int32_t length =
            u_charName(static_cast<UChar32>(code), U_UNICODE_CHAR_NAME, name, sizeof name, &error);
        names << (U_SUCCESS(error) && length > 0 ? QString::fromLatin1(name, length).toLower()
                                                 : QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper());
    }
    return names.join(QStringLiteral(", "));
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
        QString description = Named(letter);
        if (i < ShortcutCount)
            description += QStringLiteral(" (Ctrl+%1)").arg(i + 1);
        button->setToolTip(RichTextShowingPlain(description));
        button->setAccessibleDescription(description);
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
    if (IsMark(letter))
        JoinMark(letter);
    else
        AnswerBox.insert(letter);
    AnswerBox.setFocus();
}

// The mark joins the letter before the cursor, with the marks it has already, into one character where Unicode has
// one, as the answer box holds its text composed: o, then a horn, then an acute make ớ.
void TLetterBar::JoinMark(const QString& mark)
{
    if (AnswerBox.hasSelectedText())
        AnswerBox.del();
    const QString text = AnswerBox.text();
    const int cursor = AnswerBox.cursorPosition();
    int letterStart = cursor;
    while (letterStart > 0) {
        const bool pair =
            letterStart > 1 && text[letterStart - 1].isLowSurrogate() && text[letterStart - 2].isHighSurrogate();
        letterStart -= pair ? 2 : 1;
        if (QChar::combiningClass(text.mid(letterStart, pair ? 2 : 1).toUcs4().value(0)) == 0)
            break;
    }
    AnswerBox.setSelection(letterStart, cursor - letterStart);
    AnswerBox.insert((text.mid(letterStart, cursor - letterStart) + mark).normalized(QString::NormalizationForm_C));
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
