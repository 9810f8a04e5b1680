#include "TxtTable.h"

#include "ByteChunk.h"
#include "Utf8Validator.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vocab {

namespace {

constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char Tab = '\t';
constexpr char CtrlZ = 26;
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// GCC says so with a macro, clang (the fuzzer's build) with a feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// Room for a block or a chunk. Past a table's first, a whole one lies on pages of its own, which cost nothing until
// written and go back to the system when it is freed. Through malloc they would not always: once the program has freed
// a few blocks this large, glibc places the next ones on its heap, and any small allocation left between them keeps
// the heap from shrinking after the table. A small list's room and the last block's come from malloc, which has them
// at hand where fresh pages cost a fault each; so does all of it under the sanitizer, which guards malloc's edges.
template <typename T>
std::shared_ptr<T[]> Room(std::size_t count, bool first)
{
    const std::size_t bytes = count * sizeof(T);
    if (first || bytes < TTextBlocks::BlockSize || AddressSanitizer)
        return std::make_shared_for_overwrite<T[]>(count);
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return std::shared_ptr<T[]>(static_cast<T*>(pages), [bytes](T* p) { ::munmap(p, bytes); });
}

// Turns UTF-16 into UTF-8 as the blocks arrive; an unpaired surrogate, and a byte left over at the end, become U+FFFD.
class TUtf16Decoder {
public:
    explicit TUtf16Decoder(bool bigEndian) : BigEndian(bigEndian) {}

    // The UTF-8 of the next bytes; it stays valid until the next call.
    std::string_view Decode(std::string_view bytes)
    {
        Out.clear();
        for (const char byte : bytes) {
            const auto c = static_cast<unsigned char>(byte);
            if (!FirstByte) {
                FirstByte = c;
                continue;
            }
            TakeUnit(static_cast<char16_t>(BigEndian ? *FirstByte << 8 | c : c << 8 | *FirstByte));
            FirstByte.reset();
        }
        return Out;
    }

    // What a character left unfinished by the end of the file becomes.
    std::string_view Finish()
    {
        Out.clear();
        if (HighSurrogate)
            Append(Replacement);
        if (FirstByte)
            Append(Replacement);
        HighSurrogate = 0;
        FirstByte.reset();
        return Out;
    }

private:
    static constexpr char32_t Replacement = 0xFFFD;

    static bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    static bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    void TakeUnit(char16_t unit)
    {
        if (HighSurrogate) {
            const char16_t high = std::exchange(HighSurrogate, 0);
            if (IsLow(unit))
                return Append(0x10000 + ((char32_t{high} - 0xD800) << 10) + (unit - 0xDC00));
            Append(Replacement);
        }
        if (IsHigh(unit))
            HighSurrogate = unit;
        else
            Append(IsLow(unit) ? Replacement : char32_t{unit});
    }

    void Append(char32_t point)
    {
        if (point < 0x80) {
            Out += static_cast<char>(point);
        } else if (point < 0x800) {
            Out += static_cast<char>(0xC0 | point >> 6);
            Out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            Out += static_cast<char>(0xE0 | point >> 12);
            Out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            Out += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            Out += static_cast<char>(0xF0 | point >> 18);
            Out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
            Out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            Out += static_cast<char>(0x80 | (point & 0x3F));
        }
    }

