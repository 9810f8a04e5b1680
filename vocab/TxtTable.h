// The vocabulary table: every dataset of one file in file order, with a cursor.
// Texts stay the file's own bytes, except that UTF-16 becomes UTF-8; the table notes which encoding they read as.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vocab {

inline constexpr std::size_t MaxSideLength = 255;
// The most a line keeps while it is read: both sides and two TABs, the second of which makes it invalid.
inline constexpr std::size_t MaxKeptLine = 2 * MaxSideLength + 2;
// The reader takes the file in blocks of this size, so a line, a character or a Ctrl-Z may straddle two.
inline constexpr std::size_t ReadBlockSize = 64 * 1024;
inline constexpr std::string_view InvalidQuestion = "invalid Dataset (Solution : \"\")";

// UTF-8 when the file is UTF-16 with a byte-order mark or its whole text is valid UTF-8, otherwise one byte per
// character.
enum class TEncoding { Utf8, Windows1252 };

// A view into the line it was split from.
struct TTxtDataset {
    std::string_view Question;
    std::string_view Solution;
    bool Valid = false;
};

// One non-empty line cut at its TAB; a line without exactly one TAB becomes the placeholder.
TTxtDataset SplitDataset(std::string_view line);

// Drops a UTF-8 sequence left incomplete at the end of text by a length cut.
std::string_view TrimSplitCharacter(std::string_view text);

enum class TLoadStatus { Loaded, OpenFailed, ReadFailed, TooLarge, OutOfMemory, Cancelled };

struct TLoadResult {
    TLoadStatus Status = TLoadStatus::OpenFailed;
    std::string Reason;       // the system's words when opening or reading failed
    bool HasInvalid = false;  // some line lacked a single TAB
};

// Told after every block how many bytes were read and the file's size (0 when unknown; read passes it when the file
// grows meanwhile); giving false cancels the load.
using TLoadProgress = std::function<bool(std::uint64_t read, std::uint64_t size)>;

// The kept texts in blocks that never move once taken, so that a growing table copies nothing it holds; a long list's
// go back to the system when it is freed. A position counts BlockSize bytes for each block before its own; a line is
// kept whole in one block.
class TTextBlocks {
public:
    static constexpr std::size_t BlockSize = std::size_t{1} << 20;

    // The size of the first block, so that a small file takes no more than it needs.
    void Expect(std::uint64_t bytes);
    // Room for a whole line in the last block, or else in a new one.
    void MakeRoomForLine()
    {
        if (Cursor >= LineRoomEnd)
            AddBlock();
    }
    void Append(const char* p, std::size_t n)
    {
        std::memcpy(Cursor, p, n);
        Cursor += n;
        End_ += n;
    }
    // The same for at most ShortCopy bytes when ShortCopy bytes at p may be read: one copy of a fixed size costs less
    // than a call, and the line's room takes what lies past its end.
    static constexpr std::size_t ShortCopy = 64;
    static_assert(ShortCopy <= MaxKeptLine);
    void AppendShort(const char* p, std::size_t n)
    {
        std::memcpy(Cursor, p, ShortCopy);
        Cursor += n;
        End_ += n;
    }
    // Back to end, which lies in the last block.
    void Truncate(std::uint64_t end)
    {
        Cursor -= End_ - end;
        End_ = end;
    }
    std::uint64_t End() const { return End_; }
    // The bytes appended and kept while a load runs.
    std::uint64_t Used() const { return End_ - Unused; }
    std::uint64_t LastBlockStart() const { return Blocks.empty() ? 0 : (Blocks.size() - 1) * std::uint64_t{BlockSize}; }
    static std::uint64_t BlockStart(std::uint64_t position) { return position / BlockSize * BlockSize; }
    // The bytes from start to end, both in the block that holds start.
    std::string_view Between(std::uint64_t start, std::uint64_t end) const;
    // Where a dataset's bytes begin: where the one before it ends, or the start of its own block if that comes later.
    static std::uint64_t DatasetStart(std::uint64_t previousEnd, std::uint64_t end)
    {
        return end == previousEnd ? previousEnd : std::max(previousEnd, BlockStart(end - 1));
    }
    std::string_view Dataset(std::uint64_t previousEnd, std::uint64_t end) const;
    char* At(std::uint64_t position) { return Blocks[position / BlockSize].get() + position % BlockSize; }
    // Gives back the room the last block did not use.
    void Fit();
    void Clear();

private:
    void AddBlock();

