// Test fixtures: a temporary folder for vocabulary files, the files' bytes, a view that records what the quiz
// shows, and a quiz played through that view.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quiz/AskView.h"
#include "quiz/Mistake.h"
#include "quiz/Quiz.h"

namespace testing_support {

class TTempDir {
public:
    TTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quibrell-test-XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~TTempDir() { std::filesystem::remove_all(Path); }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const auto file = Path / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

    std::filesystem::path Path;
};

// Counts the times the files are opened, by anyone (inotify): for files that must be left unopened.
class TOpenCount {
public:
    explicit TOpenCount(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
            Watching_ = Watching_ && ::inotify_add_watch(Watch, path.c_str(), IN_OPEN) >= 0;
    }
    ~TOpenCount() { ::close(Watch); }
    TOpenCount(const TOpenCount&) = delete;
    TOpenCount& operator=(const TOpenCount&) = delete;

    // Whether every file is watched.
    bool Watching() const { return Watching_; }
    // The opens since the last call; -1 when the watch cannot be read.
    int Take()
    {
        int opens = 0;
        alignas(inotify_event) char events[4096];
        ssize_t got = 0;
        while ((got = ::read(Watch, events, sizeof events)) > 0)
            for (ssize_t at = 0; at < got; ++opens)
                at += static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(events + at)->len);
        return got < 0 && errno == EAGAIN ? opens : -1;
    }

private:
    int Watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    bool Watching_ = Watch >= 0;
};

inline std::string Repeated(std::string_view piece, std::size_t times)
{
    std::string bytes;
    bytes.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

// Datasets "q0\ts0", "q1\ts1", ... in file order; NumberedSolution tells each one's solution from its question.
inline std::string NumberedDatasets(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += "q" + std::to_string(i) + "\ts" + std::to_string(i) + "\r\n";
    return bytes;
}

inline std::string NumberedSolution(std::string_view question) { return "s" + std::string(question.substr(1)); }

// A field of /proc/self/status, such as "VmRSS:", in KiB; -1 when it is missing.
inline long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    for (long value; status >> key;) {
        if (key == field && status >> value)
            return value;
    }
    return -1;
}

// Countries in Vietnamese, the first line "Vietnam", "Vi\u1EC7t Nam": 38 letters beyond ASCII, from 8 marks, and D with
// stroke that no mark makes.
inline const std::string VietnameseCountries = "Vietnam\tVi\u1EC7t Nam\r\n"
                                               "Japan\tNh\u1EADt B\u1EA3n\r\n"
                                               "South Korea\tH\u00E0n Qu\u1ED1c\r\n"
                                               "Germany\t\u0110\u1EE9c\r\n"
                                               "France\tPh\u00E1p\r\n"
                                               "Italy\t\u00DD\r\n"
                                               "Spain\tT\u00E2y Ban Nha\r\n"
                                               "Portugal\tB\u1ED3 \u0110\u00E0o Nha\r\n"
                                               "Netherlands\tH\u00E0 Lan\r\n"
                                               "Sweden\tTh\u1EE5y \u0110i\u1EC3n\r\n"
                                               "Norway\tNa Uy\r\n"
                                               "Denmark\t\u0110an M\u1EA1ch\r\n"
                                               "Finland\tPh\u1EA7n Lan\r\n"
                                               "Poland\tBa Lan\r\n"
                                               "Greece\tHy L\u1EA1p\r\n"
                                               "Turkey\tTh\u1ED5 Nh\u0129 K\u1EF3\r\n"
                                               "India\t\u1EA4n \u0110\u1ED9\r\n"
                                               "China\tTrung Qu\u1ED1c\r\n"
                                               "Russia\tNga\r\n"
                                               "United States\tM\u1EF9\r\n"
                                               "England\tAnh\r\n"
                                               "Egypt\tAi C\u1EADp\r\n"
                                               "Thailand\tTh\u00E1i Lan\r\n"
                                               "Laos\tL\u00E0o\r\n"
                                               "Cambodia\tCampuchia\r\n"
                                               "Australia\t\u00DAc\r\n"
                                               "Switzerland\tTh\u1EE5y S\u0129\r\n"
                                               "Austria\t\u00C1o\r\n"
                                               "Belgium\tB\u1EC9\r\n"
                                               "Saudi Arabia\t\u1EA2 R\u1EADp X\u00EA \u00DAt\r\n"
                                               "New Zealand\tT\u00E2n T\u00E2y Lan\r\n"
                                               "Mongolia\tM\u00F4ng C\u1ED5\r\n"
                                               "North Korea\tTri\u1EC1u Ti\u00EAn\r\n"
                                               "Iceland\tB\u0103ng \u0110\u1EA3o\r\n"
                                               "Kyrgyzstan\tC\u01B0-r\u01A1-g\u01B0-xtan\r\n"
                                               "Kazakhstan\tCa-d\u1EAFc-xtan\r\n"
                                               "Angola\t\u0102ng-g\u00F4-la\r\n"
                                               "Wales\tX\u1EE9 Wales\r\n"
                                               "Vatican\tT\u00F2a Th\u00E1nh\r\n"
                                               "Taiwan\t\u0110\u00E0i Loan\r\n"
                                               "Ethiopia\t\u00CA-ti-\u00F4-pi-a\r\n"
                                               "Oman\t\u00D4-man\r\n"
                                               "Cyprus\tS\u00EDp\r\n"
                                               "Turkmenistan\tTu\u1ED1c-m\u00EA-ni-xtan\r\n"
                                               "Cameroon\tCa-m\u01A1-run\r\n"
                                               "Indonesia\tIn-\u0111\u00F4-n\u00EA-xi-a\r\n";

