// Whatever a user picks by mistake, the quiz ends in its own behaviour or a clear message,
// leaves the file as it was, and is ready for the next check.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <tuple>

#include "TestSupport.h"
#include "quiz/Quiz.h"

using namespace quiz;
using testing_support::OffsetCheckEnd;
using testing_support::OffsetExamEnd;
using testing_support::OffsetLoad;
using testing_support::Repeated;
using testing_support::StatusKiB;
using testing_support::TDrill;
using testing_support::TFakeView;
using testing_support::TMessage;
using testing_support::TTempDir;

namespace {

const TMessage SomeInvalid{"Table contains some invalid Datasets", OffsetLoad};

// How far a file gets: refused at opening, opened without a dataset, enough for a check but not for
// an exam of ten, or enough for both.
enum class TOutcome { Refused, NoDatasets, CheckOnly, Drilled };

struct THostileFile {
    std::string Name;
    std::function<std::string(const TTempDir&)> Make;  // the path the user picks
    std::vector<TMessage> Told;                        // on opening, in either mode
    TOutcome Outcome;
    std::string FirstQuestion = {};  // of the check, as the file's bytes
    TEncoding Encoding = TEncoding::Utf8;
};

// Stands for a photo: a JPEG header, then bytes of every value with CRs, LFs and TABs among them.
std::string BinaryBytes()
{
    std::mt19937 random(7);
    std::string bytes = "\xFF\xD8\xFF\xE0";
    while (bytes.size() < 64 * 1024) {
        const auto c = static_cast<char>(random() & 0xFF);
        // A Ctrl-Z would end the text early and leave most of the file untried.
        if (c != 26)
            bytes += c;
    }
    return bytes;
}

std::string MakeFifo(const TTempDir& dir, const std::string& name)
{
    const std::string path = (dir.Path / name).string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

std::string MakeSymlinkLoop(const TTempDir& dir)
{
    const auto a = dir.Path / "a.txt";
    std::filesystem::create_symlink(dir.Path / "b.txt", a);
    std::filesystem::create_symlink(a, dir.Path / "b.txt");
    return a.string();
}

const std::vector<THostileFile>& HostileFiles()
{
    using namespace std::string_literals;
    // clang-format off
    static const std::vector<THostileFile> files = {
        {"missing path", [](const TTempDir& d) { return (d.Path / "gone.txt").string(); },
         {{"Cannot open \"gone.txt\": No such file or directory", OffsetLoad}}, TOutcome::Refused},
        {"directory",
         [](const TTempDir& d) {
             std::filesystem::create_directory(d.Path / "folder.txt");
             return (d.Path / "folder.txt").string();
         },
         {{"Cannot open \"folder.txt\": Is a directory", OffsetLoad}}, TOutcome::Refused},
        {"named pipe", [](const TTempDir& d) { return MakeFifo(d, "pipe.txt"); },
         {{"Cannot open \"pipe.txt\": Not a regular file", OffsetLoad}}, TOutcome::Refused},
        {"endless device of zeros", [](const TTempDir&) { return "/dev/zero"s; },
         {{"Cannot open \"zero\": Not a regular file", OffsetLoad}}, TOutcome::Refused},
        {"endless device of random bytes", [](const TTempDir&) { return "/dev/urandom"s; },
         {{"Cannot open \"urandom\": Not a regular file", OffsetLoad}}, TOutcome::Refused},
        {"read fails after opening", [](const TTempDir&) { return "/proc/self/mem"s; },
         {{"Cannot read \"mem\": Input/output error", -1}}, TOutcome::Refused},
        {"symlink loop", MakeSymlinkLoop,
         {{"Cannot open \"a.txt\": Too many levels of symbolic links", OffsetLoad}}, TOutcome::Refused},
        {"empty file", [](const TTempDir& d) { return d.Write("empty.txt", ""); }, {}, TOutcome::NoDatasets},
        {"only line ends", [](const TTempDir& d) { return d.Write("blank.txt", "\r\n\r\n\r"); }, {}, TOutcome::NoDatasets},
        {"Ctrl-Z as the first byte", [](const TTempDir& d) { return d.Write("z.txt", "\x1A" "house\tHaus\r\n"); },
         {}, TOutcome::NoDatasets},
        {"binary bytes", [](const TTempDir& d) { return d.Write("photo.txt", BinaryBytes()); }, {SomeInvalid},
         TOutcome::Drilled, {}, TEncoding::Windows1252},
        {"NUL bytes inside question and solution",
         [](const TTempDir& d) { return d.Write("nul.txt", "ha\0us\tho\0use\r\n"s); }, {}, TOutcome::CheckOnly,
         "ha\0us"s},
        {"a million invalid lines",
         [](const TTempDir& d) { return d.Write("million.txt", Repeated("no tab here\r\n", 1'000'000)); },
         {SomeInvalid}, TOutcome::Drilled, std::string(vocab::InvalidQuestion)},
        {"invalid UTF-8 after valid UTF-8",
         [](const TTempDir& d) { return d.Write("mixed.txt", "Stra\xC3\x9F" "e\tstreet\r\n\xE9t\xE9\tsummer\r\n"); },
         {}, TOutcome::CheckOnly, "Stra\xC3\x9F" "e", TEncoding::Windows1252},
        {"a line of 20 MB without a CR",
         [](const TTempDir& d) { return d.Write("long.txt", "question\t" + std::string(20 << 20, 'a')); }, {},
         TOutcome::CheckOnly, "question"},
    };
    // clang-format on
    return files;
}

// A regular file's bytes and modification time, to show the quiz left it alone.
struct TFileState {
    std::string Bytes;
    std::int64_t ModifiedNs = 0;
    bool operator==(const TFileState&) const = default;

    static std::optional<TFileState> Of(const std::string& path)
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || path.starts_with("/proc/"))
            return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        return TFileState{{std::istreambuf_iterator<char>(in), {}},
                          info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
    }
};

class HostileFileTest : public ::testing::Test, protected TDrill {
protected:
    HostileFileTest() : TDrill([] { return 1; }) {}

