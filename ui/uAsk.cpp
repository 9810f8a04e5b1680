#include "uAsk.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "Accessibility.h"
#include "CommandHold.h"
#include "FileLoad.h"
#include "LetterBar.h"
#include "MarkedAnswer.h"
#include "MessageBox.h"
#include "OpenDialog.h"
#include "TextCodec.h"
#include "WrapLabel.h"
#include "quiz/Canonical.h"
#include "uAbout.h"

namespace ui {

namespace {

constexpr QPoint WindowPlace(68, 124);
constexpr int InfoTop = 40;
constexpr int AboutLeft = 120;
constexpr int AboutTop = 40;

QAction* NewItem(QMenu* menu, const QString& name, const QString& text)
{
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    return item;
}

QAction* NewCheckItem(QMenu* menu, const QString& name, const QString& text)
{
    QAction* item = NewItem(menu, name, text);
    item->setCheckable(true);
    return item;
}

}  // namespace

TAsk::TAsk() : Design(font()), Quiz(*this, quiz::TQuiz::ClockSeed, QLocale().decimalPoint().toStdString())
{
    setObjectName(QStringLiteral("Ask"));
    setWindowTitle(QStringLiteral("Quibrell"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    CreatePanel();
    CreateMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(WindowPlace);
    LayOut();
    FormCreate();
}

TAsk::~TAsk() = default;

void TAsk::SetProgressDelay(std::chrono::milliseconds delay) { Loading->SetProgressDelay(delay); }
void TAsk::SetThreadStarter(TFileLoad::TThreadStarter starter) { Loading->SetThreadStarter(std::move(starter)); }
void TAsk::SetReaderWaits(TReaderWaits waits) { Pacing->SetWaits(waits); }

void TAsk::CreatePanel()
{
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    // Sunken outside, raised inside: an etched frame.
    Panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    setCentralWidget(Panel);

    Englisch = new QLineEdit(Panel);
    Englisch->setObjectName(QStringLiteral("Englisch"));
    Englisch->setMaxLength(std::numeric_limits<int>::max());
    Englisch->setEnabled(false);
    Englisch->installEventFilter(this);
    Letters = new TLetterBar(Panel, *Englisch);

    Titel = NewPlainLabel(Panel, QStringLiteral("Titel"), QStringLiteral("Quibrell"));
    Titel->setFont(Design.ComicFont(19, true));
    Version = NewPlainLabel(Panel, QStringLiteral("Version"), QStringLiteral("V" APP_VERSION));
    Action = NewPlainLabel<TWrapLabel>(Panel, QStringLiteral("Action"));
    Action->setFont(Design.ComicFont(12, false));
    Action->setAccessibleDescription(QStringLiteral("Mode and file"));
    Deutsch_L = NewPlainLabel(Panel, QStringLiteral("Deutsch_L"), QStringLiteral("Question :"));
    Deutsch = NewPlainLabel<TWrapLabel>(Panel, QStringLiteral("Deutsch"));
    Deutsch->setAccessibleDescription(QStringLiteral("Question on show"));
    Englisch_L = NewPlainLabel(Panel, QStringLiteral("Englisch_L"), QStringLiteral("Answer   :"));
    Anz_Fragen_L = NewPlainLabel(Panel, QStringLiteral("Anz_Fragen_L"), QStringLiteral("Question number  :"));
    Anz_Fragen = NewPlainLabel(Panel, QStringLiteral("Anz_Fragen"));
    Anz_Fragen->setAccessibleDescription(QStringLiteral("Question number"));
    Anz_Richtige_L = NewPlainLabel(Panel, QStringLiteral("Anz_Richtige_L"), QStringLiteral("Correct answers :"));
    Anz_Richtige = NewPlainLabel(Panel, QStringLiteral("Anz_Richtige"));
    Anz_Richtige->setAccessibleDescription(QStringLiteral("Correct answers"));

    // A screen reader names each text by its caption.
    Deutsch_L->setBuddy(Deutsch);
    Englisch_L->setBuddy(Englisch);
    Anz_Fragen_L->setBuddy(Anz_Fragen);
    Anz_Richtige_L->setBuddy(Anz_Richtige);
    Accessibility = std::make_unique<TAccessibility>(*this, *Englisch);
    Commands = std::make_unique<TCommandHold>(*this);
    Commands->SetOnSettled([this] { Accessibility->ModalSettled(); });
    Pacing = std::make_unique<TReaderPacing>(*this, *Englisch, *Accessibility);
    Loading = std::make_unique<TFileLoad>(*this, *Commands, *Pacing);
}

void TAsk::CreateMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    Datei1 = MainMenu1->addMenu(QStringLiteral("&Action"));
    Datei1->setObjectName(QStringLiteral("Datei1"));
    Abfragen1 = NewItem(Datei1, QStringLiteral("Abfragen1"), QStringLiteral("&Check"));
    Prfung1 = NewItem(Datei1, QStringLiteral("Prfung1"), QStringLiteral("&Exam"));
    Repeat1 = NewItem(Datei1, QStringLiteral("Repeat1"), QStringLiteral("&Repeat mistakes"));
    Repeat1->setEnabled(false);
    Hint1 = NewItem(Datei1, QStringLiteral("Hint1"), QStringLiteral("&Hint"));
    Hint1->setEnabled(false);
    Right1 = NewItem(Datei1, QStringLiteral("Right1"), QStringLiteral("&I was right"));
    Right1->setEnabled(false);
    // Bound to nothing else: not by the desktop, Qt's standard keys, the answer box or the bar of letters.
    Right1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    Exit1 = NewItem(Datei1, QStringLiteral("Exit1"), QStringLiteral("E&xit"));
    connect(Abfragen1, &QAction::triggered, this, [this] { Quiz.Abfragen1Click(); });
    connect(Prfung1, &QAction::triggered, this, [this] { Quiz.Prfung1Click(); });
    connect(Repeat1, &QAction::triggered, this, [this] { Quiz.RepeatMistakes(); });
    connect(Hint1, &QAction::triggered, this, [this] { Quiz.Hint(); });
    connect(Right1, &QAction::triggered, this, &TAsk::Right1Click);
    connect(Exit1, &QAction::triggered, this, &TAsk::Exit1Click);

    Options1 = MainMenu1->addMenu(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    N10Fragen = NewCheckItem(Options1, QStringLiteral("N10Fragen"), QStringLiteral("&10 Questions"));
    N25Fragen = NewCheckItem(Options1, QStringLiteral("N25Fragen"), QStringLiteral("&25 Questions"));
    N50Fragen = NewCheckItem(Options1, QStringLiteral("N50Fragen"), QStringLiteral("&50 Questions"));
    N100Fragen = NewCheckItem(Options1, QStringLiteral("N100Fragen"), QStringLiteral("1&00 Questions"));
    connect(N10Fragen, &QAction::triggered, this, &TAsk::N10FragenClick);
    connect(N25Fragen, &QAction::triggered, this, &TAsk::N25FragenClick);
    connect(N50Fragen, &QAction::triggered, this, &TAsk::N50FragenClick);
    connect(N100Fragen, &QAction::triggered, this, &TAsk::N100FragenClick);
    Options1->addSeparator();
    Reverse1 = NewCheckItem(Options1, QStringLiteral("Reverse1"), QStringLiteral("&Reverse"));
    connect(Reverse1, &QAction::triggered, this, &TAsk::Reverse1Click);

    Help = MainMenu1->addMenu(QStringLiteral("&?"));
    Help->setObjectName(QStringLiteral("Help"));
    About1 = NewItem(Help, QStringLiteral("About1"), QStringLiteral("About"));
    connect(About1, &QAction::triggered, this, &TAsk::About1Click);
}

void TAsk::FormCreate()
{
    N10Fragen->setChecked(true);
    Quiz.SetExamSize(10);
}

// The window never grows taller than its screen: the question gives up lines first, then the file name,
// so that the answer box stays in reach.
void TAsk::LayOut()
{
    const int room = RoomForInside(*this);
    int actionHeight = QWIDGETSIZE_MAX;
    int deutschHeight = QWIDGETSIZE_MAX;
    PlaceWidgets(actionHeight, deutschHeight);
    for (auto [label, limit] : {std::pair(Deutsch, &deutschHeight), std::pair(Action, &actionHeight)}) {
        if (height() <= room)
            break;
        *limit = label->height() - (height() - room);
        PlaceWidgets(actionHeight, deutschHeight);
    }
    KeepOnScreen(*this);
}

// Every text keeps its design place unless the text before it, in the font in use, needs the room;
// a long question or file name takes more lines and pushes what lies below it down.
void TAsk::PlaceWidgets(int actionHeight, int deutschHeight)
{
    const int gap = Design(4);
    const int rowGap = Design(11);
    const auto hint = [](const QWidget* widget) { return widget->sizeHint(); };

    // The counters alone could need more than the design's width.
    const int fragenX = std::max(Design(160), Design(64) + hint(Anz_Fragen_L).width() + gap);
    const int richtigeLX = std::max(Design(240), fragenX + hint(Anz_Fragen).width() + gap);
    const int richtigeX = std::max(Design(328), richtigeLX + hint(Anz_Richtige_L).width() + gap);
    const int width = std::max(Design(493), richtigeX + hint(Anz_Richtige).width() + Design(8));
    const int textRight = width - Design(8);
    const auto placeWrapped = [textRight](TWrapLabel* label, int x, int y, int maxHeight) {
        label->Place(x, y, textRight - x, maxHeight);
    };

    Titel->setGeometry(Design(160), Design(8), std::max(Design(97), hint(Titel).width()), hint(Titel).height());
    PlaceAt(Version, std::max(Design(272), RightOf(Titel) + gap), Design(16));
    placeWrapped(Action, Design(168), std::max(Design(32), Below(Titel)), actionHeight);

    const int questionY = std::max(Design(64), Below(Action) + rowGap);
    PlaceAt(Deutsch_L, Design(16), questionY);
    placeWrapped(Deutsch, std::max(Design(72), RightOf(Deutsch_L) + gap), questionY, deutschHeight);

    const int answerY = std::max(Design(88), Below(Deutsch) + rowGap);
    const int answerHeight = std::max(Design(21), hint(Englisch).height());
    PlaceAt(Englisch_L, Design(16), answerY + (answerHeight - hint(Englisch_L).height()) / 2);
    Englisch->setGeometry(std::max(Design(72), RightOf(Englisch_L) + gap), answerY, Design(361), answerHeight);

    // The bar of letters, while it shows, pushes the counters down.
    const QWidget* aboveCounts = Englisch;
    if (!Letters->isHidden()) {
        Letters->setGeometry(Englisch->x(), Below(Englisch) + gap, Englisch->width(), hint(Letters).height());
        aboveCounts = Letters;
    }
    const int countY = std::max(Design(120), Below(aboveCounts) + rowGap);
    PlaceAt(Anz_Fragen_L, Design(64), countY);
    PlaceAt(Anz_Fragen, fragenX, countY);
    PlaceAt(Anz_Richtige_L, richtigeLX, countY);
    PlaceAt(Anz_Richtige, richtigeX, countY);

    Panel->setFixedSize(width, countY + Design(148 - 120));
    // The window takes its new size at once, not on the next pass of the event loop.
    layout()->activate();
}

void TAsk::N10FragenClick() { ChooseExamSize(N10Fragen, 10); }
void TAsk::N25FragenClick() { ChooseExamSize(N25Fragen, 25); }
void TAsk::N50FragenClick() { ChooseExamSize(N50Fragen, 50); }
void TAsk::N100FragenClick() { ChooseExamSize(N100Fragen, 100); }

void TAsk::ChooseExamSize(QAction* chosen, int size)
{
    for (QAction* item : {N10Fragen, N25Fragen, N50Fragen, N100Fragen})
        item->setChecked(item == chosen);
    Quiz.SetExamSize(size);
}

void TAsk::Reverse1Click() { Quiz.SetReverse(Reverse1->isChecked()); }

void TAsk::Exit1Click()
{
    if (Quiz.Table().TableLoaded())
        Quiz.Table().FreeTable();
    close();
}

void TAsk::About1Click()
{
    // Built when first asked for, as few ever open it and it would slow every start.
    if (!About)
        About = new TAbout(this);
    About->move(frameGeometry().topLeft() + QPoint(AboutLeft, AboutTop));
    ExecModal(*About);
}

void TAsk::closeEvent(QCloseEvent* event)
{
    Quiz.Table().FreeTable();
    event->accept();
}

bool TAsk::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Englisch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            Quiz.EnglischKeyDown(quiz::TKey::Enter);
    }
    // The answer box still gets every key.
    return QMainWindow::eventFilter(watched, event);
}

// Offered only with mistakes to repeat, and held like every command while a modal window is open.
void TAsk::EnableRepeat(bool enabled) { Commands->SetCommandEnabled(*Repeat1, enabled); }

void TAsk::EnableHint(bool enabled) { Commands->SetCommandEnabled(*Hint1, enabled); }

void TAsk::EnableOverrule(bool enabled) { Commands->SetCommandEnabled(*Right1, enabled); }

// A check moves on and its next question is spoken; an exam has moved on already, so only its count changes.
void TAsk::Right1Click()
{
    if (Quiz.Overrule() && Quiz.QuizMode() == quiz::TQuizMode::qmExam)
        Accessibility->CountChanged(SpokenCount(*Anz_Richtige_L, *Anz_Richtige));
}

void TAsk::ShowLetters(const std::vector<std::string>& letters, quiz::TEncoding encoding)
{
    QStringList shown;
    for (const std::string& letter : letters)
        shown << DecodeText(letter, encoding);
    Letters->SetLetters(shown);
    LayOut();
}

std::optional<QString> TAsk::ExecOpenDialog()
{
    // Made at first use: it reads the current folder and the MIME database, which the first
    // frame does not need and which made start-up slow in a full folder.
    if (!OpenDialog)
        OpenDialog = NewOpenDialog(this);
    OpenDialog->selectFile(LastFileName.isEmpty() ? QStringLiteral("*.txt") : LastFileName);
    const int result = ExecModal(*OpenDialog);
    if (result != QDialog::Accepted)
        return std::nullopt;
    LastFileName = OpenDialog->selectedFiles().value(0);
    return LastFileName;
}

std::optional<std::string> TAsk::RunOpenDialog()
{
    const std::optional<QString> path = ChooseFile ? ChooseFile() : ExecOpenDialog();
    if (!path)
        return std::nullopt;
    return QFile::encodeName(*path).toStdString();
}

vocab::TLoadResult TAsk::LoadFile(std::string_view name, const TLoadJob& job)
{
    return Loading->Run(QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))), job);
}

