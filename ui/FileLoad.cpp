#include "FileLoad.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPromise>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "Design.h"
#include "InputGate.h"

namespace ui {

namespace {

constexpr int ProgressSteps = 1000;

// The job and its promise, kept alive by the reading thread for as long as it reads, so that the window can
// stop waiting for a read that blocks and let it end on its own.
struct TReading {
    explicit TReading(quiz::IAskView::TLoadJob job) : Job(std::move(job)) {}

    void Run()
    {
        std::uint64_t knownSize = 0;
        bool rangeSet = false;
        const vocab::TLoadProgress progress = [&](std::uint64_t read, std::uint64_t size) {
            if (!rangeSet || size != knownSize) {
                // A range of 0 to 0 gives a busy bar.
                Promise.setProgressRange(0, size > 0 ? ProgressSteps : 0);
                knownSize = size;
                rangeSet = true;
            }
            if (size > 0)
                Promise.setProgressValue(static_cast<int>(std::min(read, size) * ProgressSteps / size));
            return !Promise.isCanceled();
        };
        try {
            Promise.addResult(Job(progress));
        } catch (...) {
            Promise.setException(std::current_exception());
        }
        Promise.finish();
    }

    quiz::IAskView::TLoadJob Job;
    QPromise<vocab::TLoadResult> Promise;
};

std::unique_ptr<QProgressDialog> NewProgress(QWidget& window, const QString& name, const std::function<void()>& cancel)
{
    // The dialog's own button: Qt keeps the Escape shortcut of a replaced one, and two shortcuts for Escape
    // cancel each other out.
    auto dialog = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0, 0, &window);
    dialog->setObjectName(QStringLiteral("Progress"));
    // The file's name is the user's, not markup.
    dialog->setLabel(
        NewPlainLabel(dialog.get(), QStringLiteral("ProgressLabel"), QStringLiteral("Reading %1\u2026").arg(name)));
    dialog->setWindowTitle(QApplication::applicationName());
    // A Return held from the file dialog on must not press Cancel.
    dialog->findChild<QPushButton*>()->setAutoDefault(false);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // Closed any way, it cancels the reading.
    QObject::connect(dialog.get(), &QDialog::rejected, dialog.get(), &QProgressDialog::canceled);
    QObject::connect(dialog.get(), &QProgressDialog::canceled, cancel);
    return dialog;
}

// On the bar itself: the dialog's own setValue runs the event loop inside the one that runs here.
void ShowProgress(QProgressDialog& dialog, const QFuture<vocab::TLoadResult>& future)
{
    auto* bar = dialog.findChild<QProgressBar*>();
    bar->setMaximum(future.progressMaximum());
    bar->setValue(future.progressValue());
}

}  // namespace

void TFileLoad::StartDetachedThread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

vocab::TLoadResult TFileLoad::Run(const QString& name, const quiz::IAskView::TLoadJob& job)
{
    const auto reading = std::make_shared<TReading>(job);
    QFuture<vocab::TLoadResult> future = reading->Promise.future();
    reading->Promise.start();
    QEventLoop loop;
    QFutureWatcher<vocab::TLoadResult> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    try {
        StartThread([reading] { reading->Run(); });
    } catch (const std::system_error& error) {
        return {vocab::TLoadStatus::ReadFailed,
                "no thread could be started to read it (" + error.code().message() + ")"};
    }

    bool cancelled = false;
    const std::function<void()> cancel = [&] {
        cancelled = true;
        future.cancel();
        loop.quit();
    };
    std::unique_ptr<QProgressDialog> dialog;
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, [&] {
        dialog = NewProgress(Window, name, cancel);
        dialog->show();
        ShowProgress(*dialog, future);
    });
    const auto update = [&] {
        if (dialog)
            ShowProgress(*dialog, future);
    };
    QObject::connect(&watcher, &QFutureWatcherBase::progressRangeChanged, update);
    QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, update);
    Gate.RunModal(
        [&] {
            delay.start(ProgressDelay);
            loop.exec();
            // The window comes back only from a progress dialog that showed.
            const bool shown = dialog != nullptr;
            dialog.reset();
            return shown;
        },
        {.Cancel = cancel, .OpensAtOnce = false});
    // The loop also ends when the application quits. A reading still under way, a blocked one too, ends on its
    // own thread and gives its memory back then.
    if (cancelled || !future.isFinished()) {
        future.cancel();
        return {vocab::TLoadStatus::Cancelled, {}, false};
    }
    // The job's own exception, if it threw one.
    return future.result();
}

}  // namespace ui
