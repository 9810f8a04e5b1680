#include "TxtTable.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vocab {

namespace {

constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char Tab = '\t';
constexpr char CtrlZ = 26;

// Validates UTF-8 block by block: strict, so no overlong forms, surrogates or code points past U+10FFFF.
class TUtf8Validator {
public:
    void Feed(const unsigned char* p, std::size_t n)
    {
        std::size_t i = 0;
        while (Valid && i < n) {
            if (Need == 0) {
                // ASCII eight bytes at a time, then straight to the first byte that is not.
                while (i + 8 <= n) {
                    std::uint64_t word;
                    std::memcpy(&word, p + i, 8);
                    const std::uint64_t high = word & 0x8080808080808080ULL;
                    if (high) {
                        i += (std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high)) / 8;
                        break;
                    }
                    i += 8;
                }
                if (i == n)
                    break;
                StartSequence(p[i++]);
            } else {
                const unsigned char c = p[i++];
                if (c < Low || c > High)
                    Valid = false;
                --Need;
                Low = 0x80;
                High = 0xBF;
            }
        }
    }
    bool Complete() const { return Valid && Need == 0; }

private:
    void StartSequence(unsigned char c)
    {
        if (c < 0x80)
            return;
        if (c >= 0xC2 && c <= 0xDF)
            Expect(1, 0x80, 0xBF);
        else if (c == 0xE0)
            Expect(2, 0xA0, 0xBF);
        else if (c == 0xED)
            Expect(2, 0x80, 0x9F);
        else if (c >= 0xE1 && c <= 0xEF)
            Expect(2, 0x80, 0xBF);
        else if (c == 0xF0)
            Expect(3, 0x90, 0xBF);
        else if (c >= 0xF1 && c <= 0xF3)
            Expect(3, 0x80, 0xBF);
        else if (c == 0xF4)
            Expect(3, 0x80, 0x8F);
        else
            Valid = false;
    }
    void Expect(int need, unsigned char low, unsigned char high)
    {
        Need = need;
        Low = low;
        High = high;
    }

    bool Valid = true;
    int Need = 0;
    unsigned char Low = 0x80;
    unsigned char High = 0xBF;
};

std::string SystemReason(int error) { return std::strerror(error); }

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

// Cuts the text into lines and datasets as the blocks arrive, keeping at most
// MaxSideLength bytes of each side however long a line runs.
class TTableBuilder {
public:
    explicit TTableBuilder(TTxtTable& table) : Table(table) {}

    // False once the text has ended (Ctrl-Z) or the table outgrew its room (TooLarge).
    bool Feed(const char* p, std::size_t n)
    {
        const char* end = static_cast<const char*>(std::memchr(p, CtrlZ, n));
        const bool textEnds = end != nullptr;
        if (textEnds)
            n = static_cast<std::size_t>(end - p);
        Utf8.Feed(reinterpret_cast<const unsigned char*>(p), n);

        if (SkipLf && n > 0) {
            if (*p == Lf) {
                ++p;
                --n;
            }
            SkipLf = false;
        }
        while (n > 0) {
            const char* cr = static_cast<const char*>(std::memchr(p, Cr, n));
            if (!cr) {
                AddToLine(p, n);
                break;
            }
            const std::size_t len = static_cast<std::size_t>(cr - p);
            // Most lines lie whole in the block and are short enough to keep as they are.
            if (!InLine && len <= MaxSideLength)
                AddShortLine(p, len);
            else
                AddToLine(p, len);
            if (!EndLine())
                return false;
            p = cr + 1;
            n -= len + 1;
            if (n == 0)
                SkipLf = true;
            else if (*p == Lf) {
                ++p;
                --n;
            }
        }
        return !textEnds;
    }

    // False when the last line did not fit.
    bool Finish()
    {
        if (!EndLine())
            return false;
        Table.Encoding = Utf8.Complete() ? TEncoding::Utf8 : TEncoding::Windows1252;
        if (Table.Encoding == TEncoding::Utf8 && SomeLineLong)
            DropSplitCharacters();
        return true;
    }

    bool HasInvalid = false;
    bool TooLarge = false;

private:
    void StartLine()
    {
        InLine = true;
        LineStart = Table.Arena.size();
    }

    // No side of a line this short can be cut, so all of it is kept.
    void AddShortLine(const char* p, std::size_t n)
    {
        if (n == 0)
            return;
        StartLine();
        Table.Arena.append(p, n);
    }

    // Keeps the line's first MaxSideLength bytes before and after its first TAB, and a second TAB if
    // there is one, which is all that splitting the line needs.
    void AddToLine(const char* p, std::size_t n)
    {
        if (n == 0)
            return;
        if (!InLine)
            StartLine();
        LineLength += n;
        auto& arena = Table.Arena;
        while (n > 0 && Tabs < 2) {
            const char* tab = static_cast<const char*>(std::memchr(p, Tab, n));
            const std::size_t len = tab ? static_cast<std::size_t>(tab - p) : n;
            const std::size_t kept = std::min(len, MaxSideLength - SideLength);
            arena.append(p, kept);
            SideLength += kept;
            if (!tab)
                break;
            arena += Tab;
            ++Tabs;
            SideLength = 0;
            p = tab + 1;
            n -= len + 1;
        }
    }