    bool BigEndian;
    std::optional<unsigned char> FirstByte;  // of a unit that the block's end split
    char16_t HighSurrogate = 0;              // waiting for its low half
    std::string Out;
};

// The byte order of a text that begins with UTF-16's byte-order mark.
std::optional<bool> Utf16BigEndian(std::string_view start)
{
    if (start.starts_with("\xFF\xFE"))
        return false;
    if (start.starts_with("\xFE\xFF"))
        return true;
    return std::nullopt;
}

std::string SystemReason(int error) { return std::strerror(error); }

// Only a regular file is read.
std::optional<std::string> Refusal(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return SystemReason(EISDIR);
    if (!S_ISREG(info.st_mode))
        return "Not a regular file";
    return std::nullopt;
}

TLoadResult OpenFailure(std::string reason)
{
    TLoadResult result;
    result.Reason = std::move(reason);
    return result;
}

// Reads what the file gives, up to the block's size and no less than minimum bytes unless the file ends first;
// -1 when reading fails.
ssize_t ReadBlock(int fd, std::vector<char>& block, std::size_t minimum)
{
    std::size_t filled = 0;
    while (filled < minimum) {
        const ssize_t got = ::read(fd, block.data() + filled, block.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

// What a line keeps of itself while it is read: its first MaxSideLength bytes before and after its first TAB, and a
// second TAB if there is one, which is all that splitting the line needs.
struct TLineCut {
    // keep(p, n) takes the bytes kept.
    template <typename TKeep>
    void Add(const char* p, std::size_t n, TKeep keep)
    {
        while (n > 0 && Tabs < 2) {
            const char* tab = static_cast<const char*>(std::memchr(p, Tab, n));
            const std::size_t len = tab ? static_cast<std::size_t>(tab - p) : n;
            const std::size_t taken = std::min(len, MaxSideLength - SideLength);
            if (taken < len)
                CutSides |= 1 << Tabs;
            keep(p, taken);
            SideLength += taken;
            if (!tab)
                break;
            keep(&Tab, 1);
            ++Tabs;
            SideLength = 0;
            p = tab + 1;
            n -= len + 1;
        }
    }

    int Tabs = 0;
    std::size_t SideLength = 0;
    int CutSides = 0;  // a bit for the question, one for the solution
};

// Where TTxtTable::CutSides notes a dataset's side: 0 the question, 1 the solution.
std::uint64_t CutSideKey(std::int64_t dataset, int side)
{
    return 2 * static_cast<std::uint64_t>(dataset) + static_cast<std::uint64_t>(side);
}

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : Fd(fd) {}
    ~TFileDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Fd;
};

}  // namespace

// Cuts the text into lines and datasets as the blocks arrive, keeping at most MaxSideLength bytes of each side however
// long a line runs. Lines end at LF until a CR turns up; then the whole text before it was the first line, and lines
// end at CR from there on.
class TTableBuilder {
public:
    explicit TTableBuilder(TTxtTable& table) : Table(table) {}

    // False once the text has ended (Ctrl-Z) or the table outgrew its room for good (TooLarge).
    bool Feed(std::string_view block)
    {
        const char* p = block.data();
        std::size_t n = block.size();
        const char* end = static_cast<const char*>(std::memchr(p, CtrlZ, n));
        const bool textEnds = end != nullptr;
        if (textEnds)
            n = static_cast<std::size_t>(end - p);
        Utf8.Feed(p, n);

        if (LineEnd == Lf) {
            const char* cr = static_cast<const char*>(std::memchr(p, Cr, n));
            const std::size_t beforeCr = cr ? static_cast<std::size_t>(cr - p) : n;
            TextAsOneLine.Add(p, beforeCr, [this](const char* q, std::size_t k) { TextAsOneLineKept.append(q, k); });
            if (!cr) {
                // Cut at LF in case no CR follows; a table too large so far may still turn into one line.
                if (!TooLarge)
                    CutLines(p, n);
                return !textEnds;
            }
            EndLinesAtCr();
            p = cr;
            n -= beforeCr;
        }
        CutLines(p, n);
        return !textEnds && !TooLarge;
    }

    // False when the table does not fit.
    bool Finish()
    {
        if (TooLarge || !EndLine())
            return false;
        Table.Encoding = Utf8.Complete() ? TEncoding::Utf8 : TEncoding::Windows1252;
        if (Table.Encoding == TEncoding::Utf8 && !Table.CutSides.empty())
            DropSplitCharacters();
        Table.Text.Fit();
        return true;
    }

    bool HasInvalid = false;

private:
    // Cuts at LineEnd; where that is CR, an LF right after a CR belongs to the line end.
    void CutLines(const char* p, std::size_t n)
    {
        std::size_t start = SkipLf ? LineStartAfter(p, n, 0) : 0;
        SkipLf = false;
        // A line begun in an earlier block is ended before the lines that lie whole in this one.
        if (InLine && start < n) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p + start, LineEnd, n - start));
            if (!lineEnd) {
                AddToLine(p + start, n - start);
                return;
            }
            const auto end = static_cast<std::size_t>(lineEnd - p);
            AddToLine(p + start, end - start);
            if (!EndLine())
                return;
            start = LineStartAfter(p, n, end + 1);
        }
        CutWholeLines(p, n, start);
    }

    // Finds the line ends and TABs of 64 bytes at a time; the line left open at the block's end goes on in the next.
    void CutWholeLines(const char* p, std::size_t n, std::size_t start)
    {
        int tabs = 0;
        std::size_t firstTab = 0;
        for (std::size_t at = start / ChunkBytes * ChunkBytes; at < n; at += ChunkBytes) {
            const TByteChunk chunk = LoadChunk(p + at, std::min(ChunkBytes, n - at));
            const std::uint64_t tab = chunk.Equal(Tab);
            const std::uint64_t skipped = FirstBytes(start > at ? start - at : 0);
            for (std::uint64_t found = (tab | chunk.Equal(LineEnd)) & ~skipped; found != 0; found &= found - 1) {
                const int bit = std::countr_zero(found);
                const std::size_t i = at + static_cast<std::size_t>(bit);
                if (tab >> bit & 1) {
                    if (tabs++ == 0)
                        firstTab = i;
                    continue;
                }
                if (!AddWholeLine(p + start, i - start, tabs, firstTab - start, n - start))
                    return;
                tabs = 0;
                start = LineStartAfter(p, n, i + 1);
            }
        }
        AddToLine(p + start, n - start);
    }

    // Where the line after a line end starts: past an LF that follows a CR, also in the next block.
    std::size_t LineStartAfter(const char* p, std::size_t n, std::size_t i)
    {
        if (LineEnd != Cr)
            return i;
        if (i == n) {
            SkipLf = true;
            return i;
        }
        return p[i] == Lf ? i + 1 : i;
    }

    // A line in one block, with its TABs counted and readable bytes from its start: what is kept of it is its dataset,
    // or nothing if it is invalid.
    bool AddWholeLine(const char* line, std::size_t length, int tabs, std::size_t tab, std::size_t readable)
    {
        if (length == 0)
            return true;
        if (tabs != 1) {
            HasInvalid = true;
            return EndDataset(KeptEnd());
        }
        auto& text = Table.Text;
        text.MakeRoomForLine();
        const std::size_t solution = length - tab - 1;
        if (length <= TTextBlocks::ShortCopy && readable >= TTextBlocks::ShortCopy) {
            text.AppendShort(line, length);
        } else if (tab <= MaxSideLength && solution <= MaxSideLength) {
            text.Append(line, length);
        } else {
            text.Append(line, std::min(tab, MaxSideLength));
            text.Append(&Tab, 1);
            text.Append(line + tab + 1, std::min(solution, MaxSideLength));
            NoteCut((tab > MaxSideLength ? 1 : 0) | (solution > MaxSideLength ? 2 : 0));
        }
        return EndDataset(text.End());
    }

    // The lines cut at LF so far were not lines after all, and give back what they took.
    void EndLinesAtCr()
    {
        LineEnd = Cr;
        Table.Release();
        if (!TextAsOneLineKept.empty()) {
            Table.Text.MakeRoomForLine();
            Table.Text.Append(TextAsOneLineKept.data(), TextAsOneLineKept.size());
        }
        Table.Count = 0;
        HasInvalid = false;
        TooLarge = false;
        Line = TextAsOneLine;
        LineStart = 0;
        InLine = !TextAsOneLineKept.empty();
    }

    void StartLine()
    {
        InLine = true;
        Table.Text.MakeRoomForLine();
        LineStart = Table.Text.End();
    }

    void AddToLine(const char* p, std::size_t n)
    {
        if (n == 0)
            return;
        if (!InLine)
            StartLine();
        Line.Add(p, n, [this](const char* q, std::size_t k) { Table.Text.Append(q, k); });
    }

    bool EndLine()
    {
        if (!InLine)
            return true;
        // What was kept of a valid line is its dataset as it stands: question, TAB, solution.
        auto& text = Table.Text;
        const bool valid = SplitDataset(text.Between(LineStart, text.End())).Valid;
        if (!valid) {
            HasInvalid = true;
            text.Truncate(LineStart);
        }
        if (valid)
            NoteCut(Line.CutSides);
        InLine = false;
        Line = {};
        return EndDataset(valid ? text.End() : KeptEnd());
    }

    // The dataset being ended lost bytes of the sides in cutSides (TLineCut::CutSides) to the cut.
    void NoteCut(int cutSides)
    {
        for (int side = 0; side < 2; ++side)
            if (cutSides >> side & 1)
                Table.CutSides.push_back(CutSideKey(Table.Count, side));
    }

    // An invalid dataset ends where the one before it does, so that it is empty even where its line opened a new
    // block: between that end and the new block lies room that nothing wrote.
    std::uint64_t KeptEnd() const { return Table.Ends.Size() == 0 ? 0 : Table.Ends[Table.Ends.Size() - 1]; }

    bool EndDataset(std::uint64_t end)
    {
        auto& text = Table.Text;
        Table.Ends.PushBack(static_cast<std::uint32_t>(end));
        ++Table.Count;
        const std::uint64_t kept =
            text.Used() + Table.Ends.Size() * sizeof(std::uint32_t) + Table.CutSides.size() * sizeof(std::uint64_t);
        // The next line adds at most a whole line and its end, after a new block's unused room at worst; stop
        // before it could overflow the limit or a position.
        TooLarge = kept + MaxKeptLine + sizeof(std::uint32_t) > Table.KeepLimit ||
                   text.End() + 2 * MaxKeptLine > std::numeric_limits<std::uint32_t>::max();
        return !TooLarge;
    }

    // In a UTF-8 text a side cut at MaxSideLength may end inside a character, which nobody could type.
    // Moves every dataset down its block over the bytes dropped before it.
    void DropSplitCharacters()
    {
        auto& text = Table.Text;
        std::uint64_t kept = 0;
        std::uint64_t previousEnd = 0;
        for (std::size_t i = 0; i < Table.Ends.Size(); ++i) {
            std::uint32_t& end = Table.Ends[i];
            const TTxtDataset dataset = SplitDataset(text.Dataset(previousEnd, end));
            previousEnd = end;
            if (dataset.Valid) {
                kept = std::max(kept, TTextBlocks::BlockStart(end - 1));
                const std::string_view question = TrimSplitCharacter(dataset.Question);
                const std::string_view solution = TrimSplitCharacter(dataset.Solution);
                std::memmove(text.At(kept), question.data(), question.size());
                kept += question.size();
                *text.At(kept++) = Tab;
                std::memmove(text.At(kept), solution.data(), solution.size());
                kept += solution.size();
            }
            end = static_cast<std::uint32_t>(kept);
        }
        text.Truncate(std::max(kept, text.LastBlockStart()));
    }

    TTxtTable& Table;
    TUtf8Validator Utf8;
    char LineEnd = Lf;
    bool SkipLf = false;
    bool InLine = false;
    std::size_t LineStart = 0;
    TLineCut Line;
    bool TooLarge = false;  // for good only once lines end at CR
    // The first line if a CR turns up: all of the text so far.
    TLineCut TextAsOneLine;
    std::string TextAsOneLineKept;
};

