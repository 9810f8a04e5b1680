// 64 bytes of text looked at all at once: which of them are a given byte, or at least a given value, as one bit a
// byte with the first byte in the lowest bit. The reader finds line ends and TABs and checks UTF-8 through these
// instead of byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vocab {

inline constexpr std::size_t ChunkBytes = 64;

// The bits of the first n bytes of a chunk.
constexpr std::uint64_t FirstBytes(std::size_t n)
{
    return n >= ChunkBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Byte by byte: for machines without the vector instructions below, and the yardstick that tests hold them to.
class TPlainChunk {
public:
    explicit TPlainChunk(const char* p) { std::memcpy(Bytes, p, ChunkBytes); }
    std::uint64_t Equal(unsigned char c) const
    {
        return Gather([c](unsigned char b) { return b == c; });
    }
    std::uint64_t AtLeast(unsigned char c) const
    {
        return Gather([c](unsigned char b) { return b >= c; });
    }
    std::uint64_t High() const { return AtLeast(0x80); }
    std::uint64_t Leads() const { return AtLeast(0xC0); }
    bool AnyEqual(unsigned char c) const { return Equal(c) != 0; }
    bool AnyAtLeast(unsigned char c) const { return AtLeast(c) != 0; }

private:
    template <typename TTest>
    std::uint64_t Gather(TTest test) const
    {
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < ChunkBytes; ++i)
            mask |= std::uint64_t{test(Bytes[i])} << i;
        return mask;
    }

    unsigned char Bytes[ChunkBytes];
};

#if defined(__SSE2__)
class TSse2Chunk {
public:
    explicit TSse2Chunk(const char* p) : Part{Load(p), Load(p + 16), Load(p + 32), Load(p + 48)} {}
    std::uint64_t Equal(unsigned char c) const
    {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
        return Gather([wanted](__m128i v) { return _mm_cmpeq_epi8(v, wanted); });
    }
    std::uint64_t AtLeast(unsigned char c) const
    {
        const __m128i least = _mm_set1_epi8(static_cast<char>(c));
        return Gather([least](__m128i v) { return _mm_cmpeq_epi8(_mm_max_epu8(v, least), v); });
    }
    // The bytes from 0x80 up, which are their own sign bits.
    std::uint64_t High() const
    {
        return Gather([](__m128i v) { return v; });
    }
    // The bytes from 0xC0 up, which lead a UTF-8 sequence of two bytes or more: both top bits set.
    std::uint64_t Leads() const
    {
        return Gather([](__m128i v) { return _mm_and_si128(v, _mm_add_epi8(v, v)); });
    }
    // Whether any byte is c, or at least c: one test of all 64 bytes, cheaper than the mask where a rare byte is
    // looked for.
    bool AnyEqual(unsigned char c) const
    {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
        const auto equal = [wanted](__m128i v) { return _mm_cmpeq_epi8(v, wanted); };
        const __m128i any =
            _mm_or_si128(_mm_or_si128(equal(Part[0]), equal(Part[1])), _mm_or_si128(equal(Part[2]), equal(Part[3])));
        return _mm_movemask_epi8(any) != 0;
    }
    bool AnyAtLeast(unsigned char c) const
    {
        const __m128i most = _mm_max_epu8(_mm_max_epu8(Part[0], Part[1]), _mm_max_epu8(Part[2], Part[3]));
        const __m128i least = _mm_set1_epi8(static_cast<char>(c));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(most, least), most)) != 0;
    }

private:
    static __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

    // Spelt out, since a loop here is left rolled at -O2 and costs more than the comparisons.
    template <typename TTest>
    std::uint64_t Gather(TTest test) const
    {
        const auto bits = [&test](__m128i v) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(test(v)))};
        };
        return bits(Part[0]) | bits(Part[1]) << 16 | bits(Part[2]) << 32 | bits(Part[3]) << 48;
    }

    __m128i Part[ChunkBytes / 16];
};
using TByteChunk = TSse2Chunk;
#else
using TByteChunk = TPlainChunk;
#endif

// The chunk of the n bytes at p, n at most ChunkBytes; bytes past n read as NUL, which no caller looks for.
inline TByteChunk LoadChunk(const char* p, std::size_t n)
{
    if (n == ChunkBytes)
        return TByteChunk(p);
    char padded[ChunkBytes] = {};
    std::memcpy(padded, p, n);
    return TByteChunk(padded);
}

}  // namespace vocab
