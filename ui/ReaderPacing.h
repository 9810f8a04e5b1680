// Paces the windows for a listening screen reader: after a modal window the main window comes back, and the
// reader hears of it before the answer box changes; a modal window right after another waits until the reader
// can tell the two apart. Only while Qt's accessibility is active does anything wait.
#pragma once

#include <chrono>
#include <set>

class QEvent;
class QLineEdit;
class QMainWindow;

namespace ui {

struct TReaderWaits {
    // The longest wait for the main window to be active again after a modal window, and for the key that closed
    // it to be let go: the desktop takes milliseconds, a key about a tenth of a second.
    std::chrono::milliseconds ComeBackLimit{500};
    // Time alone, once the main window is back and the key let go: a screen reader takes in the window's return
    // some tens of milliseconds later, more while it speaks, and if the next window is active by then it takes
    // that one for the window it has read. Nothing it sends says when it has caught up.
    std::chrono::milliseconds CatchUp{300};
};

class TReaderPacing {
public:
    TReaderPacing(QMainWindow& window, QLineEdit& answerBox) : Window(window), AnswerBox(answerBox) {}

    void SetWaits(TReaderWaits waits) { Waits = waits; }
    // Before a modal window opens right after another has closed.
    void PaceOpening();
    // A modal window has closed: the main window and its answer box take the focus back.
    void ComeBack();
    // Every event of the application comes here first (TInputGate), those the hold keeps back too.
    void NoteKey(const QEvent& event);

private:
    QMainWindow& Window;
    QLineEdit& AnswerBox;
    TReaderWaits Waits;
    std::set<int> KeysDown;
};

}  // namespace ui