QLabel* TAsk::Display(quiz::TDisplay display) const
{
    switch (display) {
    case quiz::TDisplay::Deutsch: return Deutsch;
    case quiz::TDisplay::Action: return Action;
    case quiz::TDisplay::Anz_Fragen: return Anz_Fragen;
    case quiz::TDisplay::Anz_Richtige: return Anz_Richtige;
    }
    return Deutsch;
}

void TAsk::SetText(quiz::TDisplay display, std::string_view text, quiz::TEncoding encoding)
{
    const QString shown = DecodeText(text, encoding);
    ShowPlainText(Display(display), shown);
    LayOut();
    if (display == quiz::TDisplay::Deutsch)
        Accessibility->QuestionShown(shown);
    else if (display != quiz::TDisplay::Action)
        Accessibility->CountsShown(SpokenCounts());
}

// Each counter after its caption, as a screen reader says them after the question.
QString TAsk::SpokenCounts() const
{
    QStringList counts;
    for (const auto& [caption, count] : {std::pair{Anz_Fragen_L, Anz_Fragen}, std::pair{Anz_Richtige_L, Anz_Richtige}})
        if (!count->text().isEmpty())
            counts << SpokenCount(*caption, *count);
    // The label after the file's name says it too, but a screen reader does not read it by itself.
    if (Quiz.RunsReversed() && !Action->text().isEmpty())
        counts << QStringLiteral("Reversed");
    return counts.join(QStringLiteral(". "));
}