// Text, in the file's encoding, as the window hands its characters on: each one's code point and its bytes. A
// Windows-1252 byte stands for the code point of its own number.
inline std::vector<quiz::TTypedCharacter> TypedCharacters(std::string_view text, quiz::TEncoding encoding,
                                                          std::size_t limit = std::string_view::npos)
{
    std::vector<quiz::TTypedCharacter> typed;
    for (const std::string_view character : quiz::SplitCharacters(text, encoding)) {
        if (typed.size() == limit)
            break;
        const auto lead = static_cast<unsigned char>(character[0]);
        char32_t code = character.size() == 1 ? lead : lead & (0x7F >> character.size());
        for (const char next : character.substr(1))
            code = code << 6 | (static_cast<unsigned char>(next) & 0x3F);
        typed.push_back({code, std::string(character)});
    }
    return typed;
}

// Where the window shows each kind of message (TMessage::Dx).
constexpr int OffsetLoad = 130;
constexpr int OffsetCheckSolution = 170;
constexpr int OffsetCheckEnd = 80;
constexpr int OffsetExamEnd = 65;

struct TMessage {
    std::string Text;
    int Dx;  // -1 for the general error report
    bool operator==(const TMessage&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const TMessage& message)
    {
        return out << message.Dx << ": " << message.Text;
    }
};

// Plays the window: keeps the four texts and the answer box, logs every call but the load's in order,
// and answers the file dialog from a script.
class TFakeView : public quiz::IAskView {
public:
    std::optional<std::string> RunOpenDialog() override
    {
        Log.push_back("dialog");
        if (DialogAnswers.empty())
            return std::nullopt;
        auto answer = DialogAnswers.front();
        DialogAnswers.pop_front();
        return answer;
    }
    // Runs the job at once, on the caller's thread.
    vocab::TLoadResult LoadFile(std::string_view, const TLoadJob& job) override
    {
        return job([this](std::uint64_t, std::uint64_t) { return !CancelLoad; });
    }
    void SetText(quiz::TDisplay display, std::string_view text, quiz::TEncoding encoding) override
    {
        Texts[display] = std::string(text);
        Encodings[display] = encoding;
        Log.push_back(Name(display) + "=" + std::string(text));
    }
    std::optional<std::string> ReadAnswer(quiz::TEncoding) override { return Answer; }
    // Answer is already in the file's encoding; a missing Answer is one character the encoding lacks.
    std::vector<quiz::TTypedCharacter> ReadAnswerCharacters(quiz::TEncoding encoding, std::size_t limit) override
    {
        if (!Answer)
            return {{U'\uFFFD', std::nullopt}};
        return TypedCharacters(*Answer, encoding, limit);
    }
    void SetAnswer(std::string_view text, quiz::TEncoding) override
    {
        Answer = std::string(text);
        Log.push_back("answer=" + std::string(text));
    }
    void ClearAnswer() override
    {
        Answer = "";
        Log.push_back("clear");
    }
    void EnableAnswer(bool enabled) override
    {
        AnswerEnabled = enabled;
        Log.push_back(enabled ? "enable" : "disable");
    }
    void FocusAnswer() override { Log.push_back("focus"); }
    void ShowInfo(std::string_view text, int dx, quiz::TEncoding) override
    {
        Messages.push_back({std::string(text), dx});
        Log.push_back("info(" + std::to_string(dx) + ")=" + std::string(text));
    }
    void ShowMistake(std::string_view text, quiz::TEncoding encoding, const quiz::TMarkedAnswer& answer,
                     int dx) override
    {
        ShowInfo(text, dx, encoding);
        MarkedAnswers.push_back(answer);
    }
    void EnableRepeat(bool enabled) override { RepeatEnabled = enabled; }
    void EnableHint(bool enabled) override { HintEnabled = enabled; }
    void EnableOverrule(bool enabled) override { OverruleEnabled = enabled; }
    void ShowLetters(const std::vector<std::string>& letters, quiz::TEncoding) override { Letters = letters; }
    void ReportError(std::string_view text, quiz::TEncoding) override
    {
        Messages.push_back({std::string(text), -1});
        Log.push_back("error=" + std::string(text));
    }

