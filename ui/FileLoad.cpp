#include "FileLoad.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

#include "ModalRunner.h"

namespace ui {

namespace {

constexpr int ProgressSteps = 1000;
// Often enough for the bar to move smoothly.
constexpr std::chrono::milliseconds ProgressInterval{50};

// What the reading thread tells the window's.
struct TShared {
    std::atomic<bool> Cancelled = false;
    std::atomic<std::uint64_t> Read = 0;
    std::atomic<std::uint64_t> Size = 0;
};

std::unique_ptr<QProgressDialog> NewProgress(QWidget& window, const QString& name, TShared& shared)
{
    // The dialog's own button: Qt keeps the Escape shortcut of a replaced one, and two shortcuts for Escape
    // cancel each other out.
    auto dialog = std::make_unique<QProgressDialog>(QStringLiteral("Reading %1\u2026").arg(name),
                                                    QStringLiteral("Cancel"), 0, 0, &window);
    dialog->setObjectName(QStringLiteral("Progress"));
    dialog->setWindowTitle(QApplication::applicationName());
    // A Return held from the file dialog on must not press Cancel.
    dialog->findChild<QPushButton*>()->setAutoDefault(false);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // Closed any way, it cancels the reading.
    QObject::connect(dialog.get(), &QDialog::rejected, dialog.get(), &QProgressDialog::canceled);
    QObject::connect(dialog.get(), &QProgressDialog::canceled, [&shared] { shared.Cancelled = true; });
    return dialog;
}

// On the bar itself: the dialog's own setValue runs the event loop inside the one that runs here.
void ShowProgress(QProgressDialog& dialog, const TShared& shared)
{
    auto* bar = dialog.findChild<QProgressBar*>();
    const std::uint64_t size = shared.Size;
    // A size of 0 gives a busy bar.
    bar->setMaximum(size > 0 ? ProgressSteps : 0);
    if (size > 0)
        bar->setValue(static_cast<int>(std::min<std::uint64_t>(shared.Read, size) * ProgressSteps / size));
}

}  // namespace

vocab::TLoadResult TFileLoad::Run(const QString& name, const quiz::IAskView::TLoadJob& job)
{
    TShared shared;
    vocab::TLoadResult result;
    std::exception_ptr failure;
    const vocab::TLoadProgress progress = [&shared](std::uint64_t read, std::uint64_t size) {
        shared.Read = read;
        shared.Size = size;
        return !shared.Cancelled;
    };
    const std::unique_ptr<QThread> reader(QThread::create([&] {
        try {
            result = job(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QEventLoop loop;
    QObject::connect(reader.get(), &QThread::finished, &loop, &QEventLoop::quit);
    std::unique_ptr<QProgressDialog> dialog;
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, [&] {
        if (shared.Cancelled)
            return;
        dialog = NewProgress(Window, name, shared);
        dialog->show();
        ShowProgress(*dialog, shared);
    });
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, [&] {
        if (dialog)
            ShowProgress(*dialog, shared);
    });
    {
        const TModalRunner::THold hold(Runner, [&shared] { shared.Cancelled = true; });
        delay.start(ProgressDelay);
        update.start(ProgressInterval);
        reader->start();
        loop.exec();
        // The loop also ends when the application quits.
        if (!reader->isFinished())
            shared.Cancelled = true;
        reader->wait();
        if (dialog) {
            dialog.reset();
            Runner.ComeBack();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

}  // namespace ui