QString TAsk::SpokenCount(const QLabel& caption, const QLabel& count)
{
    return caption.text().simplified() + ' ' + count.text();
}

// A letter typed as a base and a combining mark, as some input methods send it, is the letter: in Windows-1252,
// which has no marks, too.
QString TAsk::TypedAnswer() const
{
    const QString typed = Englisch->text();
    const std::u16string composed =
        quiz::Composed(std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()), typed.size()));
    return QString::fromUtf16(composed.data(), static_cast<qsizetype>(composed.size()));
}

std::optional<std::string> TAsk::ReadAnswer(quiz::TEncoding encoding) { return EncodeText(TypedAnswer(), encoding); }

std::vector<quiz::TTypedCharacter> TAsk::ReadAnswerCharacters(quiz::TEncoding encoding, std::size_t limit)
{
    const QString typed = TypedAnswer();
    std::vector<quiz::TTypedCharacter> characters;
    for (qsizetype i = 0; i < typed.size() && characters.size() < limit;) {
        const qsizetype length =
            typed[i].isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate() ? 2 : 1;
        const QString character = typed.mid(i, length);
        // A lone surrogate shows as the replacement character; it never matches.
        const char32_t code =
            character.isValidUtf16() ? character.toUcs4().front() : char32_t{QChar::ReplacementCharacter};
        characters.push_back({code, EncodeText(character, encoding)});
        i += length;
    }
    return characters;
}

