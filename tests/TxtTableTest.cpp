#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "vocab/TxtTable.h"

using namespace vocab;
using testing_support::NumberedDatasets;
using testing_support::Repeated;
using testing_support::TTempDir;

namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

TPairs Datasets(TTxtTable& table)
{
    TPairs pairs;
    for (std::int64_t i = 0; table.GotoDataset(i); ++i)
        pairs.emplace_back(table.GetQuestion(), table.GetSolution());
    return pairs;
}

const std::string Invalid(InvalidQuestion);
const std::string X255(255, 'x');
const std::string X254(254, 'x');

}  // namespace

struct TSplitCase {
    std::string Line;
    std::string Question;
    std::string Solution;
    bool Valid;
};

TEST(SplitDataset, CutsAtTheOnlyTab)
{
    const std::vector<TSplitCase> cases = {
        {"house\tHaus", "house", "Haus", true},
        {"\tHaus", "", "Haus", true},
        {"house\t", "house", "", true},
        {"\t", "", "", true},
        {" to be \t sein ", " to be ", " sein ", true},
        {"a\nb\tc", "a\nb", "c", true},
        {"one\ttwo\tthree", Invalid, "", false},
        {"no tab at all", Invalid, "", false},
        {"   ", Invalid, "", false},
        {std::string(300, 'q') + "\ts", std::string(255, 'q'), "s", true},
        {"q\t" + std::string(300, 's'), "q", std::string(255, 's'), true},
    };
    for (const auto& c : cases) {
        const TTxtDataset dataset = SplitDataset(c.Line);
        EXPECT_EQ(dataset.Question, c.Question) << c.Line;
        EXPECT_EQ(dataset.Solution, c.Solution) << c.Line;
        EXPECT_EQ(dataset.Valid, c.Valid) << c.Line;
    }
    EXPECT_EQ(InvalidQuestion.size(), 31u);
}

struct TReadCase {
    std::string Name;
    std::string Bytes;
    TPairs Expected;
    bool HasInvalid;
    TEncoding Encoding;
};

TEST(LoadTable, CutsLinesAndDatasetsByTheFileRules)
{
    const auto u = TEncoding::Utf8;
    const auto w = TEncoding::Windows1252;
    const std::vector<TReadCase> cases = {
        {"crlf with final line end", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}, false, u},
        {"cr alone", "a\tb\rc\td", {{"a", "b"}, {"c", "d"}}, false, u},
        {"lone lf is a character", "a\tb\nc", {{"a", "b\nc"}}, false, u},
        {"lf lines with two tabs", "a\tb\nc\td\n", {{Invalid, ""}}, true, u},
        {"lf after crlf starts the next line", "a\tb\r\n\nc\td", {{"a", "b"}, {"\nc", "d"}}, false, u},
        {"empty lines add nothing", "\r\n\ra\tb\r\n\r\n\rc\td\r\n", {{"a", "b"}, {"c", "d"}}, false, u},
        {"spaces make an invalid line", "a\tb\r\n  \r\nc\td", {{"a", "b"}, {Invalid, ""}, {"c", "d"}}, true, u},
        {"tab counts", "\t\r\nx\r\na\tb\tc\r\n", {{"", ""}, {Invalid, ""}, {Invalid, ""}}, true, u},
        {"ctrl-z mid-line ends the text", "a\tb\r\nc\td\x1Aignored\r\ne\tf", {{"a", "b"}, {"c", "d"}}, false, u},
        {"ctrl-z first", "\x1A" "a\tb\r\n", {}, false, u},
        {"ctrl-z right after cr", "a\tb\r\x1A\nc\td", {{"a", "b"}}, false, u},
        {"empty file", "", {}, false, u},
        {"nul bytes are characters", std::string("a\0b\tc\0", 6), {{std::string("a\0b", 3), std::string("c\0", 2)}}, false, u},
        {"long sides keep 255 bytes", std::string(300, 'x') + "\t" + std::string(300, 'y'), {{X255, std::string(255, 'y')}}, false, u},
        {"utf-8 text", "h\xC3\xA4us\tmaison\r\n", {{"h\xC3\xA4us", "maison"}}, false, u},
        {"latin-1 byte", "h\xE4us\tmaison\r\n", {{"h\xE4us", "maison"}}, false, w},
        {"overlong form", "\xC0\xAF\tx", {{"\xC0\xAF", "x"}}, false, w},
        {"surrogate", "\xED\xA0\x80\tx", {{"\xED\xA0\x80", "x"}}, false, w},
        {"sequence cut by line end", "a\xC3\r\n\xA4\tb", {{Invalid, ""}, {"\xA4", "b"}}, true, w},
        {"past U+10FFFF", "\xF4\x90\x80\x80\tx", {{"\xF4\x90\x80\x80", "x"}}, false, w},
        {"four-byte character", "\xF0\x9F\x98\x80\tx", {{"\xF0\x9F\x98\x80", "x"}}, false, u},
        {"invalid bytes after ctrl-z are not read", "a\tb\x1A\xFF", {{"a", "b"}}, false, u},
        {"utf-8 cut drops the split character",
         X254 + "\xC3\xA9\t" + X254 + "\xE2\x82\xAC",
         {{X254, X254}},
         false,
         u},
        {"utf-8 cut keeps the solution when the question shrinks", X254 + "\xC3\xA9\t\xC3\xBC", {{X254, "\xC3\xBC"}}, false, u},
        {"utf-8 character that ends at the cut stays", std::string(253, 'x') + "\xC3\xA9" + "z\tb", {{std::string(253, 'x') + "\xC3\xA9", "b"}}, false, u},
        {"utf-8 cut moves the datasets after it",
         X254 + "\xC3\xA9\tb\r\nno tab\r\nc\t\xC3\xA4\r\n",
         {{X254, "b"}, {Invalid, ""}, {"c", "\xC3\xA4"}},
         true,
         u},
        {"single-byte text cuts at 255 bytes", X254 + "\xC3\xA9\tb\r\n\xFF\t", {{X254 + "\xC3", "b"}, {"\xFF", ""}}, false, w},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        TTxtTable table;
        const TLoadResult result = table.LoadTable(dir.Write("words.txt", c.Bytes));
        ASSERT_EQ(result.Status, TLoadStatus::Loaded) << c.Name;
        EXPECT_EQ(Datasets(table), c.Expected) << c.Name;
        EXPECT_EQ(table.Count, static_cast<std::int64_t>(c.Expected.size())) << c.Name;
        EXPECT_EQ(result.HasInvalid, c.HasInvalid) << c.Name;
        EXPECT_EQ(table.Encoding, c.Encoding) << c.Name;
    }
}

