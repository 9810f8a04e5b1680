// Reads a vocabulary file on a worker thread while the window's event loop runs on: the window repaints, a
// screen reader is answered at once, and Escape cancels at any moment. A load that takes long shows its
// progress, the share read or a busy bar, with a Cancel button that Return does not press.
#pragma once

#include <QString>

#include <chrono>

#include "quiz/AskView.h"

class QWidget;

namespace ui {

class TModalRunner;

class TFileLoad {
public:
    // How long reading a file may take before its progress shows.
    static constexpr std::chrono::milliseconds DefaultProgressDelay{250};

    TFileLoad(QWidget& window, TModalRunner& runner) : Window(window), Runner(runner) {}

    void SetProgressDelay(std::chrono::milliseconds delay) { ProgressDelay = delay; }
    vocab::TLoadResult Run(const QString& name, const quiz::IAskView::TLoadJob& job);

private:
    QWidget& Window;
    TModalRunner& Runner;
    std::chrono::milliseconds ProgressDelay = DefaultProgressDelay;
};

}  // namespace ui