void TAsk::SetAnswer(std::string_view text, quiz::TEncoding encoding)
{
    const QString answer = DecodeText(text, encoding);
    Englisch->setText(answer);
    Englisch->setFocus();
    Accessibility->AnswerSet(answer);
}

// Unlike clear(), setting the text also drops the box's undo history, which would keep every answer ever typed.
void TAsk::ClearAnswer() { Englisch->setText(QString()); }

void TAsk::EnableAnswer(bool enabled)
{
    Englisch->setEnabled(enabled);
    Accessibility->AnswerEnabled(enabled);
}

void TAsk::FocusAnswer() { Englisch->setFocus(); }

void TAsk::ShowInfo(std::string_view text, int dx, quiz::TEncoding encoding)
{
    TMessageBox box(QMessageBox::Information, QStringLiteral("Information"), DecodeText(text, encoding), this);
    ExecInfo(box, dx);
}

void TAsk::ShowMistake(std::string_view text, quiz::TEncoding encoding, const quiz::TMarkedAnswer& answer, int dx)
{
    TMessageBox box(QMessageBox::Information, QStringLiteral("Information"), DecodeText(text, encoding), this);
    box.SetRichLine(MarkedAnswerHtml(answer), SpokenAnswer(answer));
    ExecInfo(box, dx);
}