TTxtDataset SplitDataset(std::string_view line)
{
    TTxtDataset dataset;
    const std::size_t tab = line.find(Tab);
    if (tab != std::string_view::npos && line.find(Tab, tab + 1) == std::string_view::npos) {
        dataset.Question = line.substr(0, std::min(tab, MaxSideLength));
        dataset.Solution = line.substr(tab + 1, MaxSideLength);
        dataset.Valid = true;
    } else {
        dataset.Question = InvalidQuestion;
    }
    return dataset;
}

std::string_view TrimSplitCharacter(std::string_view text)
{
    std::size_t lead = text.size();
    for (int back = 0; back < 4 && lead > 0; ++back) {
        const auto c = static_cast<unsigned char>(text[--lead]);
        if ((c & 0xC0) != 0x80) {
            const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            return text.size() - lead < length ? text.substr(0, lead) : text;
        }
    }
    return text;
}

TLoadResult TTxtTable::LoadTable(const std::string& path, const TLoadProgress& progress)
{
    FreeTable();
    TLoadResult result;
    try {
        FileName = path;
        result = ReadFile(progress);
    } catch (const std::bad_alloc&) {
        result = {};
        result.Status = TLoadStatus::OutOfMemory;
    }
    if (result.Status != TLoadStatus::Loaded) {
        Release();
        return result;
    }
    Current = Count;
    Loaded = true;
    return result;
}