    // Gives every solution as it stands in the table until the quiz ends.
    void AnswerAllRight()
    {
        while (Quiz.Table().TableLoaded()) {
            Answer(std::string(Quiz.Table().GetSolution()));
            View.Log.clear();  // a million answers would otherwise fill the log
        }
    }

    void ExpectReadyForTheNextCheck(const std::string& name)
    {
        const std::size_t told = View.Messages.size();
        Start(TQuizMode::qmCheck, Good);
        EXPECT_EQ(View.Text(TDisplay::Deutsch), "house") << name;
        EXPECT_EQ(View.Messages.size(), told) << name;
    }

    const std::string Good = Dir.Write("good.txt", "house\tHaus\r\ntree\tBaum\r\n");
};

}  // namespace

TEST_F(HostileFileTest, EveryFileEndsInTheQuizsBehaviourOrAClearMessage)
{
    const std::vector<TMessage> checkEnd = {
        {"You have finished your check with 100% correct answers.", OffsetCheckEnd}};
    const std::vector<TMessage> examEnd = {
        {"You have finished your exam with 100% (mark 6) correct answers.", OffsetExamEnd}};
    for (const auto& file : HostileFiles()) {
        const std::string path = file.Make(Dir);
        const auto before = TFileState::Of(path);
        for (const TQuizMode mode : {TQuizMode::qmCheck, TQuizMode::qmExam}) {
            const bool check = mode == TQuizMode::qmCheck;
            const std::string name = file.Name + (check ? " (check)" : " (exam)");
            // Also shows that what came before left the quiz usable.
            ExpectReadyForTheNextCheck(name);
            const auto shown = View.Texts;
            View.Messages.clear();
            Start(mode, path);

            std::vector<TMessage> told = file.Told;
            const bool starts = file.Outcome == TOutcome::Drilled || (check && file.Outcome == TOutcome::CheckOnly);
            if (file.Outcome == TOutcome::NoDatasets && check)
                told.push_back({"Table contains no Datasets", OffsetLoad});
            else if (file.Outcome != TOutcome::Refused && !starts)
                told.push_back({"Not enough words to start a exam", OffsetLoad});
            EXPECT_EQ(View.Messages, told) << name;
            ASSERT_EQ(Quiz.Table().FileName, starts ? path : Good) << name;

            if (!starts) {
                // The check that ran goes on, and the window keeps showing it.
                EXPECT_TRUE(Quiz.Table().TableLoaded()) << name;
                EXPECT_EQ(View.Texts, shown) << name;
                continue;
            }
            if (check && !file.FirstQuestion.empty()) {
                EXPECT_EQ(View.Text(TDisplay::Deutsch), file.FirstQuestion) << name;
            }
            EXPECT_EQ(View.Encodings[TDisplay::Deutsch], file.Encoding) << name;
            View.Messages.clear();
            AnswerAllRight();
            EXPECT_EQ(View.Messages, check ? checkEnd : examEnd) << name;
        }
        EXPECT_EQ(TFileState::Of(path), before) << file.Name;
    }
    ExpectReadyForTheNextCheck("after the last file");
}