void TAsk::ExecInfo(TMessageBox& box, int dx)
{
    PlaceFrame(box, frameGeometry().topLeft() + QPoint(dx, InfoTop));
    ExecModal(box);
}

// Qt's message box resizes itself while it shows, after which Qt keeps its inside, not its frame, at
// the point it was moved to; and on X11 a frame is unknown until the window shows. So the inside is
// placed behind the frame the platform knows already, or else behind one like the main window's.
void TAsk::PlaceFrame(QWidget& window, QPoint frameTopLeft) const
{
    window.winId();
    const QPoint known = window.geometry().topLeft() - window.frameGeometry().topLeft();
    const QMargins frame = FrameMargins(window);
    // Qt adds the frame it knows to the point moved to.
    window.move(frameTopLeft + QPoint(frame.left(), frame.top()) - known);
}

int TAsk::ExecModal(QDialog& dialog)
{
    const TCommandHold::TScope hold(*Commands);
    Pacing->PaceOpening();
    const int result = dialog.exec();
    Pacing->ComeBack();
    return result;
}

void TAsk::ReportError(std::string_view text, quiz::TEncoding encoding)
{
    TMessageBox box(QMessageBox::Critical, QApplication::applicationName(), DecodeText(text, encoding), this);
    ExecModal(box);
}

}  // namespace ui
