#include "FileLoad.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPromise>
#include <QPushButton>
#include <QTimer>

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "Design.h"
#include "InputGate.h"

namespace ui {

// The names of the files being read, the oldest read first.
struct TReadsUnderWay {
    std::mutex Mutex;
    std::list<QString> Names;
};

namespace {

constexpr int ProgressSteps = 1000;

// The job and its promise, kept alive by the reading thread for as long as it reads, so that the window can
// stop waiting for a read that blocks and let it end on its own. It counts as under way until its job returns.
struct TReading {
    TReading(quiz::IAskView::TLoadJob job, std::shared_ptr<TReadsUnderWay> reads)
        : Job(std::move(job)), Reads(std::move(reads))
    {
    }
    ~TReading() { Unlist(); }
    TReading(const TReading&) = delete;
    TReading& operator=(const TReading&) = delete;

    // Counts the reading as under way, unless too many still are: then says which file blocks.
    std::optional<std::string> List(const QString& name)
    {
        const std::lock_guard lock(Reads->Mutex);
        if (Reads->Names.size() >= TFileLoad::MaxReadsUnderWay)
            return "\"" + Reads->Names.front().toStdString() + "\", left earlier, still blocks its read, as do " +
                   std::to_string(Reads->Names.size() - 1) + " more";
        Entry = Reads->Names.insert(Reads->Names.end(), name);
        Listed = true;
        return std::nullopt;
    }

    void Unlist()
    {
        const std::lock_guard lock(Reads->Mutex);
        if (Listed)
            Reads->Names.erase(Entry);
        Listed = false;
    }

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
        // Before the window hears of the end, so that a start right after it finds this reading over.
        Unlist();
        Promise.finish();
    }

    quiz::IAskView::TLoadJob Job;
    QPromise<vocab::TLoadResult> Promise;
    std::shared_ptr<TReadsUnderWay> Reads;
    std::list<QString>::iterator Entry;
    bool Listed = false;
};

void* RunWork(void* work)
{
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(work));
    (*owned)();
    return nullptr;
}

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

TFileLoad::TFileLoad(QWidget& window, TInputGate& gate)
    : Window(window), Gate(gate), Reads(std::make_shared<TReadsUnderWay>())
{
}

// Through pthreads, for std::thread cannot choose its stack's size.
void TFileLoad::StartDetachedThread(std::function<void()> work)
{
    pthread_attr_t attributes;
    if (const int error = ::pthread_attr_init(&attributes))
        throw std::system_error(error, std::generic_category());
    ::pthread_attr_setstacksize(&attributes, ReadingStackSize);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    pthread_t thread;
    const int error = ::pthread_create(&thread, &attributes, RunWork, owned.get());
    ::pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category());
    // The thread owns the work now.
    static_cast<void>(owned.release());
}

vocab::TLoadResult TFileLoad::Run(const QString& name, const quiz::IAskView::TLoadJob& job)
{
    const auto reading = std::make_shared<TReading>(job, Reads);
    if (std::optional<std::string> blocking = reading->List(name))
        return {vocab::TLoadStatus::ReadFailed, std::move(*blocking)};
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
