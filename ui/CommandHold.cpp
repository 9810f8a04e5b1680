#include "CommandHold.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

bool IsTyping(QEvent::Type type) { return type == QEvent::KeyPress || type == QEvent::InputMethod; }

}  // namespace

TCommandHold::TCommandHold(QMainWindow& window) : Window(window) {}

TCommandHold::~TCommandHold() = default;

TCommandHold::TScope::TScope(TCommandHold& hold, std::function<void()> cancel) : Hold(hold)
{
    Hold.Begin(std::move(cancel));
}

TCommandHold::TScope::~TScope() { Hold.End(); }

// A disabled item ignores every trigger, an accessibility tool's included, and keeps its check mark.
void TCommandHold::Begin(std::function<void()> cancel)
{
    // Only a quiz call opens a modal window or reads a file, and no quiz call runs inside another.
    if (Holding) {
        std::fputs("TCommandHold: a hold inside a hold\n", stderr);
        std::abort();
    }
    Holding = true;
    Cancel = std::move(cancel);
    for (QAction* command : MenuCommands()) {
        if (command->isEnabled()) {
            command->setEnabled(false);
            Held.emplace_back(command);
        }
    }
}

void TCommandHold::End()
{
    Holding = false;
    Cancel = nullptr;
    for (const QPointer<QAction>& command : std::exchange(Held, {}))
        if (command)
            command->setEnabled(true);
    // Posted, they arrive once the quiz call that ran the window has returned.
    for (auto& [receiver, event] : std::exchange(Kept, {}))
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    if (std::exchange(CloseAsked, false))
        QTimer::singleShot(0, &Window, &QWidget::close);
}

void TCommandHold::SetCommandEnabled(QAction& command, bool enabled)
{
    if (!Holding) {
        command.setEnabled(enabled);
        return;
    }
    std::erase_if(Held, [&](const QPointer<QAction>& held) { return held == &command; });
    if (enabled)
        Held.emplace_back(&command);
}

std::vector<QAction*> TCommandHold::MenuCommands() const
{
    std::vector<QAction*> commands;
    for (const QMenu* menu : Window.menuBar()->findChildren<QMenu*>())
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && !item->menu())
                commands.push_back(item);
    return commands;
}

bool TCommandHold::Takes(QObject& receiver, QEvent& event)
{
    // Every event of the application comes here: without a hold, as mostly, there is nothing to look at.
    if (!Holding)
        return false;
    const QEvent::Type type = event.type();
    // Closing frees the quiz's table, which the quiz call that holds still uses: the window closes after it.
    if (&receiver == &Window && type == QEvent::Close) {
        CloseAsked = true;
        if (Cancel)
            Cancel();
        event.ignore();
        return true;
    }
    // Only the main window can get input while a hold lasts, between modal windows and while a file is read.
    if (!receiver.isWidgetType() || static_cast<QWidget&>(receiver).window() != &Window)
        return false;
    if (IsTyping(type)) {
        if (!Cancel)
            Kept.emplace_back(&receiver, event.clone());
        else if (type == QEvent::KeyPress && static_cast<QKeyEvent&>(event).key() == Qt::Key_Escape)
            Cancel();
        return true;
    }
    // A click waits for nothing; a key let go and the check for a shortcut before a key go on.
    return event.isInputEvent() && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride;
}

}  // namespace ui
