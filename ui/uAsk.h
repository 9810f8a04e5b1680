// The main window: the menu, the question, the answer box and the counters of the quiz that runs.
#pragma once

#include <QMainWindow>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "Design.h"
#include "quiz/AskView.h"
#include "quiz/Quiz.h"

class QAction;
class QDialog;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressDialog;

namespace ui {

class TAbout;
class TAccessibility;
class TWrapLabel;

class TAsk : public QMainWindow, public quiz::IAskView {
    Q_OBJECT

public:
    // Picks the vocabulary file: a path, or nothing when the user cancels.
    using TFileChooser = std::function<std::optional<QString>()>;

    TAsk();
    ~TAsk() override;

    // Without a chooser of its own the window asks through OpenDialog.
    void SetFileChooser(TFileChooser chooser) { ChooseFile = std::move(chooser); }
    const quiz::TQuiz& QuizState() const { return Quiz; }
    // How long reading a file may take before its progress shows.
    static constexpr std::chrono::milliseconds DefaultProgressDelay{250};
    void SetProgressDelay(std::chrono::milliseconds delay) { ProgressDelay = delay; }

    std::optional<std::string> RunOpenDialog() override;
    void LoadStarted(std::string_view name) override;
    bool LoadProgress(std::uint64_t read, std::uint64_t size) override;
    void LoadEnded() override;
    void SetText(quiz::TDisplay display, std::string_view text, quiz::TEncoding encoding) override;
    std::optional<std::string> ReadAnswer(quiz::TEncoding encoding) override;
    void ClearAnswer() override;
    void EnableAnswer(bool enabled) override;
    void FocusAnswer() override;
    void ShowInfo(std::string_view text, int dx, quiz::TEncoding encoding) override;
    void ReportError(std::string_view text, quiz::TEncoding encoding) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // FormClose: closing the window in any way releases the table.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreatePanel();
    void CreateMenu();
    void FormCreate();
    void LayOut();
    // Places every widget; the texts that wrap take no more than the given heights.
    void PlaceWidgets(int actionHeight, int deutschHeight);

    void N10FragenClick();
    void N25FragenClick();
    void N50FragenClick();
    void N100FragenClick();
    void ChooseExamSize(QAction* chosen, int size);
    void Exit1Click();
    void About1Click();

    // Every modal window runs through here: no menu command may run inside it, and a screen reader's user
    // is back in the answer box after it.
    int ExecModal(QDialog& dialog);
    void HoldCommands(bool hold);
    void ShowProgress(bool sizeKnown);
    std::optional<QString> ExecOpenDialog();
    QLabel* Display(quiz::TDisplay display) const;
    QString SpokenCounts() const;
    void PlaceFrame(QWidget& window, QPoint frameTopLeft) const;

    TDesign Design;
    QFrame* Panel = nullptr;
    QLabel* Titel = nullptr;
    QLabel* Version = nullptr;
    TWrapLabel* Action = nullptr;
    QLabel* Deutsch_L = nullptr;
    TWrapLabel* Deutsch = nullptr;
    QLabel* Englisch_L = nullptr;
    QLineEdit* Englisch = nullptr;
    QLabel* Anz_Fragen_L = nullptr;
    QLabel* Anz_Fragen = nullptr;
    QLabel* Anz_Richtige_L = nullptr;
    QLabel* Anz_Richtige = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* Datei1 = nullptr;
    QAction* Abfragen1 = nullptr;
    QAction* Prfung1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Options1 = nullptr;
    QAction* N10Fragen = nullptr;
    QAction* N25Fragen = nullptr;
    QAction* N50Fragen = nullptr;
    QAction* N100Fragen = nullptr;
    QMenu* Help = nullptr;
    QAction* About1 = nullptr;
    int CommandsHeld = 0;  // modal windows open

    QFileDialog* OpenDialog = nullptr;  // made at first use
    QString LastFileName;
    TFileChooser ChooseFile;
    TAbout* About = nullptr;            // made at first use

    std::chrono::milliseconds ProgressDelay = DefaultProgressDelay;
    QString LoadName;
    std::chrono::steady_clock::time_point LoadStart;
    std::chrono::steady_clock::time_point EventsSeen;  // last during the reading
    QProgressDialog* Progress = nullptr;               // while a long reading shows

    std::unique_ptr<TAccessibility> Accessibility;
    quiz::TQuiz Quiz;
};

}  // namespace ui