TLoadResult TTxtTable::ReadFile(const TLoadProgress& progress)
{
    // Opening a device may set it off and opening a pipe waits for its writer, so nothing but a regular file is
    // opened. A path only names the file: the very file looked at is the one opened, however its links change.
    TFileDescriptor path(::open(FileName.c_str(), O_PATH | O_CLOEXEC));
    struct stat info {};
    if (path.Fd < 0 || ::fstat(path.Fd, &info) != 0)
        return OpenFailure(SystemReason(errno));
    if (auto refusal = Refusal(info))
        return OpenFailure(std::move(*refusal));
    // The descriptor's link in /proc opens the very file it holds, and is there as long as the descriptor is;
    // missing, /proc is.
    TFileDescriptor file(
        ::open(("/proc/self/fd/" + std::to_string(path.Fd)).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Fd < 0 && errno == ENOENT)
        return OpenFailure("/proc is missing, and a file is opened only through it");
    if (file.Fd < 0)
        return OpenFailure(SystemReason(errno));

    Count = 0;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    TTableBuilder builder(*this);
    std::optional<TUtf16Decoder> utf16;
    std::vector<char> block(ReadBlockSize);
    TLoadResult result;
    result.Status = TLoadStatus::Loaded;
    for (std::uint64_t read = 0;;) {
        // The first block holds a byte-order mark whole, if there is one.
        const ssize_t got = ReadBlock(file.Fd, block, read == 0 ? Utf8Mark.size() : 1);
        if (got < 0) {
            result.Status = TLoadStatus::ReadFailed;
            result.Reason = SystemReason(errno);
            return result;
        }
        if (got == 0) {
            if (utf16)
                builder.Feed(utf16->Finish());
            break;
        }
        std::string_view text(block.data(), static_cast<std::size_t>(got));
        if (read == 0) {
            if (const auto bigEndian = Utf16BigEndian(text)) {
                utf16.emplace(*bigEndian);
                text.remove_prefix(2);
            } else if (text.starts_with(Utf8Mark)) {
                // Only marks the file as UTF-8; the text itself still decides its encoding.
                text.remove_prefix(Utf8Mark.size());
            }
            // Each UTF-16 unit of two bytes becomes at most three of UTF-8.
            Text.Expect(utf16 ? size / 2 * 3 : size);
        }
        read += static_cast<std::uint64_t>(got);
        const bool more = builder.Feed(utf16 ? utf16->Decode(text) : text);
        if (progress && !progress(read, size)) {
            result.Status = TLoadStatus::Cancelled;
            return result;
        }
        if (!more)
            break;
    }
    if (!builder.Finish())
        result.Status = TLoadStatus::TooLarge;
    result.HasInvalid = builder.HasInvalid;
    return result;
}

bool TTxtTable::GotoDataset(std::int64_t i)
{
    if (!Loaded || i >= Count)
        return false;
    Current = std::max<std::int64_t>(i, 0);
    return true;
}

TTxtDataset TTxtTable::DatasetAt(std::int64_t i) const
{
    if (!Loaded || i < 0 || i >= Count)
        return {{}, {}, true};
    const auto k = static_cast<std::size_t>(i);
    return SplitDataset(Text.Dataset(k > 0 ? Ends[k - 1] : 0, Ends[k]));
}

std::string_view TTxtTable::GetQuestion() const { return DatasetAt(Current).Question; }

std::string_view TTxtTable::GetSolution() const { return DatasetAt(Current).Solution; }

bool TTxtTable::SideCut(int side) const
{
    return Loaded && Current < Count && std::ranges::binary_search(CutSides, CutSideKey(Current, side));
}

void TTxtTable::ForEachRun(const TRunVisitor& visit) const
{
    if (!Loaded)
        return;
    std::uint64_t previousEnd = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(Count);) {
        const std::uint64_t end = Ends[i];
        const std::uint64_t start = TTextBlocks::DatasetStart(previousEnd, end);
        // A run ends with its block, and with the chunk of ends that holds its first.
        const std::span<const std::uint32_t> rest = Ends.RestOfChunk(i);
        const std::uint64_t blockEnd = TTextBlocks::BlockStart(start) + TTextBlocks::BlockSize;
        const std::span<const std::uint32_t> ends(rest.begin(), std::upper_bound(rest.begin(), rest.end(), blockEnd));
        const std::uint64_t last = ends.back();
        visit(last == start ? std::string_view() : Text.Between(start, last), start, ends);
        previousEnd = last;
        i += ends.size();
    }
}

