// Every modal window of the main window runs through here, and so does the reading of a file. From before
// such a window opens until the quiz may go on after it, waits included, no menu command runs, however it is
// triggered, and what is typed to the main window is kept for after. A listening screen reader is given time
// to hear the main window come back; nobody else waits.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QAction;
class QDialog;
class QEvent;
class QLineEdit;
class QMainWindow;

namespace ui {

class TAccessibility;

class TModalRunner : public QObject {
public:
    TModalRunner(QMainWindow& window, QLineEdit& answerBox, TAccessibility& accessibility);
    ~TModalRunner() override;

    // Holds every item of the window's menus while it lives, those added later included. Keys typed to the
    // main window meanwhile reach it in order once the last hold ends; with a cancel function they are
    // dropped instead, and Escape calls it.
    class THold {
    public:
        explicit THold(TModalRunner& runner, std::function<void()> cancel = {});
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TModalRunner& Runner;
        std::function<void()> OuterCancel;
    };

    int Exec(QDialog& dialog);
    // For a command the window offers only at times: while a hold lasts the change waits for its end.
    void SetCommandEnabled(QAction& command, bool enabled);
    // A modal window shown by other means has closed: the main window and its answer box take the focus back.
    void ComeBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hold();
    void Release();
    std::vector<QAction*> Commands() const;
    // A modal window right after another waits until a screen reader can tell the two apart.
    void PaceOpening();

    QMainWindow& Window;
    QLineEdit& AnswerBox;
    TAccessibility& Accessibility;
    int Holds = 0;
    std::vector<QPointer<QAction>> Held;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> Kept;
    std::function<void()> Cancel;
    std::set<int> KeysDown;
    bool CloseAsked = false;  // during a hold, done once it ends
};

}  // namespace ui
