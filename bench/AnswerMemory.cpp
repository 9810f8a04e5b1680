// The real window answering a check: every solution typed key by key into the answer box, then Enter.
// Usage: answer-memory <file> <warm-up answers> <measured answers> <reading milliseconds>. On the offscreen
// platform; prints the peak resident memory in KiB after the warm-up and after the measured answers.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "Process.h"
#include "ui/Application.h"
#include "ui/uAsk.h"

namespace {

void Key(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Types the solution on show and presses Enter; false once the check has ended.
bool AnswerRight(const ui::TAsk& ask, QLineEdit* box)
{
    const vocab::TTxtTable& table = ask.QuizState().Table();
    if (!table.TableLoaded())
        return false;
    const std::string_view solution = table.GetSolution();
    for (const QChar character : QString::fromUtf8(solution.data(), static_cast<qsizetype>(solution.size())))
        Key(box, Qt::Key_unknown, QString(character));
    Key(box, Qt::Key_Return, QStringLiteral("\r"));
    // Lets the window repaint, as between a user's keys.
    QApplication::processEvents();
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::SetUpApplication();
    ui::TAsk ask;
    const QString path = QString::fromLocal8Bit(argv[1]);
    ask.SetFileChooser([&path] { return path; });
    ask.show();
    ask.findChild<QAction*>(QStringLiteral("Abfragen1"))->trigger();
    auto* box = ask.findChild<QLineEdit*>(QStringLiteral("Englisch"));
    // A learner reads the first question meanwhile: the search the quiz builds for wrong answers is done before the
    // answers are measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argv[4])));

    for (long i = std::stol(argv[2]); i > 0; --i)
        if (!AnswerRight(ask, box))
            return 1;
    // Forget the peak so far, so that only the measured answers count; without that nothing is measured.
    std::ofstream resetPeak("/proc/self/clear_refs");
    if (!(resetPeak << "5" << std::flush)) {
        std::fprintf(stderr, "answer-memory: /proc/self/clear_refs cannot be written\n");
        return 0;
    }
    const std::int64_t before = bench::PeakRssKiB("self");
    for (long i = std::stol(argv[3]); i > 0; --i)
        if (!AnswerRight(ask, box))
            return 1;
    std::printf("%lld %lld\n", static_cast<long long>(before), static_cast<long long>(bench::PeakRssKiB("self")));
    return 0;
}
