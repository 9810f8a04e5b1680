#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vocab/TxtTable.h"

using namespace vocab;

// The shipped examples are a learner's first files: each must load cleanly, in the encoding its
// name promises, with enough lines for an exam.
TEST(Examples, LoadCleanlyInTheirEncoding)
{
    struct TExample {
        std::string Name;
        TEncoding Encoding;
        std::int64_t MinCount;
    };
    const std::vector<TExample> examples = {
        {"english-german.txt", TEncoding::Utf8, 100},
        {"many-languages-utf8.txt", TEncoding::Utf8, 10},
        {"english-french-windows-1252.txt", TEncoding::Windows1252, 10},
    };
    for (const auto& example : examples) {
        TTxtTable table;
        const TLoadResult result = table.LoadTable(std::string(EXAMPLES_DIR "/") + example.Name);
        EXPECT_EQ(result.Status, TLoadStatus::Loaded) << example.Name << ": " << result.Reason;
        EXPECT_FALSE(result.HasInvalid) << example.Name;
        EXPECT_EQ(table.Encoding, example.Encoding) << example.Name;
        EXPECT_GE(table.Count, example.MinCount) << example.Name;
    }
}
