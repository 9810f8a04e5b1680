/*
 * Loads small crafted files into a TTxtTable and compares the datasets, encoding, count and load
 * status that come back with the rules for vocabulary files. Most content tests are tables of
 * name, bytes and expected pairs run by one loop, with the case name as failure message. A file
 * goes through the temporary folder into LoadTable, and a walk of the table's cursor turns it back
 * into pairs. Later tests turn to the table's life: cursor, sharing copies, reloads, refused
 * files, progress, cancelling and the size limit. They need Linux, since they lean on /proc,
 * inotify and renameat2.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "vocab/ByteChunk.h"
#include "vocab/TxtTable.h"

using namespace vocab;
using testing_support::NumberedDatasets;
using testing_support::Repeated;
using testing_support::TOpenCount;
using testing_support::TTempDir;

namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

// Walks the cursor from 0 until GotoDataset refuses, so an empty or freed table gives no pairs.
// The caller's cursor is left on the last dataset. The pairs own their strings and so outlive a
// reload of the table.
TPairs Datasets(TTxtTable& table)
{
    TPairs pairs;
    for (std::int64_t i = 0; table.GotoDataset(i); ++i)
        pairs.emplace_back(table.GetQuestion(), table.GetSolution());
    return pairs;
}

const std::string Invalid(InvalidQuestion);
// The longest side that is kept whole.
const std::string X255(255, 'x');
// One byte short of the limit, so a two-byte character after it takes bytes 255 and 256 and the
// cut falls inside it.
const std::string X254(254, 'x');

}  // namespace

// One line without its line end, and the dataset it must give. An invalid line is expected as the
// Invalid text with an empty solution.
struct TSplitCase {
    std::string Line;
    std::string Question;
    std::string Solution;
    bool Valid;
};

TEST(SplitDataset, CutsAtTheOnlyTab)
{
    // Exactly one TAB makes a line valid, even when a side or both are empty; none or two make it
    // invalid. Spaces and a lone LF are kept as characters, and a side of 300 bytes comes back
    // with its first 255.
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
    // The cases compare with the same constant the code uses, so they would not notice a changed
    // text; its length is pinned here.
    EXPECT_EQ(InvalidQuestion.size(), 31u);
}

// The bytes of a whole file and what loading it must give. Invalid lines have their own entry in
// Expected, since they count as datasets and keep their place among the valid ones.
struct TReadCase {
    std::string Name;
    std::string Bytes;
    TPairs Expected;
    bool HasInvalid;
    TEncoding Encoding;
};

namespace {

// Each case gets a fresh table but the same file name; opening the stream for writing truncates
// the file, so a shorter case sees nothing of a longer one before it. A failed ASSERT returns from
// this function and skips the remaining cases.
void ExpectReads(const std::vector<TReadCase>& cases)
{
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

}  // namespace

// A CR ends a line and takes an LF right after it along; a further LF is the first character of
// the next line, as in "\nc". Ctrl-Z ends the text wherever it stands. Some literals are written
// in two parts, such as "\x1A" "a", because a hex escape would take the following a as another
// digit.
TEST(LoadTable, CutsLinesAndDatasetsByTheFileRules)
{
    // One sequence that is not valid UTF-8 makes the whole text Windows-1252, and that changes the
    // cut: X254 plus C3 A9 is 256 bytes, of which UTF-8 keeps 254, dropping the split character,
    // while Windows-1252 keeps 255, ending in C3.
    const auto u = TEncoding::Utf8;
    const auto w = TEncoding::Windows1252;
    // clang-format off
    const std::vector<TReadCase> cases = {
        {"crlf with final line end", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}, false, u},
        {"cr alone", "a\tb\rc\td", {{"a", "b"}, {"c", "d"}}, false, u},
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
        {"half a utf-16 mark", "\xFF", {{Invalid, ""}}, true, w},
        {"a utf-16 mark counts only at the start", "x\xFF\xFE\ty", {{"x\xFF\xFE", "y"}}, false, w},
        {"a utf-8 mark is not part of the first line", "\xEF\xBB\xBFhouse\tHaus\r\n", {{"house", "Haus"}}, false, u},
        {"a utf-8 mark alone", "\xEF\xBB\xBF", {}, false, u},
        {"a utf-8 mark counts only at the start", "a\tb\n\xEF\xBB\xBF" "c\td", {{"a", "b"}, {"\xEF\xBB\xBF" "c", "d"}}, false, u},
        {"a utf-8 mark before a latin-1 text", "\xEF\xBB\xBFh\xE4us\tmaison", {{"h\xE4us", "maison"}}, false, w},
        {"two bytes of a utf-8 mark", "\xEF\xBB\tx", {{"\xEF\xBB", "x"}}, false, w},
    };
    // clang-format on
    ExpectReads(cases);
}

// Which byte ends a line depends on whether the text holds a CR anywhere before its end.
TEST(LoadTable, EndsLinesAtLfOnlyInATextWithoutCr)
{
    // One CR rewrites the lines before it too: in "a\tb\nc\td\r\ne\tf\n" everything up to the CR
    // is one line with two TABs, hence invalid, and the last LF stays in the solution "f\n". A CR
    // behind Ctrl-Z does not count, as the text has ended by then.
    const auto u = TEncoding::Utf8;
    const std::string X300(300, 'x');
    // clang-format off
    const std::vector<TReadCase> cases = {
        {"lf ends each line", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}, false, u},
        {"empty lines and a last line without an end", "\n\na\tb\n\n\nc\td", {{"a", "b"}, {"c", "d"}}, false, u},
        {"invalid lines keep their places", "a\tb\nno tab\n\t\t\nc\td",
         {{"a", "b"}, {Invalid, ""}, {Invalid, ""}, {"c", "d"}}, true, u},
        {"ctrl-z mid-line, a cr after it", "a\tb\nc\td\x1Aignored\r\ne\tf", {{"a", "b"}, {"c", "d"}}, false, u},
        {"300-byte sides", X300 + "\t" + X300 + "\nc\td\n", {{X255, X255}, {"c", "d"}}, false, u},
        {"utf-8 cut", X254 + "\xC3\xA9\tb\nc\td", {{X254, "b"}, {"c", "d"}}, false, u},
        {"lone lf inside a cr text is a character", "a\tb\nc\r\n", {{"a", "b\nc"}}, false, u},
        {"a crlf line at the end joins the lf lines", "a\tb\nc\td\r\ne\tf\n", {{Invalid, ""}, {"e", "f\n"}}, true, u},
        {"a crlf line at the start", "a\tb\r\nc\td\ne\tf", {{"a", "b"}, {Invalid, ""}}, true, u},
        {"a lone cr at the very end", "a\tb\nc\n\r", {{"a", "b\nc\n"}}, false, u},
        {"a cr in the middle", "q\nw\te\rx\ty\nz", {{"q\nw", "e"}, {"x", "y\nz"}}, false, u},
    };
    // clang-format on
    ExpectReads(cases);
}

// The kept text lies in blocks; a dataset must come back whole wherever one ends, also where an invalid line keeps
// nothing and after the UTF-8 cut has moved the datasets down their blocks.
TEST(LoadTable, KeepsDatasetsWholeAcrossTextBlocks)
{
    TTempDir dir;
    // 254 + 2 + 4 = 260 bytes. The cut at 255 would split the two-byte character, so 254 bytes are
    // expected back.
    const std::string cutSide = X254 + "\xC3\xA9" + "tail";
    for (const std::string lineEnd : {"\r\n", "\n"}) {
        std::string bytes;
        TPairs expected;
        // Measured in bytes of the file; the kept text is smaller, because lines without a TAB
        // keep nothing and long sides are cut. The number in each valid line shows at once when
        // datasets have slipped against each other.
        for (int i = 0; bytes.size() < 3 * TTextBlocks::BlockSize; ++i) {
            const std::string number = std::to_string(i);
            if (i % 7 == 0) {
                bytes += "no tab " + number;
                expected.emplace_back(Invalid, "");
            } else if (i % 7 == 1) {
                bytes += number + "\t" + cutSide;
                expected.emplace_back(number, X254);
            } else {
                // Lengths up to past the 255-byte cut, so that lines end at every place in a block.
                const std::string side((i * 37) % 300, 'q');
                // The number follows the padding, so a long side loses it from the question while
                // the solution still has it. For i = 24, 24 * 37 % 300 = 288: the question is 255
                // times q and the solution "24".
                bytes += side + number + "\t" + number;
                expected.emplace_back((side + number).substr(0, MaxSideLength), number);
            }
            bytes += lineEnd;
        }
        TTxtTable table;
        ASSERT_EQ(table.LoadTable(dir.Write("blocks.txt", bytes)).Status, TLoadStatus::Loaded);
        EXPECT_EQ(table.Encoding, TEncoding::Utf8);
        // Compared as a bool, so that a failure does not print the datasets. The length names the
        // line end: 2 for CRLF, 1 for LF.
        EXPECT_TRUE(Datasets(table) == expected) << "line end " << lineEnd.size();
    }

    // More datasets than one chunk of the index holds.
    const auto count = static_cast<int>(TDatasetEnds::ChunkSize) + 3;
    TTxtTable table;
    ASSERT_EQ(table.LoadTable(dir.Write("many.txt", NumberedDatasets(count))).Status, TLoadStatus::Loaded);
    ASSERT_EQ(table.Count, count);
    // The last two are ChunkSize + 1 and ChunkSize + 2, past what the first chunk holds. A few
    // samples are enough, since each question and solution carries its own index.
    for (const int i : {0, count / 2, count - 2, count - 1}) {
        ASSERT_TRUE(table.GotoDataset(i));
        EXPECT_EQ(table.GetQuestion(), "q" + std::to_string(i));
        EXPECT_EQ(table.GetSolution(), "s" + std::to_string(i));
    }
}

namespace {

// The bytes of a UTF-16 file with its byte-order mark.
std::string Utf16File(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Units are written one by one and not checked for pairs, so a test can make a file with a
    // lone surrogate. U+00E9 becomes E9 00 in little-endian order and 00 E9 in big-endian.
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

constexpr char16_t HighSurrogate = 0xD83D;
constexpr char16_t LowSurrogate = 0xDE00;
// U+FFFD in UTF-8, expected in place of each unit or odd byte that makes no character.
const std::string Replacement = "\xEF\xBF\xBD";

}  // namespace

// There is no encoding field, because UTF-16 text is turned into UTF-8 and the table must report
// that. Tail is added after the encoding and is the same in both byte orders; a single byte gives
// the file an odd length.
struct TUtf16Case {
    std::string Name;
    std::u16string Text;
    std::string Tail;  // raw bytes after the text
    TPairs Expected;   // in UTF-8
};

// Line ends, TABs and Ctrl-Z must be looked for in characters, not in raw bytes: U+0D0A is stored
// as 0A 0D in little-endian order and still ends no line. A lone high surrogate followed by an odd
// byte gives two replacement characters, one for each.
TEST(LoadTable, ReadsUtf16WithAMarkAsUtf8)
{
    // 128 letters of two bytes are 256 bytes in UTF-8. The cut at 255 would split the last one, so
    // 127 letters, 254 bytes, remain.
    std::u16string accents;
    for (int i = 0; i < 128; ++i)
        accents += u"\u00E9";
    std::string accentsCut;
    for (int i = 0; i < 127; ++i)
        accentsCut += "\xC3\xA9";
    // clang-format off
    const std::vector<TUtf16Case> cases = {
        {"ascii with crlf", u"house\tHaus\r\ntree\tBaum\r\n", "", {{"house", "Haus"}, {"tree", "Baum"}}},
        {"accents with lf", u"caf\u00E9\tcr\u00E8me\n\n\u00E9t\u00E9\tsummer", "",
         {{"caf\xC3\xA9", "cr\xC3\xA8me"}, {"\xC3\xA9t\xC3\xA9", "summer"}}},
        {"cyrillic", u"\u043C\u0438\u0440\t\u0434\u0440\u0443\u0433\r\n", "",
         {{"\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\xB4\xD1\x80\xD1\x83\xD0\xB3"}}},
        {"outside the bmp", u"\U0001F600\tsmile", "", {{"\xF0\x9F\x98\x80", "smile"}}},
        {"lone lf in a cr text", u"a\tb\nc\rd\te", "", {{"a", "b\nc"}, {"d", "e"}}},
        {"unpaired high surrogate", u"a" + std::u16string(1, HighSurrogate) + u"\tb", "", {{"a" + Replacement, "b"}}},
        {"unpaired low surrogate", std::u16string(1, LowSurrogate) + u"\tb", "", {{Replacement, "b"}}},
        {"swapped surrogates", u"\t" + std::u16string{LowSurrogate, HighSurrogate}, "",
         {{"", Replacement + Replacement}}},
        {"high surrogate at the end", u"a\tb" + std::u16string(1, HighSurrogate), "", {{"a", "b" + Replacement}}},
        {"odd length", u"a\tb", "\x41", {{"a", "b" + Replacement}}},
        {"high surrogate and odd byte at the end", u"a\tb" + std::u16string(1, HighSurrogate), "\x41",
         {{"a", "b" + Replacement + Replacement}}},
        {"U+001A ends the text", u"a\tb\x1A" u"c\td", "", {{"a", "b"}}},
        {"bytes 0A, 0D and 1A inside a character", u"\u0D0A\t\u011A", "", {{"\xE0\xB4\x8A", "\xC4\x9A"}}},
        {"a side cut between characters", accents + u"\tb", "", {{accentsCut, "b"}}},
        {"only the mark", u"", "", {}},
    };
    // clang-format on
    TTempDir dir;
    for (const auto& c : cases) {
        for (const bool bigEndian : {false, true}) {
            const std::string name = c.Name + (bigEndian ? " (big-endian)" : " (little-endian)");
            TTxtTable table;
            const TLoadResult result = table.LoadTable(dir.Write("utf16.txt", Utf16File(c.Text, bigEndian) + c.Tail));
            ASSERT_EQ(result.Status, TLoadStatus::Loaded) << name;
            EXPECT_EQ(Datasets(table), c.Expected) << name;
            EXPECT_EQ(table.Encoding, TEncoding::Utf8) << name;
        }
    }
}

// The flags are expected for each dataset in file order. An invalid line has false for both,
// however long it is, as it has no sides to shorten.
struct TCutCase {
    std::string Name;
    std::string Bytes;
    std::vector<std::pair<bool, bool>> Cut;  // each dataset's question and solution
};

// Which sides lost bytes to the cut, so that a quiz can tell the learner: lines whole in a block and across blocks,
// a cut between characters, and lines cut at LF that a CR makes one.
TEST(LoadTable, KnowsWhichSidesTheCutShortened)
{
    // A side of exactly 255 bytes is not cut. In the case across a block, the first line ends 47
    // bytes before the block does, so the 300-byte question after it runs over the boundary. In
    // the case with the late CR, the long side ends up in a line with two TABs, so its flag must
    // go again.
    const std::string longSide(300, 'x');
    const std::vector<TCutCase> cases = {
        {"whole lines",
         "a\t" + longSide + "\r\n" + longSide + "\tb\r\n" + X255 + "\t" + X255 + "\r\nno tab " + longSide + "\r\n" +
             longSide + "\t" + longSide,
         {{false, true}, {true, false}, {false, false}, {false, false}, {true, true}}},
        {"a cut between characters",
         "a\t" + X254 + "\xC3\xA9" + "\r\n" + X254 + "\xC3\xA9\tb",
         {{false, true}, {true, false}}},
        {"lines across a block",
         std::string(ReadBlockSize - 50, 'q') + "\ts\n" + longSide + "\tt\nu\t" + longSide + "\n" +
             std::string(ReadBlockSize, 'v') + "\tw",
         {{true, false}, {true, false}, {false, true}, {true, false}}},
        {"lines cut at LF, then a CR in the next block",
         "a\tb\nc\t" + longSide + "\n" + std::string(ReadBlockSize, 'p') + "\rd\te",
         {{false, false}, {false, false}}},
        {"one line after a CR", "a\t" + longSide + "\nb c\r\n", {{false, true}}},
    };
    TTempDir dir;
    for (const TCutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTxtTable table;
        ASSERT_EQ(table.LoadTable(dir.Write("cut.txt", c.Bytes)).Status, TLoadStatus::Loaded);
        std::vector<std::pair<bool, bool>> cut;
        // The flags belong to the dataset under the cursor, so they are read between two moves.
        for (std::int64_t i = 0; table.GotoDataset(i); ++i)
            cut.emplace_back(table.QuestionCut(), table.SolutionCut());
        EXPECT_EQ(cut, c.Cut);
    }
}

// A line end, a character or a Ctrl-Z that straddles two of the reader's blocks, or two of the 64-byte pieces it
// looks at at once, must read alike.
TEST(LoadTable, ReadsAcrossBlockBoundaries)
{
    // The small pads slide the text through the first pieces byte by byte, the second range
    // through the end of the first block.
    std::vector<std::size_t> pads;
    for (std::size_t pad = 0; pad <= 2 * ChunkBytes + 2; ++pad)
        pads.push_back(pad);
    // For "\tb\r\n" behind the pad, ReadBlockSize - 3 puts the CR last in its block and the LF
    // first in the next. Starting at - 6 leaves room for the Ctrl-Z text, whose 1A lies 5 bytes
    // past its pad: it is then the last byte of the block.
    for (std::size_t pad = ReadBlockSize - 6; pad <= ReadBlockSize + 2; ++pad)
        pads.push_back(pad);
    TTempDir dir;
    for (const std::size_t pad : pads) {
        const std::string head(pad, 'p');
        TTxtTable table;
        table.LoadTable(dir.Write("crlf.txt", head + "\tb\r\nc\td"));
        // The padding is the question itself, so it is cut at the limit; with no padding the
        // question is empty but the line still valid.
        EXPECT_EQ(Datasets(table), (TPairs{{std::string(std::min(pad, MaxSideLength), 'p'), "b"}, {"c", "d"}})) << pad;

        // Leading CRs are empty lines and add no dataset, so they move the characters along
        // without changing what is expected.
        table.LoadTable(dir.Write("utf8.txt", std::string(pad, '\r') + "\xE2\x82\xAC\t\xC3\xA4"));
        EXPECT_EQ(Datasets(table), (TPairs{{"\xE2\x82\xAC", "\xC3\xA4"}})) << pad;
        EXPECT_EQ(table.Encoding, TEncoding::Utf8) << pad;

        // The LF belongs to the CR before it, so Ctrl-Z comes at the start of a line and nothing
        // after it may appear.
        table.LoadTable(dir.Write("ctrlz.txt", "a\tb\r" + std::string(pad, '\r') +
                                                   "\n\x1A"
                                                   "c\td"));
        EXPECT_EQ(Datasets(table), (TPairs{{"a", "b"}})) << pad;

        // Until the CR, the lines cut at LF were one line.
        table.LoadTable(dir.Write("late-cr.txt", "x\ty\nz" + std::string(pad, '\n') + "\rc\td"));
        // The CR turns the LFs into characters of the solution. "y\nz" takes 3 of the 255 bytes,
        // which leaves room for 252 LFs of the pad.
        EXPECT_EQ(Datasets(table),
                  (TPairs{{"x", "y\nz" + std::string(std::min<std::size_t>(pad, 252), '\n')}, {"c", "d"}}))
            << pad;

        // Half as many units, since each takes two bytes; an odd pad therefore repeats the file of
        // the even one before it.
        table.LoadTable(dir.Write("utf16.txt", Utf16File(std::u16string(pad / 2, u'\r') + u"\U0001F600\tb", false)));
        EXPECT_EQ(Datasets(table), (TPairs{{"\xF0\x9F\x98\x80", "b"}})) << pad;

        // Lines after the first, so that the pad moves them against the pieces also in a text with CRs.
        for (const std::string end : {"\r\n", "\n"}) {
            table.LoadTable(
                dir.Write("lines.txt", "0\t1" + end + head + end + "a\tb" + end + "no\ttab\t" + end + end + "c\td"));
            // The line with two TABs is invalid, and the empty line after it adds nothing.
            TPairs lines = {{"0", "1"}, {"a", "b"}, {Invalid, ""}, {"c", "d"}};
            // Without a pad the second line is empty and adds no dataset; with one it is text
            // without a TAB and so an invalid line in second place.
            if (pad > 0)
                lines.insert(lines.begin() + 1, {Invalid, ""});
            EXPECT_EQ(Datasets(table), lines) << pad << " line end " << end.size();
        }
    }
}

TEST(LoadTable, KeepsOnlyTheCutSidesOfAHugeLine)
{
    TTempDir dir;
    // 20 MiB a side, so that the TAB and the line's end lie many blocks after its start. Only the
    // first 255 bytes of each side may come back.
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
    // Nothing has been loaded yet, so even index 0 is refused.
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
    // A negative index is not refused but goes to the first dataset; only an index past the end
    // fails.
    EXPECT_TRUE(table.GotoDataset(-5));
    EXPECT_EQ(table.GetSolution(), "1");

    table.FreeTable();
    EXPECT_FALSE(table.TableLoaded());
    EXPECT_EQ(table.GetQuestion(), "");
    EXPECT_EQ(table.GetSolution(), "");
    // Count is still 3 here, so it does not tell whether there are datasets to go to; TableLoaded
    // does.
    EXPECT_FALSE(table.GotoDataset(0));
    EXPECT_EQ(table.Count, 3) << "Count survives FreeTable";
    // Freeing a table that is already free must change nothing.
    table.FreeTable();
    EXPECT_FALSE(table.TableLoaded());
}

// A reader on another thread holds a copy; the quiz frees or reloads its own table whenever it likes.
TEST(TxtTable, ASharingCopyKeepsItsBytesAndCursorWhenTheTableIsFreedOrReloaded)
{
    TTempDir dir;
    TTxtTable table;
    table.LoadTable(dir.Write("many.txt", NumberedDatasets(100'000)));
    ASSERT_TRUE(table.GotoDataset(7));
    // All of this runs on one thread: it checks who owns the bytes and the cursor, not access at
    // the same time.
    TTxtTable copy = table.SharingCopy();
    EXPECT_TRUE(copy.GotoDataset(99'999));
    EXPECT_EQ(table.GetQuestion(), "q7") << "each keeps its own cursor";
    // Both the free and the reload happen while the copy lives. The copy must go on reading the
    // old 100,000 datasets, the table only the new one.
    table.FreeTable();
    table.LoadTable(dir.Write("other.txt", "a\tb\r\n"));
    EXPECT_EQ(copy.GetQuestion(), "q99999");
    // DatasetAt takes an index and works without the cursor. An index past the end gives an empty
    // question instead of a failure.
    EXPECT_EQ(copy.DatasetAt(0).Solution, "s0");
    EXPECT_EQ(copy.DatasetAt(100'000).Question, "") << "past the end";
    EXPECT_EQ(table.DatasetAt(0).Question, "a");
}

// After a failed open FileName already names the file that was tried, while Count still comes from
// the last successful load. Read Count together with TableLoaded.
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
    // The cursor stands at an index the next file does not have. Its one dataset must replace the
    // two old ones, not join them.
    table.GotoDataset(1);
    table.LoadTable(dir.Write("two.txt", "z\t9"));
    EXPECT_EQ(Datasets(table), (TPairs{{"z", "9"}}));
}

// A file of nothing but line ends loads successfully: TableLoaded is true with a Count of 0. A
// caller must ask for both before it shows a question.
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

// Status tells a file refused at opening from one that fails while it is read. Reason is compared
// word for word, with the system's error text or the loader's own "Not a regular file".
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
    // The pipe has no writer, so a plain blocking open for reading would wait for one and hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero would never reach an end. /proc/self/mem does open, but reading from its start
    // fails, which gives the one case of ReadFailed.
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

// Opening a device may set it off, and opening a pipe lets a writer waiting for a reader go on.
TEST(LoadTable, RefusesAPipeOrAFolderWithoutOpeningIt)
{
    TTempDir dir;
    const std::string fifo = (dir.Path / "pipe.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir.Path / "folder.txt").string();
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (const std::string& path : {fifo, folder}) {
        // The watch has to be in place before the load, or an open would go unseen.
        TOpenCount opens({path});
        ASSERT_TRUE(opens.Watching()) << path;
        TTxtTable table;
        EXPECT_EQ(table.LoadTable(path).Status, TLoadStatus::OpenFailed) << path;
        // The test's own open after this needs O_NONBLOCK, as the pipe still has no writer.
        EXPECT_EQ(opens.Take(), 0) << path;
        // The watch does see an open.
        ::close(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
        EXPECT_GT(opens.Take(), 0) << path;
    }
}

// A link that points now at a file, now at a pipe or a device, while it is loaded: what was looked at is what gets
// opened, so neither the pipe nor the device is ever opened.
TEST(LoadTable, NeverOpensAPipeOrADeviceALinkFlipsTo)
{
    TTempDir dir;
    const std::string file = dir.Write("words.txt", "a\t1");
    std::vector<std::string> watched{(dir.Path / "pipe").string()};
    ASSERT_EQ(::mkfifo(watched[0].c_str(), 0600), 0);
    // A device of its own, so that no other program's opens are counted; making one takes privileges.
    const std::string device = (dir.Path / "null").string();
    // Where mknod is refused, the test goes on with the pipe alone.
    if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0)
        watched.push_back(device);
    // The watch is on the pipe and the device themselves, not on the link, so an open counts
    // whichever name it came through. The words file is not watched, because its opens are
    // expected.
    TOpenCount opens(watched);
    ASSERT_TRUE(opens.Watching());

    // Swapped in one step each, so that the link flips as often as it can.
    const std::string link = (dir.Path / "flip.txt").string();
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    // One link for each watched target. The exchange swaps two names in a single step, so the
    // flipping name always exists and a load is not refused merely because the link is missing.
    std::vector<std::string> spares;
    for (const std::string& target : watched) {
        spares.push_back(target + ".link");
        ASSERT_EQ(::symlink(target.c_str(), spares.back().c_str()), 0);
    }
    std::atomic<bool> stop = false;
    std::thread flipper([&] {
        // With two spares the link goes from the file to the pipe, the device, back to the file
        // and round again; with one it switches between file and pipe.
        for (std::size_t i = 0; !stop; ++i)
            ::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, spares[i % spares.size()].c_str(), RENAME_EXCHANGE);
    });
    int loaded = 0;
    int refused = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // No ASSERT may stand between the thread's start and its join: returning early would destroy a
    // joinable thread, which ends the program.
    while (std::chrono::steady_clock::now() < end) {
        TTxtTable table;
        const TLoadResult result = table.LoadTable(link);
        // Whatever is not Loaded counts as refused, whatever the reason.
        ++(result.Status == TLoadStatus::Loaded ? loaded : refused);
    }
    stop = true;
    // Joined before the opens are counted and before the folder and the strings that the thread
    // uses go away.
    flipper.join();

    EXPECT_EQ(opens.Take(), 0) << "in " << loaded + refused << " loads";
    // The flips did reach the loads.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

struct TProgress {
    std::uint64_t Read;
    std::uint64_t Size;
    // Needed to compare whole vectors of reports with EXPECT_EQ.
    bool operator==(const TProgress&) const = default;
};

TEST(LoadTable, TellsItsProgressAfterEveryBlock)
{
    TTempDir dir;
    const std::string threeBlocks = dir.Write("three.txt", std::string(150'000, 'x') + "\ty");
    // 150,000 letters, a TAB and one more letter.
    const std::uint64_t size = 150'002;
    std::vector<TProgress> told;
    const auto tell = [&](std::uint64_t read, std::uint64_t total) {
        told.push_back({read, total});
        return true;
    };
    TTxtTable table;
    EXPECT_EQ(table.LoadTable(threeBlocks, tell).Status, TLoadStatus::Loaded);
    // Two full blocks and a rest: Read is the running total, not the size of the last block, and
    // ends equal to Size.
    EXPECT_EQ(told, (std::vector<TProgress>{{ReadBlockSize, size}, {2 * ReadBlockSize, size}, {size, size}}));

    // A file whose size the system does not know.
    told.clear();
    EXPECT_EQ(table.LoadTable("/proc/self/status", tell).Status, TLoadStatus::Loaded);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GT(told[0].Read, 0u);
    // A size of 0 stands for unknown, so a caller that shows a percentage must not divide by it.
    EXPECT_EQ(told[0].Size, 0u);

    // Ctrl-Z ends the text within the first block.
    told.clear();
    const std::string endsEarly = dir.Write("z.txt", "a\tb\x1A" + std::string(100'000, 'x'));
    EXPECT_EQ(table.LoadTable(endsEarly, tell).Status, TLoadStatus::Loaded);
    // One report only: the text ends after three bytes, so no second block is read. Read still
    // tells the whole block, and Size the whole file of 4 + 100,000 bytes.
    EXPECT_EQ(told, (std::vector<TProgress>{{ReadBlockSize, 100'004}}));
}

TEST(LoadTable, ACancelledLoadLeavesTheTableEmpty)
{
    TTempDir dir;
    const std::string words = dir.Write("words.txt", "a\tb\r\n" + std::string(150'000, 'x'));
    TTxtTable table;
    // Loaded first, to show that a cancelled load does not bring the earlier table back.
    table.LoadTable(dir.Write("one.txt", "z\t9"));
    int calls = 0;
    // True for the first block, false for the second, so the load is cancelled after a dataset has
    // already been read.
    const TLoadResult result = table.LoadTable(words, [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
    EXPECT_EQ(result.Status, TLoadStatus::Cancelled);
    EXPECT_EQ(calls, 2) << "the load stops at the block it was cancelled in";
    EXPECT_FALSE(table.TableLoaded());
    EXPECT_FALSE(table.GotoDataset(0));
    // The same table and file load in full afterwards; the long run of x has no TAB and counts as
    // an invalid line.
    EXPECT_EQ(table.LoadTable(words).Status, TLoadStatus::Loaded);
    EXPECT_EQ(Datasets(table), (TPairs{{"a", "b"}, {Invalid, ""}}));
}

TEST(LoadTable, RefusesATableLargerThanItsLimit)
{
    TTempDir dir;
    TTxtTable table;
    table.KeepLimit = 4096;
    // 1000 lines with 17 bytes of text each, 17,000 in all, are far over the limit of 4096. The
    // table must end up empty, not filled up to the limit.
    const TLoadResult result = table.LoadTable(dir.Write("many.txt", Repeated("question\tsolution\r\n", 1000)));
    EXPECT_EQ(result.Status, TLoadStatus::TooLarge);
    EXPECT_FALSE(table.TableLoaded());
}

TEST(TrimSplitCharacter, DropsOnlyAnIncompleteLastCharacter)
{
    // The lead byte tells how long the character should be: E2 announces three bytes, so after "a"
    // the two bytes E2 82 go together, while E2 82 AC stays.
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

// An invalid line keeps nothing, also the one that opens a new block of text; what an earlier table left in that
// block's memory must not show through.
TEST(LoadTable, AnInvalidLineThatOpensABlockReadsAsInvalid)
{
    TTempDir dir;
    // Lines whose kept text fills blocks with single TABs 511 bytes apart.
    const std::string wide = dir.Write("wide.txt", Repeated(X255 + "\t" + X255 + "\r\n", 8000));
    // 97 + 2 = 99 bytes of kept text; the sum that follows goes by size().
    const std::string line100 = std::string(97, 'a') + "\tb";
    // The least number of lines whose text passes BlockSize - MaxKeptLine, so that the block has
    // no room left for a line of full length and the next one opens a new block. If that
    // difference were 1000, it would be 1000 / 99 + 1 = 11 lines, since 10 make only 990 bytes.
    const auto beforeFull = static_cast<int>((TTextBlocks::BlockSize - MaxKeptLine) / line100.size() + 1);
    const std::string crafted = dir.Write("crafted.txt", Repeated(line100 + "\r\n", beforeFull) + "no tab\r\n" +
                                                             Repeated(line100 + "\r\n", 100));
    TTxtTable table;
    // Repeated, because it is up to the allocator whether the second load gets the memory that the
    // wide table has just left.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(table.LoadTable(wide).Status, TLoadStatus::Loaded);
        ASSERT_EQ(table.LoadTable(crafted).Status, TLoadStatus::Loaded);
        // Indexes start at 0, so beforeFull is the line without a TAB that follows that many full
        // ones.
        ASSERT_TRUE(table.GotoDataset(beforeFull));
        EXPECT_EQ(table.GetQuestion(), InvalidQuestion) << round;
        EXPECT_EQ(table.GetSolution(), "") << round;
        // The line after it shares the new block and must still start at its own first byte.
        ASSERT_TRUE(table.GotoDataset(beforeFull + 1));
        EXPECT_EQ(table.GetSolution(), "b");
    }
}
