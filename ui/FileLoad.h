// Reads a vocabulary file on a thread of its own while the window's event loop runs on: the window repaints, a
// screen reader is answered at once, and Escape cancels at any moment. A load that takes long shows its
// progress, the share read or a busy bar, with a Cancel button that Return does not press. A cancelled load gives
// the window back at once, even while a read blocks: the reading is left to end on its own thread.
#pragma once

#include <QString>

#include <chrono>
#include <functional>

#include "quiz/AskView.h"

class QWidget;

namespace ui {

class TInputGate;

class TFileLoad {
public:
    // How long reading a file may take before its progress shows.
    static constexpr std::chrono::milliseconds DefaultProgressDelay{250};
    // Runs the work on a new thread that nobody waits for; throws std::system_error when no thread can be made.
    using TThreadStarter = std::function<void(std::function<void()> work)>;
    static void StartDetachedThread(std::function<void()> work);

    TFileLoad(QWidget& window, TInputGate& gate) : Window(window), Gate(gate) {}

    void SetProgressDelay(std::chrono::milliseconds delay) { ProgressDelay = delay; }
    void SetThreadStarter(TThreadStarter starter) { StartThread = std::move(starter); }
    vocab::TLoadResult Run(const QString& name, const quiz::IAskView::TLoadJob& job);

private:
    QWidget& Window;
    TInputGate& Gate;
    std::chrono::milliseconds ProgressDelay = DefaultProgressDelay;
    TThreadStarter StartThread = StartDetachedThread;
};

}  // namespace ui
