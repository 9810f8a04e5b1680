// While a modal window is open or a file is read, the quiz call that opened it is still on the stack: no menu
// command may run, however it is triggered, and what is typed to the main window must wait until the call has
// returned. Closing the window, which frees the quiz's table, waits too.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QEvent;
class QMainWindow;

namespace ui {

class TCommandHold {
public:
    explicit TCommandHold(QMainWindow& window);
    ~TCommandHold();

    // Holds every item of the window's menus while it lives, those added later included. Keys typed to the main
    // window meanwhile reach it in order once it ends; with a cancel function they are dropped instead, and
    // Escape and closing the window call it.
    class TScope {
    public:
        explicit TScope(TCommandHold& hold, std::function<void()> cancel = {});
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TCommandHold& Hold;
    };

    // For a command the window offers only at times: while a hold lasts the change waits for its end.
    void SetCommandEnabled(QAction& command, bool enabled);
    bool Holds() const { return Holding; }
    // Whether the hold takes an event from its way: keeps it for after the hold, drops it, or puts off a close.
    // Every event of the application comes here (TInputGate).
    bool Takes(QObject& receiver, QEvent& event);

private:
    void Begin(std::function<void()> cancel);
    void End();
    // Every item of the window's menus, as the menus hold them now.
    std::vector<QAction*> MenuCommands() const;

    QMainWindow& Window;
    bool Holding = false;
    std::vector<QPointer<QAction>> Held;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> Kept;
    std::function<void()> Cancel;
    bool CloseAsked = false;  // during a hold, done once it ends
};

}  // namespace ui