void TTxtTable::FreeTable()
{
    if (!Loaded)
        return;
    Release();
    Loaded = false;
}

void TTxtTable::Release()
{
    Text.Clear();
    Ends.Clear();
    std::vector<std::uint64_t>().swap(CutSides);
}

void TDatasetEnds::AddChunk()
{
    Chunks.push_back(Room<std::uint32_t>(ChunkSize, Chunks.empty()));
    Next = Chunks.back().get();
    ChunkEnd = Next + ChunkSize;
}

void TDatasetEnds::Clear()
{
    std::vector<std::shared_ptr<std::uint32_t[]>>().swap(Chunks);
    Size_ = 0;
    Next = ChunkEnd = nullptr;
}

void TTextBlocks::Expect(std::uint64_t bytes)
{
    FirstRoom = static_cast<std::size_t>(std::min<std::uint64_t>(bytes + MaxKeptLine, BlockSize));
}

void TTextBlocks::AddBlock()
{
    const std::size_t room = Blocks.empty() ? FirstRoom : BlockSize;
    Blocks.push_back(Room<char>(room, Blocks.empty()));
    LastRoom = room;
    const std::uint64_t start = LastBlockStart();
    Unused += start - End_;
    End_ = start;
    Cursor = Blocks.back().get();
    LineRoomEnd = Cursor + (room - MaxKeptLine + 1);
}

