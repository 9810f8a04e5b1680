// GUI test fixtures: a stand-in user who answers every modal window, typing helpers, and the main
// window, ready for a test to drive.
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ui/uAbout.h"
#include "ui/uAsk.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QPoint& point, std::ostream* out) { *out << '(' << point.x() << ", " << point.y() << ')'; }

namespace ui_testing {

// What a modal window showed while it was open.
struct TSeenWindow {
    QString Class;  // of the window: QMessageBox, ui::TAbout, QFileDialog
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    Qt::TextFormat Format = Qt::AutoText;
    QStringList Buttons;
    QPoint Offset;  // of its frame's top-left corner from the main window's
};

// Plays the user at every modal window the program opens: notes what it shows, then closes it as a
// user would. A window that no test expected is noted and closed too, so a test sees it rather than hang.
class TModalWatcher {
public:
    explicit TModalWatcher(const QWidget& mainWindow) : MainWindow(mainWindow)
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] { Poll(); });
        Timer.start(5);
    }

    std::vector<TSeenWindow> Seen;
    // Runs while a window is open, before it is closed.
    std::function<void(QWidget&)> WhileOpen;
    // Answers the file dialog; without it the dialog is cancelled.
    std::function<void(QFileDialog&)> AnswerFileDialog;

private:
    void Poll()
    {
        QWidget* window = QApplication::activeModalWidget();
        // A handler that waits runs an event loop of its own, in which the same window must not be handled again.
        if (!window || !window->isVisible() || Handling)
            return;
        const QScopedValueRollback handling(Handling, true);
        TSeenWindow seen;
        seen.Class = QString::fromLatin1(window->metaObject()->className());
        seen.Caption = window->windowTitle();
        seen.Offset = window->frameGeometry().topLeft() - MainWindow.frameGeometry().topLeft();
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            seen.Text = box->text();
            seen.Icon = box->icon();
            seen.Format = box->textFormat();
            for (const QAbstractButton* button : box->buttons())
                seen.Buttons << button->text();
        }
        Seen.push_back(seen);
        if (WhileOpen)
            WhileOpen(*window);
        Close(*window);
    }

    void Close(QWidget& window)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&window)) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                return ok->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(&window); dialog && AnswerFileDialog) {
            return AnswerFileDialog(*dialog);
        } else if (qobject_cast<ui::TAbout*>(&window)) {
            // Enter presses the default button.
            return QTest::keyClick(&window, Qt::Key_Return);
        }
        if (auto* dialog = qobject_cast<QDialog*>(&window))
            dialog->reject();
        else
            window.close();
    }

    const QWidget& MainWindow;
    QTimer Timer;
    bool Handling = false;
};

// How characters reach the answer box.
enum class TInput {
    Keyboard,     // a key event each, as a keyboard layout sends them
    InputMethod,  // committed at once, as an input method does for Japanese
};

inline void TypeText(QWidget* widget, const QString& text, TInput input = TInput::Keyboard)
{
    if (input == TInput::InputMethod) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(widget, &commit);
        return;
    }
    // QTest::keyClicks knows ASCII only; a layout sends any other character as the text of its key.
    for (const QChar character : text) {
        if (character.unicode() < 0x80)
            QTest::keyClick(widget, character.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

inline QString NumberedSolution(const QString& question)
{
    return QString::fromStdString(testing_support::NumberedSolution(question.toStdString()));
}

// The line under a message's text, "Your answer : ..." and what follows it; none when the message has no such line.
inline QLabel* AnswerLine(QWidget& box) { return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")); }

// What a screen reader reads of a widget.
inline QString AccessibleText(QWidget& widget, QAccessible::Text kind)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    return accessible ? accessible->text(kind) : QString();
}

// The text a tooltip shows: Qt reads one that looks like markup as rich text.
inline QString ShownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// A message box as the tests expect to see it.
inline TSeenWindow Info(const QString& text, int dx)
{
    return {QStringLiteral("QMessageBox"),
            QStringLiteral("Information"),
            text,
            QMessageBox::Information,
            Qt::PlainText,
            {QStringLiteral("OK")},
            QPoint(dx, 40)};
}

inline void ExpectSeen(const std::vector<TSeenWindow>& seen, const std::vector<TSeenWindow>& expected)
{
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i) + ": " + expected[i].Text.toStdString());
        EXPECT_EQ(seen[i].Class, expected[i].Class);
        EXPECT_EQ(seen[i].Caption, expected[i].Caption);
        EXPECT_EQ(seen[i].Text, expected[i].Text);
        EXPECT_EQ(seen[i].Icon, expected[i].Icon);
        EXPECT_EQ(seen[i].Format, expected[i].Format);
        EXPECT_EQ(seen[i].Buttons, expected[i].Buttons);
        EXPECT_EQ(seen[i].Offset, expected[i].Offset);
    }
}

// Makes a locale the default while it lives.
class TDefaultLocale {
public:
    explicit TDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TDefaultLocale() { QLocale::setDefault(Previous); }
    TDefaultLocale(const TDefaultLocale&) = delete;
    TDefaultLocale& operator=(const TDefaultLocale&) = delete;

private:
    QLocale Previous;
};

// The main window shown and active; the file dialog answers from NextFile.
class AskTest : public ::testing::Test {
protected:
    explicit AskTest(const QLocale& locale = QLocale::c()) : Locale(locale)
    {
        Ask.SetFileChooser([this] { return std::exchange(NextFile, std::nullopt); });
        // A machine that stalls a load must not bring up the progress dialog where a test does not look for it.
        Ask.SetProgressDelay(std::chrono::hours(1));
        Ask.show();
        Ask.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Ask));
    }

    template <class TWidget = QWidget>
    TWidget* Get(const char* name) const
    {
        auto* widget = Ask.findChild<TWidget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString Text(const char* label) const { return Get<QLabel>(label)->text(); }
    // Where typing goes once the main window is active again. A desktop activates it when a modal
    // window closes; the offscreen platform does not, so the test does, and waits for the focus itself:
    // Qt counts the main window active while a box it owns, even one just closed, still holds the focus.
    bool AnswerBoxHasFocus()
    {
        Ask.activateWindow();
        return QTest::qWaitFor([this] { return QApplication::focusWidget() == Englisch(); });
    }
    QLineEdit* Englisch() const { return Get<QLineEdit>("Englisch"); }
    // Once it has been opened.
    ui::TAbout* About() const { return Ask.findChild<ui::TAbout*>(); }
    const quiz::TQuiz& Quiz() const { return Ask.QuizState(); }

    std::string Write(const std::string& name, const std::string& bytes) const { return Dir.Write(name, bytes); }
    // Picks the file in the dialog and starts a check or an exam through its menu item.
    void Start(const char* item, const std::string& path)
    {
        NextFile = QString::fromStdString(path);
        Get<QAction>(item)->trigger();
    }
    void Answer(const QString& typed, TInput input = TInput::Keyboard, Qt::Key key = Qt::Key_Return,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        TypeText(Englisch(), typed, input);
        // QTest knows no text for the keypad's Enter; both keys send a carriage return.
        QTest::sendKeyEvent(QTest::Click, Englisch(), key, QStringLiteral("\r"), modifiers);
    }

    testing_support::TTempDir Dir;
    TDefaultLocale Locale;
    ui::TAsk Ask;
    TModalWatcher Watcher{Ask};
    std::optional<QString> NextFile;
};

}  // namespace ui_testing
