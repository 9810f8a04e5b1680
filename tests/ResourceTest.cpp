// Loading and freeing tables again and again must give back every descriptor and every byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC ships the runtime but not its header; this is the sanitizer's own declaration.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "TestSupport.h"
#include "vocab/TxtTable.h"

using testing_support::StatusKiB;
using testing_support::TTempDir;
using vocab::TTxtTable;

namespace {

std::size_t OpenDescriptors()
{
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace

TEST(Resources, AThousandLoadsLeaveNoDescriptorOrMemoryBehind)
{
    TTempDir dir;
    const std::vector<std::string> paths = {
        dir.Write("words.txt", "house\tHaus\r\ntree\tBaum\r\nno tab\r\n" + std::string(1000, 'x') + "\tlong\r\n"),
        (dir.Path / "missing.txt").string(),
        dir.Path.string(),
        "/proc/self/mem",
    };
    TTxtTable table;
    const auto loadAll = [&] {
        for (const auto& path : paths) {
            table.LoadTable(path);
            table.FreeTable();
        }
        // Cancelled after its one block was read.
        table.LoadTable(paths.front(), [](std::uint64_t, std::uint64_t) { return false; });
    };
    loadAll();
    const std::size_t descriptors = OpenDescriptors();
    const std::size_t heap = HeapInUse();
    for (int i = 0; i < 1000; ++i)
        loadAll();
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_LE(HeapInUse(), heap);
}

// A learner who moves from a long list to a short one expects the program to shrink again.
TEST(Resources, AFreedTableGivesItsMemoryBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer holds freed memory back on purpose";
#endif
    TTempDir dir;
    // Grown by doubling, the text frees buffers of a few MiB: glibc then places blocks that large on its heap instead
    // of pages of their own, and a small allocation left between them would keep the heap from shrinking.
    std::string lines;
    for (int i = 0; i < 1'500'000; ++i)
        lines += "question " + std::to_string(i) + "\tanswer " + std::to_string(i) + "\r\n";
    const std::string path = dir.Write("long.txt", lines);
    std::string().swap(lines);
    const long before = StatusKiB("VmRSS:");
    TTxtTable table;
    ASSERT_EQ(table.LoadTable(path).Status, vocab::TLoadStatus::Loaded);
    table.FreeTable();
    EXPECT_LT(StatusKiB("VmRSS:"), before + 8 * 1024) << "KiB resident";
}