    // Shared with the copies of a table (TTxtTable::SharingCopy), which may outlive it.
    std::vector<std::shared_ptr<char[]>> Blocks;
    std::size_t FirstRoom = BlockSize;
    std::size_t LastRoom = 0;
    std::uint64_t End_ = 0;
    std::uint64_t Unused = 0;  // positions that blocks before the last did not fill
    // Where End lies in the last block, and where that block's room for a whole line ends: each line compares the
    // two instead of looking the block up.
    char* Cursor = nullptr;
    char* LineRoomEnd = nullptr;
};

// One 32-bit end per dataset, in chunks that never move, taken and given back like the text's blocks.
class TDatasetEnds {
public:
    static constexpr std::size_t ChunkSize = std::size_t{1} << 18;

    void PushBack(std::uint32_t end)
    {
        if (Next == ChunkEnd)
            AddChunk();
        *Next++ = end;
        ++Size_;
    }
    std::size_t Size() const { return Size_; }
    std::uint32_t& operator[](std::size_t i) { return Chunks[i / ChunkSize][i % ChunkSize]; }
    std::uint32_t operator[](std::size_t i) const { return Chunks[i / ChunkSize][i % ChunkSize]; }
    // The ends from i to the end of i's chunk.
    std::span<const std::uint32_t> RestOfChunk(std::size_t i) const
    {
        return {&Chunks[i / ChunkSize][i % ChunkSize], std::min(ChunkSize - i % ChunkSize, Size_ - i)};
    }
    void Clear();

private:
    void AddChunk();

    std::vector<std::shared_ptr<std::uint32_t[]>> Chunks;
    std::size_t Size_ = 0;
    std::uint32_t* Next = nullptr;      // the next end's place in the last chunk
    std::uint32_t* ChunkEnd = nullptr;  // past the last chunk
};

// The vocabulary table (Txt: read from a text file): the datasets of one file, and a cursor on one of them.
class TTxtTable {
public:
    // Room for the kept texts and their index; a larger table is refused rather than exhausting memory.
    static constexpr std::uint64_t DefaultKeepLimit = std::uint64_t{1} << 30;
    std::uint64_t KeepLimit = DefaultKeepLimit;

    TTxtTable() = default;
    TTxtTable(TTxtTable&&) = default;
    TTxtTable& operator=(TTxtTable&&) = default;
    // A table that reads the same bytes, with a cursor of its own, for a reader on another thread: the bytes stay
    // while either table holds them, and neither changes them, since a table is loaded only into fresh blocks.
    TTxtTable SharingCopy() const { return *this; }

    bool TableLoaded() const { return Loaded; }
    TLoadResult LoadTable(const std::string& path, const TLoadProgress& progress = {});
    bool GotoDataset(std::int64_t i);
    std::string_view GetQuestion() const;
    std::string_view GetSolution() const;
    // Whether the file held more of the cursor's question, or solution, than the MaxSideLength bytes kept.
    bool QuestionCut() const { return SideCut(0); }
    bool SolutionCut() const { return SideCut(1); }
    // Dataset i, without moving the cursor; the empty one when there is none.
    TTxtDataset DatasetAt(std::int64_t i) const;
    void FreeTable();
    // Every dataset's bytes in file order, in runs that lie one after another in memory, for a pass over the whole
    // table without a look-up a dataset: a run's text holds its datasets back to back as question, TAB, solution (an
    // invalid line as nothing), and each of its ends is where a dataset ends, counted like start, the position of
    // the text's first byte.
    using TRunVisitor =
        std::function<void(std::string_view text, std::uint64_t start, std::span<const std::uint32_t> ends)>;
    void ForEachRun(const TRunVisitor& visit) const;

    std::int64_t Count = 0;  // datasets of the last load that opened its file
    std::string FileName;    // path given to the last load
    bool Loaded = false;
    std::int64_t Current = 0;  // the cursor; Count stands for the empty dataset that ends the table
    TEncoding Encoding = TEncoding::Utf8;

private:
    friend class TTableBuilder;
    TTxtTable(const TTxtTable&) = default;
    TTxtTable& operator=(const TTxtTable&) = delete;
    // The part of LoadTable that may run out of memory.
    TLoadResult ReadFile(const TLoadProgress& progress);
    bool SideCut(int side) const;
    void Release();

    // Each dataset is kept as question, TAB, solution, one after the other; an invalid line keeps nothing, which
    // splits back into the placeholder. Dataset i ends at Ends[i] and starts where dataset i - 1 ends, or at the
    // start of its own block if that comes later.
    TTextBlocks Text;
    TDatasetEnds Ends;
    // The sides cut to MaxSideLength bytes, 2 * dataset for a question and one more for a solution, in order: few
    // lists have any.
    std::vector<std::uint64_t> CutSides;
};

}  // namespace vocab