    bool EndLine()
    {
        if (!InLine)
            return true;
        // What was kept of a valid line is its dataset as it stands: question, TAB, solution.
        auto& arena = Table.Arena;
        if (!SplitDataset(std::string_view(arena).substr(LineStart)).Valid) {
            HasInvalid = true;
            arena.resize(LineStart);
        }
        Table.Offsets.push_back(static_cast<std::uint32_t>(arena.size()));
        ++Table.Count;
        SomeLineLong = SomeLineLong || LineLength > MaxSideLength;
        InLine = false;
        Tabs = 0;
        SideLength = 0;
        LineLength = 0;
        const std::uint64_t kept = arena.size() + Table.Offsets.size() * sizeof(std::uint32_t);
        // The next line adds at most two sides and two TABs; stop before it could overflow.
        TooLarge = kept + 2 * MaxSideLength + 2 + sizeof(std::uint32_t) > Table.KeepLimit;
        return !TooLarge;
    }

    // In a UTF-8 text a side cut at MaxSideLength may end inside a character, which nobody could type.
    // Moves every dataset down over the bytes dropped before it.
    void DropSplitCharacters()
    {
        auto& arena = Table.Arena;
        auto& offsets = Table.Offsets;
        std::size_t kept = 0;
        for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
            const TTxtDataset dataset = SplitDataset(std::string_view(arena).substr(offsets[i], offsets[i + 1] - offsets[i]));
            offsets[i] = static_cast<std::uint32_t>(kept);
            if (!dataset.Valid)
                continue;
            const std::string_view question = TrimSplitCharacter(dataset.Question);
            const std::string_view solution = TrimSplitCharacter(dataset.Solution);
            std::memmove(arena.data() + kept, question.data(), question.size());
            kept += question.size();
            arena[kept++] = Tab;
            std::memmove(arena.data() + kept, solution.data(), solution.size());
            kept += solution.size();
        }
        offsets.back() = static_cast<std::uint32_t>(kept);
        arena.resize(kept);
    }

    TTxtTable& Table;
    TUtf8Validator Utf8;
    bool SkipLf = false;
    bool InLine = false;
    int Tabs = 0;
    std::size_t LineStart = 0;
    std::size_t SideLength = 0;
    std::uint64_t LineLength = 0;  // counted only on the slow path, where a side may be cut
    bool SomeLineLong = false;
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
    FileName = path;
    TLoadResult result;

    // Non-blocking, so that choosing a pipe cannot hang the open; only regular files are read.
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Fd < 0) {
        result.Reason = SystemReason(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(file.Fd, &info) != 0) {
        result.Reason = SystemReason(errno);
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.Reason = SystemReason(EISDIR);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.Reason = "Not a regular file";
        return result;
    }

    Count = 0;
    // Only the pages actually written count, so reserving the file's size costs no memory.
    Arena.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.st_size, KeepLimit)));
    // Every line but the last takes at least two bytes, its text and its CR.
    Offsets.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.st_size / 2 + 2, KeepLimit / sizeof(std::uint32_t))));
    Offsets.push_back(0);
    TTableBuilder builder(*this);
    std::vector<char> block(ReadBlockSize);
    result.Status = TLoadStatus::Loaded;
    std::uint64_t read = 0;
    for (;;) {
        const ssize_t got = ::read(file.Fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.Status = TLoadStatus::ReadFailed;
            result.Reason = SystemReason(errno);
            break;
        }
        if (got == 0 || !builder.Feed(block.data(), static_cast<std::size_t>(got)))
            break;
        read += static_cast<std::uint64_t>(got);
        if (progress && !progress(read, static_cast<std::uint64_t>(info.st_size))) {
            result.Status = TLoadStatus::Cancelled;
            break;
        }
    }
    if (result.Status == TLoadStatus::Loaded && (builder.TooLarge || !builder.Finish()))
        result.Status = TLoadStatus::TooLarge;
    if (result.Status != TLoadStatus::Loaded) {
        std::string().swap(Arena);
        std::vector<std::uint32_t>().swap(Offsets);
        return result;
    }
    result.HasInvalid = builder.HasInvalid;
    Current = Count;
    Loaded = true;
    return result;
}

bool TTxtTable::GotoDataset(std::int64_t i)
{
    if (!Loaded || i >= Count)
        return false;
    Current = std::max<std::int64_t>(i, 0);
    return true;
}

TTxtDataset TTxtTable::CurrentDataset() const
{
    if (!Loaded || Current >= Count)
        return {{}, {}, true};
    const auto i = static_cast<std::size_t>(Current);
    return SplitDataset(std::string_view(Arena).substr(Offsets[i], Offsets[i + 1] - Offsets[i]));
}

std::string_view TTxtTable::GetQuestion() const { return CurrentDataset().Question; }

std::string_view TTxtTable::GetSolution() const { return CurrentDataset().Solution; }

void TTxtTable::FreeTable()
{
    if (!Loaded)
        return;
    std::string().swap(Arena);
    std::vector<std::uint32_t>().swap(Offsets);
    Loaded = false;
}

}  // namespace vocab
