// Reads a vocabulary file on a thread of its own while the window's event loop runs on: the window repaints, a
// screen reader is answered at once, and Escape cancels at any moment. A load that takes long shows its
// progress, the share read or a busy bar, with a Cancel button that Return does not press. A cancelled load gives
// the window back at once, even while a read blocks: the reading is left to end on its own thread.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "quiz/AskView.h"

class QWidget;

namespace ui {

class TInputGate;
struct TReadsUnderWay;

class TFileLoad {
public:
    // How long reading a file may take before its progress shows.
    static constexpr std::chrono::milliseconds DefaultProgressDelay{250};
    // Reads left on Escape or Cancel keep their threads until their reads return; while this many are still under
    // way, a load ends at once in a message instead of starting another.
    static constexpr std::size_t MaxReadsUnderWay = 4;
    // A reading thread's stack: the reader keeps its blocks on the heap, and a thread left blocking holds little.
    static constexpr std::size_t ReadingStackSize = 256 << 10;
    // Runs the work on a new thread that nobody waits for; throws std::system_error when no thread can be made.
    using TThreadStarter = std::function<void(std::function<void()> work)>;
    static void StartDetachedThread(std::function<void()> work);

    TFileLoad(QWidget& window, TInputGate& gate);

    void SetProgressDelay(std::chrono::milliseconds delay) { ProgressDelay = delay; }
    void SetThreadStarter(TThreadStarter starter) { StartThread = std::move(starter); }
    vocab::TLoadResult Run(const QString& name, const quiz::IAskView::TLoadJob& job);

private:
    QWidget& Window;
    TInputGate& Gate;
    std::chrono::milliseconds ProgressDelay = DefaultProgressDelay;
    TThreadStarter StartThread = StartDetachedThread;
    // Shared with the reading threads, which may outlive the window.
    std::shared_ptr<TReadsUnderWay> Reads;
};

}  // namespace ui