    std::string Text(quiz::TDisplay display) const
    {
        const auto it = Texts.find(display);
        return it == Texts.end() ? "" : it->second;
    }
    static std::string Name(quiz::TDisplay display)
    {
        switch (display) {
        case quiz::TDisplay::Deutsch: return "Deutsch";
        case quiz::TDisplay::Action: return "Action";
        case quiz::TDisplay::Anz_Fragen: return "Anz_Fragen";
        case quiz::TDisplay::Anz_Richtige: return "Anz_Richtige";
        }
        return "?";
    }

    std::deque<std::optional<std::string>> DialogAnswers;
    bool CancelLoad = false;  // cancels every load after its first block
    std::optional<std::string> Answer = "";
    bool AnswerEnabled = false;
    std::map<quiz::TDisplay, std::string> Texts;
    std::map<quiz::TDisplay, quiz::TEncoding> Encodings;
    std::vector<TMessage> Messages;
    std::vector<quiz::TMarkedAnswer> MarkedAnswers;  // one for each wrong answer
    bool RepeatEnabled = false;
    bool HintEnabled = false;
    bool OverruleEnabled = false;
    std::vector<std::string> Letters;  // of the bar
    std::vector<std::string> Log;
};

// A quiz played through the fake view, over files in a folder of its own. Its draws take the seeds 1, 2, 3, ...
// so that a run repeats, unless a test hands in its own source of seeds.
class TDrill {
public:
    explicit TDrill(quiz::TQuiz::TSeedSource seeds = {}, std::string decimalSeparator = ".")
        : Quiz(View, seeds ? std::move(seeds) : quiz::TQuiz::TSeedSource([this] { return Seed++; }),
               std::move(decimalSeparator))
    {
    }

    // Starts a check or an exam; the file dialog answers the path, or is cancelled without one.
    void Start(quiz::TQuizMode mode, const std::optional<std::string>& path)
    {
        View.DialogAnswers.push_back(path);
        if (mode == quiz::TQuizMode::qmCheck)
            Quiz.Abfragen1Click();
        else
            Quiz.Prfung1Click();
    }
    // A check or an exam over a file of the given bytes, named words.txt.
    void StartCheck(const std::string& bytes) { Start(quiz::TQuizMode::qmCheck, Dir.Write("words.txt", bytes)); }
    void StartExam(const std::string& bytes) { Start(quiz::TQuizMode::qmExam, Dir.Write("words.txt", bytes)); }

    // Types the answer and presses Enter.
    void Answer(const std::string& typed)
    {
        View.Answer = typed;
        Quiz.EnglischKeyDown(quiz::TKey::Enter);
    }
    // For a file of NumberedDatasets: the solution of the question on show, and an answer that is right or not.
    std::string NumberedSolutionOnShow() const { return NumberedSolution(View.Text(quiz::TDisplay::Deutsch)); }
    void AnswerNumbered(bool right) { Answer(right ? NumberedSolutionOnShow() : "wrong"); }

    TTempDir Dir;
    TFakeView View;
    std::uint64_t Seed = 1;
    quiz::TQuiz Quiz;
};

}  // namespace testing_support