std::string_view TTextBlocks::Between(std::uint64_t start, std::uint64_t end) const
{
    const std::uint64_t block = start / BlockSize;
    return {Blocks[block].get() + (start - block * BlockSize), static_cast<std::size_t>(end - start)};
}

std::string_view TTextBlocks::Dataset(std::uint64_t previousEnd, std::uint64_t end) const
{
    if (end == previousEnd)
        return {};
    return Between(DatasetStart(previousEnd, end), end);
}

void TTextBlocks::Fit()
{
    const std::uint64_t used = End_ - LastBlockStart();
    if (Blocks.empty() || used == LastRoom)
        return;
    try {
        std::shared_ptr<char[]> fitted = Room<char>(used, Blocks.size() == 1);
        std::memcpy(fitted.get(), Blocks.back().get(), used);
        Blocks.back() = std::move(fitted);
        LastRoom = used;
        // No room is left for another line.
        Cursor = LineRoomEnd = Blocks.back().get() + used;
    } catch (const std::bad_alloc&) {
        // The table works as well with the room it has.
    }
}

void TTextBlocks::Clear()
{
    std::vector<std::shared_ptr<char[]>>().swap(Blocks);
    LastRoom = 0;
    End_ = 0;
    Unused = 0;
    Cursor = LineRoomEnd = nullptr;
}

}  // namespace vocab
