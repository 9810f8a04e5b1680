// The main window: the menu, the question, the answer box and the counters of the quiz that runs.
#pragma once

#include <QMainWindow>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Design.h"
#include "FileLoad.h"
#include "ReaderPacing.h"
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

namespace ui {

class TAbout;
class TAccessibility;
class TCommandHold;
class TLetterBar;
class TMessageBox;
class TWrapLabel;

// TAsk: the window that asks. Its widgets keep the names of the original design, half German: see the glossary in
// docs/ARCHITECTURE.md.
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
    void SetProgressDelay(std::chrono::milliseconds delay);
    // How a file's reading gets its thread.
    void SetThreadStarter(TFileLoad::TThreadStarter starter);
    void SetReaderWaits(TReaderWaits waits);

    std::optional<std::string> RunOpenDialog() override;
    vocab::TLoadResult LoadFile(std::string_view name, const TLoadJob& job) override;
    void SetText(quiz::TDisplay display, std::string_view text, quiz::TEncoding encoding) override;
    std::optional<std::string> ReadAnswer(quiz::TEncoding encoding) override;
    std::vector<quiz::TTypedCharacter> ReadAnswerCharacters(quiz::TEncoding encoding, std::size_t limit) override;
    void SetAnswer(std::string_view text, quiz::TEncoding encoding) override;
    void ClearAnswer() override;
    void EnableAnswer(bool enabled) override;
    void FocusAnswer() override;
    void ShowInfo(std::string_view text, int dx, quiz::TEncoding encoding) override;
    void ShowMistake(std::string_view text, quiz::TEncoding encoding, const quiz::TMarkedAnswer& answer,
                     int dx) override;
    void EnableRepeat(bool enabled) override;
    void EnableHint(bool enabled) override;
    void EnableOverrule(bool enabled) override;
    void ShowLetters(const std::vector<std::string>& letters, quiz::TEncoding encoding) override;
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
    void Reverse1Click();
    void Exit1Click();
    void About1Click();
    void Right1Click();

    std::optional<QString> ExecOpenDialog();
    QLabel* Display(quiz::TDisplay display) const;
    QString SpokenCounts() const;
    static QString SpokenCount(const QLabel& caption, const QLabel& count);
    // What the answer box holds, composed (NFC).
    QString TypedAnswer() const;
    void PlaceFrame(QWidget& window, QPoint frameTopLeft) const;
    void ExecInfo(TMessageBox& box, int dx);
    // Every modal window runs through here: held commands, and paced for a listening screen reader.
    int ExecModal(QDialog& dialog);

    TDesign Design;
    QFrame* Panel = nullptr;
    QLabel* Titel = nullptr;  // the title "Quibrell"
    QLabel* Version = nullptr;
    TWrapLabel* Action = nullptr;   // "Check : " or "Exam : " and the file's name
    QLabel* Deutsch_L = nullptr;    // "Question :"
    TWrapLabel* Deutsch = nullptr;  // the question on show, in any language
    QLabel* Englisch_L = nullptr;   // "Answer   :"
    QLineEdit* Englisch = nullptr;  // the answer box, in any language
    TLetterBar* Letters = nullptr;
    QLabel* Anz_Fragen_L = nullptr;
    QLabel* Anz_Fragen = nullptr;  // the question number (Anzahl Fragen), "3/40"
    QLabel* Anz_Richtige_L = nullptr;
    QLabel* Anz_Richtige = nullptr;  // the answers right so far (Anzahl Richtige), "2/3  (66%)"

    QMenuBar* MainMenu1 = nullptr;
    QMenu* Datei1 = nullptr;       // the Action menu (Datei, file)
    QAction* Abfragen1 = nullptr;  // Check (abfragen, to quiz)
    QAction* Prfung1 = nullptr;    // Exam (Prüfung)
    QAction* Repeat1 = nullptr;
    QAction* Hint1 = nullptr;
    QAction* Right1 = nullptr;  // I was right
    QAction* Exit1 = nullptr;
    QMenu* Options1 = nullptr;
    QAction* N10Fragen = nullptr;  // the Options items 10 to 100 Questions (Fragen)
    QAction* N25Fragen = nullptr;
    QAction* N50Fragen = nullptr;
    QAction* N100Fragen = nullptr;
    QAction* Reverse1 = nullptr;
    QMenu* Help = nullptr;
    QAction* About1 = nullptr;

    QFileDialog* OpenDialog = nullptr;  // made at first use
    QString LastFileName;
    TFileChooser ChooseFile;
    TAbout* About = nullptr;  // made at first use

    std::unique_ptr<TAccessibility> Accessibility;
    std::unique_ptr<TCommandHold> Commands;
    // Made after Commands: an application's event filters see events last made first, and the pacing must see
    // every key, those a hold keeps back too.
    std::unique_ptr<TReaderPacing> Pacing;
    std::unique_ptr<TFileLoad> Loading;
    quiz::TQuiz Quiz;
};

}  // namespace ui