namespace {

constexpr std::string_view CannotDropRoot = "cannot drop root";
constexpr std::string_view CannotResetPeak = "cannot reset the peak";

// Runs in a child process that cannot read what its owner locked away, as the user would.
std::string OpenAsAnotherUser(const std::string& unreadable, const std::string& readOnly)
{
    // As root, become nobody, with none of root's groups left to grant access.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        return std::string(CannotDropRoot);
    TFakeView view;
    TQuiz quiz(view);
    view.DialogAnswers = {unreadable, readOnly};
    quiz.Abfragen1Click();
    quiz.Abfragen1Click();
    std::string seen;
    for (const auto& message : view.Messages)
        seen += message.Text + "|";
    return seen + view.Text(TDisplay::Deutsch);
}

// What a child process wrote to its pipe, or, when it did not end cleanly, how it ended and what it wrote.
std::string RunInChild(const std::function<std::string()>& work)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string said = work();
        const bool written = ::write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return said;
    const std::string end = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                                                      ::strsignal(WTERMSIG(status)) + ")"
                                                : "exited with " + std::to_string(WEXITSTATUS(status));
    return "child " + end + " after saying \"" + said + "\"";
}

}  // namespace

TEST_F(HostileFileTest, AFileWithoutReadPermissionIsRefusedAndAReadOnlyOneIsDrilled)
{
    // The folder must let the other user reach the files; the files themselves decide.
    std::filesystem::permissions(Dir.Path, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    const std::string unreadable = Dir.Write("secret.txt", "house\tHaus\r\n");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const std::string readOnly = Dir.Write("locked.txt", "tree\tBaum\r\n");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);

    // Opening for writing would be refused too, so drilling the read-only file shows it is opened for reading only.
    const std::string seen = RunInChild([&] { return OpenAsAnotherUser(unreadable, readOnly); });
    if (seen == CannotDropRoot)
        GTEST_SKIP() << "root here may not become another user, and root reads any file";
    EXPECT_EQ(seen, "Cannot open \"secret.txt\": Permission denied|tree");
}

TEST_F(HostileFileTest, AHugeLineWithoutACrLoadsInBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow of the reserved room would be counted as the table's memory";
#endif
    // Hundreds of megabytes without a line end, sparse so that writing it costs no time.
    const std::string path = Dir.Write("huge.txt", "question\t");
    ASSERT_EQ(::truncate(path.c_str(), 300L << 20), 0);

    const std::string seen = RunInChild([&] {
        // Forget the peak the child inherited, so that only the load counts.
        std::ofstream resetPeak("/proc/self/clear_refs");
        if (!(resetPeak << "5" << std::flush))
            return std::string(CannotResetPeak);
        const long before = StatusKiB("VmHWM:");
        TFakeView view;
        TQuiz quiz(view);
        view.DialogAnswers = {path};
        quiz.Abfragen1Click();
        return view.Text(TDisplay::Deutsch) + "|" + std::to_string(view.Messages.size()) + "|" +
               std::to_string(StatusKiB("VmHWM:") - before);
    });
    if (seen == CannotResetPeak)
        GTEST_SKIP() << "/proc/self/clear_refs cannot be written here, so the peak cannot be measured";
    const std::size_t growthAt = seen.rfind('|') + 1;
    EXPECT_EQ(seen.substr(0, growthAt), "question|0|");
    EXPECT_LE(std::stol("0" + seen.substr(growthAt)), 16 * 1024) << "KiB of peak memory growth";
}

namespace {

// Lines of "question<TAB>solution" with CR LF ends, written a chunk at a time so that the test never holds them all.
std::string WriteWordFile(const TTempDir& dir, const std::string& name, int lines)
{
    const std::string path = (dir.Path / name).string();
    std::ofstream out(path, std::ios::binary);
    const std::string_view line = "question\tsolution\r\n";
    const int chunk = 50'000;
    const std::string lineChunk = Repeated(line, chunk);
    for (int left = lines; left > 0; left -= chunk)
        out << (left >= chunk ? lineChunk : Repeated(line, left));
    return path;
}

struct TLimitCase {
    std::string Name;
    std::string File;
    std::uint64_t Limit;                // bytes of address space
    bool OverInUse;                     // counted on top of what the child already uses
    std::vector<std::string> Outcomes;  // any one of them
};

}  // namespace

