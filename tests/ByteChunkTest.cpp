/*
 * Holds the answers of a byte chunk, 64-bit masks with one bit per byte, against a plain loop over
 * the same bytes. One test collects patterned and random chunks and puts them through both chunk
 * types, so that the two are measured by one reference and not merely by each other. The other
 * loads chunks cut short at each length.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vocab/ByteChunk.h"

using namespace vocab;

namespace {

// What each question about a chunk means, byte by byte.
struct TExpected {
    std::uint64_t Equal = 0;
    std::uint64_t AtLeast = 0;
};

TExpected Expected(const std::string& bytes, unsigned char c)
{
    TExpected expected;
    for (std::size_t i = 0; i < ChunkBytes; ++i) {
        // Plain char may be signed; 0x80 would then compare as -128, below every ASCII byte.
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Byte i sets bit i. The comparison is widened before the shift, since an int has no room
        // for the higher places.
        expected.Equal |= std::uint64_t{b == c} << i;
        expected.AtLeast |= std::uint64_t{b >= c} << i;
    }
    return expected;
}

template <typename TChunk>
void ExpectAnswers(const std::string& bytes, const char* name)
{
    const TChunk chunk(bytes.data());
    for (const int c : {0x00, 0x09, 0x0A, 0x0D, 0x1A, 0x7F, 0x80, 0x90, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xE0, 0xED, 0xF0,
                        0xF4, 0xF5, 0xFF}) {
        const TExpected expected = Expected(bytes, static_cast<unsigned char>(c));
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_EQ(chunk.Equal(byte), expected.Equal) << name << " byte " << c;
        EXPECT_EQ(chunk.AtLeast(byte), expected.AtLeast) << name << " byte " << c;
        EXPECT_EQ(chunk.AnyEqual(byte), expected.Equal != 0) << name << " byte " << c;
        EXPECT_EQ(chunk.AnyAtLeast(byte), expected.AtLeast != 0) << name << " byte " << c;
    }
    EXPECT_EQ(chunk.High(), Expected(bytes, 0x80).AtLeast) << name;
    EXPECT_EQ(chunk.Leads(), Expected(bytes, 0xC0).AtLeast) << name;
}

}  // namespace

// Every byte value in every place of a chunk, and random chunks: the vector instructions where there are any, and the
// byte-by-byte fallback, give what the questions mean.
TEST(ByteChunk, AnswersAsItsBytesSay)
{
    std::vector<std::string> chunks;
    for (int first = 0; first < 256; first += static_cast<int>(ChunkBytes)) {
        std::string bytes;
        for (std::size_t i = 0; i < ChunkBytes; ++i)
            bytes += static_cast<char>(first + static_cast<int>(i));
        chunks.push_back(bytes);
        chunks.emplace_back(bytes.rbegin(), bytes.rend());
    }
    // The fixed seed gives the same chunks on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        std::string bytes;
        for (std::size_t k = 0; k < ChunkBytes; ++k)
            bytes += static_cast<char>(random() % 256);
        chunks.push_back(bytes);
    }
    // 'a' is 0x61, which is none of the values asked for: Equal must stay empty, while AtLeast is
    // full up to 0x1A and empty from 0x7F.
    chunks.emplace_back(ChunkBytes, 'a');
    for (const std::string& bytes : chunks) {
        ExpectAnswers<TPlainChunk>(bytes, "plain");
        ExpectAnswers<TByteChunk>(bytes, "vector");
    }
}

TEST(ByteChunk, ReadsBytesPastAShortChunkAsNul)
{
    const std::string bytes(ChunkBytes, '\t');
    for (std::size_t n = 1; n <= ChunkBytes; ++n) {
        const TByteChunk chunk = LoadChunk(bytes.data(), n);
        EXPECT_EQ(chunk.Equal('\t'), FirstBytes(n)) << n;
        // With n = 3, bits 0 to 2 belong to the tabs and all higher ones to NULs.
        EXPECT_EQ(chunk.Equal(0), ~FirstBytes(n)) << n;
    }
}