// A line end, a character or a Ctrl-Z that straddles two of the reader's blocks must read alike.
TEST(LoadTable, ReadsAcrossBlockBoundaries)
{
    TTempDir dir;
    for (std::size_t pad = ReadBlockSize - 6; pad <= ReadBlockSize + 2; ++pad) {
        const std::string head(pad, 'p');
        TTxtTable table;
        table.LoadTable(dir.Write("crlf.txt", head + "\tb\r\nc\td"));
        EXPECT_EQ(Datasets(table), (TPairs{{std::string(255, 'p'), "b"}, {"c", "d"}})) << pad;

        table.LoadTable(dir.Write("utf8.txt", std::string(pad, '\r') + "\xE2\x82\xAC\t\xC3\xA4"));
        EXPECT_EQ(Datasets(table), (TPairs{{"\xE2\x82\xAC", "\xC3\xA4"}})) << pad;
        EXPECT_EQ(table.Encoding, TEncoding::Utf8) << pad;

        table.LoadTable(dir.Write("ctrlz.txt", "a\tb\r" + std::string(pad, '\r') + "\n\x1A" "c\td"));
        EXPECT_EQ(Datasets(table), (TPairs{{"a", "b"}})) << pad;
    }
}

TEST(LoadTable, KeepsOnlyTheCutSidesOfAHugeLine)
{
    TTempDir dir;
    const std::size_t side = 20 * 1024 * 1024;
    std::string bytes(side, 'q');
    bytes += '\t';
    bytes.append(side, 's');
    TTxtTable table;
    const TLoadResult result = table.LoadTable(dir.Write("huge.txt", bytes));
    ASSERT_EQ(result.Status, TLoadStatus::Loaded);
    EXPECT_EQ(Datasets(table), (TPairs{{std::string(255, 'q'), std::string(255, 's')}}));
}

