/*
 * Feeds a UTF-8 validator short texts that hold one sound or one broken byte sequence, and checks
 * its verdict. Each text is ASCII padding, the sequence and a tail; a fresh validator gets it in
 * two Feed calls, and Complete gives the answer for both together. The loops move the sequence
 * through and past one piece of ChunkBytes, and the split through the whole text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vocab/ByteChunk.h"
#include "vocab/Utf8Validator.h"

using namespace vocab;

namespace {

struct TCharacterCase {
    std::string Bytes;
    bool Utf8;
};

bool IsUtf8(const std::string& text, std::size_t split)
{
    TUtf8Validator validator;
    validator.Feed(text.data(), split);
    validator.Feed(text.data() + split, text.size() - split);
    return validator.Complete();
}

}  // namespace

// Every kind of character and every kind of fault, at every place in the 64-byte pieces, at the very end of the text
// or before more, with the text handed over in two blocks split anywhere.
TEST(Utf8Validator, TellsUtf8WhereverACharacterLiesAndTheBlocksSplit)
{
    // The sound cases include the edges of the allowed ranges, the broken ones lie just beyond: E0
    // A0 80 is the lowest three-byte form, E0 9F BF would be overlong, ED A0 80 a surrogate.
    const std::vector<TCharacterCase> cases = {
        {"\xC3\xA4", true},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE2\x82\xAC", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xEF\xBF\xBD", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC0\xAF", false},
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},
        {"\xC3", false},
        {"\xE2\x82", false},
        {"\xF0\x9F\x98", false},
        {"\xC3\xA4\xA4", false},
        {"\xC3\xC3\xA4", false},
    };
    for (const auto& c : cases) {
        for (std::size_t pad = 0; pad <= ChunkBytes + 4; ++pad) {
            // No tail begins with a continuation byte, so a cut-off case such as C3 cannot be
            // completed by what follows.
            for (const std::string after : {"", "z", "\xC3\xA4"}) {
                const std::string text = std::string(pad, 'a') + c.Bytes + after;
                // Both ends are included, so either block may be empty.
                for (std::size_t split = 0; split <= text.size(); ++split)
                    ASSERT_EQ(IsUtf8(text, split), c.Utf8)
                        << testing::PrintToString(c.Bytes) << " after " << pad << " bytes, then "
                        << testing::PrintToString(after) << ", split at " << split;
            }
        }
    }
}