// As on a shared machine, in a container or in a sandbox: a load ends in a table or a message, never an abort.
TEST_F(HostileFileTest, UnderAMemoryLimitALoadEndsInATableOrAMessage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory takes terabytes of address space, so no limit on it can hold";
#endif
    // A gigabyte of zero bytes, sparse, which needs a table of one dataset; and 200 MB of word pairs.
    const std::string zeros = Dir.Write("zeros.txt", "");
    ASSERT_EQ(::truncate(zeros.c_str(), 1L << 30), 0);
    const int wordLines = 10'500'000;
    const std::string words = WriteWordFile(Dir, "words.txt", wordLines);

    const std::string zerosLoad =
        "Table contains some invalid Datasets@130|" + std::string(vocab::InvalidQuestion) + "|1/1|house";
    const std::string wordsLoad = "|question|1/" + std::to_string(wordLines) + "|house";
    const std::string noMemory = "Cannot open \"words.txt\": not enough memory@130|||house";
    const std::vector<TLimitCase> cases = {
        {"zeros under 600 MB", zeros, 600'000'000, false, {zerosLoad}},
        {"words under 600 MB", words, 600'000'000, false, {wordsLoad, noMemory}},
        // Too little for the words' texts.
        {"words under 160 MiB more than in use", words, 160 << 20, true, {noMemory}},
    };
    for (const TLimitCase& c : cases) {
        // The messages, the first question and its number, then the first question of a good file checked next.
        const std::string seen = RunInChild([&] {
            // Heap that earlier tests freed stays mapped and would be used again on top of the limit.
            const rlim_t inUse = static_cast<rlim_t>(StatusKiB("VmSize:")) * 1024 - ::mallinfo2().fordblks;
            const rlim_t limit = c.Limit + (c.OverInUse ? inUse : 0);
            const rlimit addressSpace{limit, limit};
            if (::setrlimit(RLIMIT_AS, &addressSpace) != 0)
                return std::string("cannot limit the address space");
            TFakeView view;
            TQuiz quiz(view);
            view.DialogAnswers = {c.File, Good};
            quiz.Abfragen1Click();
            std::string seen;
            for (const TMessage& message : view.Messages)
                seen += message.Text + "@" + std::to_string(message.Dx);
            seen += "|" + view.Text(TDisplay::Deutsch) + "|" + view.Text(TDisplay::Anz_Fragen);
            quiz.Abfragen1Click();
            return seen + "|" + view.Text(TDisplay::Deutsch);
        });
        std::string allowed;
        for (const std::string& outcome : c.Outcomes)
            allowed += "\n  allowed: " + outcome;
        EXPECT_TRUE(std::find(c.Outcomes.begin(), c.Outcomes.end(), seen) != c.Outcomes.end())
            << c.Name << "\n  seen:    " << seen << allowed;
    }
}

namespace {

// Limits the address space right after a load, to what it then uses and the room given: whatever comes after the
// load runs short of memory.
class TShortAfterLoadView : public TFakeView {
public:
    explicit TShortAfterLoadView(std::optional<rlim_t> room) : Room(room) {}

    vocab::TLoadResult LoadFile(std::string_view name, const TLoadJob& job) override
    {
        const vocab::TLoadResult result = TFakeView::LoadFile(name, job);
        if (Room) {
            const rlim_t limit = static_cast<rlim_t>(StatusKiB("VmSize:")) * 1024 + *Room;
            const rlimit addressSpace{limit, limit};
            Limited = ::setrlimit(RLIMIT_AS, &addressSpace) == 0;
        }
        return result;
    }

    std::optional<rlim_t> Room;
    bool Limited = false;
};

}  // namespace

// The search of a wrong answer needs 24 bytes a line; without them its lines are left out and the quiz goes on.
TEST_F(HostileFileTest, RunningShortOfMemoryAfterALoadLeavesOutTheLinesThatNeedIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory takes terabytes of address space, so no limit on it can hold";
#endif
    const std::string path = Dir.Write("many.txt", testing_support::NumberedDatasets(4'000'000) + "q0\tzero\r\n");
    const std::string lines = "That is the answer to: q5|Also right: zero";
    const std::vector<std::tuple<const char*, std::optional<rlim_t>, std::string>> cases{
        {"memory enough", std::nullopt, lines},
        // Room for a thread's stack, not for the search.
        {"no room for the search", 24 << 20, "|"},
        {"no room for a thread either", 4 << 20, "|"},
    };
    for (const auto& [name, room, said] : cases) {
        // The lines under the wrong answer's message, the question after the right one, and a check started next.
        const std::string seen = RunInChild([&, room = room] {
            // Large blocks from fresh mappings, which the limit counts, not from the free heap that earlier tests left.
            ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
            TShortAfterLoadView view(room);
            TQuiz quiz(view);
            view.DialogAnswers = {path, Good};
            quiz.Abfragen1Click();
            if (room && !view.Limited)
                return std::string("cannot limit the address space");
            view.Answer = "s5";
            quiz.EnglischKeyDown(TKey::Enter);
            if (view.MarkedAnswers.size() != 1)
                return std::string("no mistake shown");
            std::string seen = view.MarkedAnswers[0].NearMiss + "|" + view.MarkedAnswers[0].AlsoRight;
            view.Answer = "s0";
            quiz.EnglischKeyDown(TKey::Enter);
            seen += "|" + view.Text(TDisplay::Deutsch);
            quiz.Abfragen1Click();
            return seen + "|" + view.Text(TDisplay::Deutsch);
        });
        EXPECT_EQ(seen, said + "|q1|house") << name;
    }
}