TEST(TxtTable, MovesItsCursorOnlyWithinTheLoadedDatasets)
{
    TTempDir dir;
    TTxtTable table;
    EXPECT_FALSE(table.TableLoaded());
    EXPECT_FALSE(table.GotoDataset(0));
    table.LoadTable(dir.Write("three.txt", "a\t1\r\nb\t2\r\nc\t3\r\n"));
    ASSERT_TRUE(table.TableLoaded());
    EXPECT_EQ(table.Count, 3);
    EXPECT_EQ(table.GetQuestion(), "") << "the cursor rests on the empty end dataset after a load";
    EXPECT_EQ(table.GetSolution(), "");

    EXPECT_TRUE(table.GotoDataset(2));
    EXPECT_EQ(table.GetQuestion(), "c");
    EXPECT_FALSE(table.GotoDataset(3));
    EXPECT_EQ(table.GetQuestion(), "c") << "a refused move leaves the cursor";
    EXPECT_TRUE(table.GotoDataset(-5));
    EXPECT_EQ(table.GetSolution(), "1");

    table.FreeTable();
    EXPECT_FALSE(table.TableLoaded());
    EXPECT_EQ(table.GetQuestion(), "");
    EXPECT_EQ(table.GetSolution(), "");
    EXPECT_FALSE(table.GotoDataset(0));
    EXPECT_EQ(table.Count, 3) << "Count survives FreeTable";
    table.FreeTable();
    EXPECT_FALSE(table.TableLoaded());
}

TEST(TxtTable, KeepsCountAndNameWhenAFileDoesNotOpen)
{
    TTempDir dir;
    TTxtTable table;
    table.LoadTable(dir.Write("forty.txt", NumberedDatasets(40)));
    table.FreeTable();
    const std::string missing = (dir.Path / "missing.txt").string();
    const TLoadResult result = table.LoadTable(missing);
    EXPECT_EQ(result.Status, TLoadStatus::OpenFailed);
    EXPECT_EQ(result.Reason, "No such file or directory");
    EXPECT_FALSE(table.TableLoaded());
    EXPECT_EQ(table.Count, 40);
    EXPECT_EQ(table.FileName, missing);
}

TEST(TxtTable, ReplacesALoadedTable)
{
    TTempDir dir;
    TTxtTable table;
    table.LoadTable(dir.Write("one.txt", "a\t1\r\nb\t2"));
    table.GotoDataset(1);
    table.LoadTable(dir.Write("two.txt", "z\t9"));
    EXPECT_EQ(Datasets(table), (TPairs{{"z", "9"}}));
}

TEST(TxtTable, EmptyTableIsLoadedWithNoDataset)
{
    TTempDir dir;
    TTxtTable table;
    table.LoadTable(dir.Write("blank.txt", "\r\n\r\n\r"));
    EXPECT_TRUE(table.TableLoaded());
    EXPECT_EQ(table.Count, 0);
    EXPECT_FALSE(table.GotoDataset(0));
    EXPECT_EQ(table.GetQuestion(), "");
}

struct TOpenFailure {
    std::string Name;
    std::string Path;
    TLoadStatus Status;
    std::string Reason;
};

TEST(LoadTable, RefusesWhatIsNotAReadableRegularFile)
{
    TTempDir dir;
    const std::string fifo = (dir.Path / "pipe.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<TOpenFailure> cases = {
        {"missing", (dir.Path / "nope.txt").string(), TLoadStatus::OpenFailed, "No such file or directory"},
        {"directory", dir.Path.string(), TLoadStatus::OpenFailed, "Is a directory"},
        {"named pipe without writer", fifo, TLoadStatus::OpenFailed, "Not a regular file"},
        {"endless device", "/dev/zero", TLoadStatus::OpenFailed, "Not a regular file"},
        {"read fails after open", "/proc/self/mem", TLoadStatus::ReadFailed, "Input/output error"},
    };
    for (const auto& c : cases) {
        TTxtTable table;
        const TLoadResult result = table.LoadTable(c.Path);
        EXPECT_EQ(result.Status, c.Status) << c.Name;
        EXPECT_EQ(result.Reason, c.Reason) << c.Name;
        EXPECT_FALSE(table.TableLoaded()) << c.Name;
    }
}

TEST(LoadTable, RefusesATableLargerThanItsLimit)
{
    TTempDir dir;
    TTxtTable table;
    table.KeepLimit = 4096;
    const TLoadResult result = table.LoadTable(dir.Write("many.txt", Repeated("question\tsolution\r\n", 1000)));
    EXPECT_EQ(result.Status, TLoadStatus::TooLarge);
    EXPECT_FALSE(table.TableLoaded());
}

TEST(TrimSplitCharacter, DropsOnlyAnIncompleteLastCharacter)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"abc", "abc"},
        {"a\xC3", "a"},
        {"a\xC3\xA9", "a\xC3\xA9"},
        {"a\xE2\x82", "a"},
        {"a\xE2\x82\xAC", "a\xE2\x82\xAC"},
        {"a\xF0\x9F\x98", "a"},
        {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
    };
    for (const auto& [text, kept] : cases)
        EXPECT_EQ(TrimSplitCharacter(text), kept) << text;
}
