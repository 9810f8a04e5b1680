// Whether a text is UTF-8, told as its blocks arrive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ByteChunk.h"

namespace vocab {

// Validates UTF-8 block by block: strict, so no overlong forms, surrogates or code points past U+10FFFF. Every
// 64 bytes are judged at once: a lead byte asks for its continuation bytes right after it, and a text is valid when
// the bytes asked for are exactly its continuation bytes and no byte is one that UTF-8 never uses.
class TUtf8Validator {
public:
    // The next bytes, in pieces of any size.
    void Feed(const char* p, std::size_t n)
    {
        for (std::size_t at = 0; Valid && at < n; at += ChunkBytes)
            FeedChunk(p + at, std::min(ChunkBytes, n - at));
    }
    bool Complete() const { return Valid && Asked == 0; }

private:
    void FeedChunk(const char* p, std::size_t n)
    {
        const TByteChunk chunk = LoadChunk(p, n);
        const std::uint64_t high = chunk.High();
        if (high == 0 && Asked == 0)
            return;
        const std::uint64_t lead = chunk.AtLeast(0xC0);
        const std::uint64_t continuation = high & ~lead;
        // C0 and C1 could only start a character that a single byte writes.
        bool unused = chunk.AnyEqual(0xC0) || chunk.AnyEqual(0xC1);
        std::uint64_t asked = Asked | lead << 1;
        std::uint64_t askedPast = Past(Asked, 0, n) | Past(lead, 1, n);
        // Most texts in a script of their own have only two-byte characters.
        if (chunk.AnyAtLeast(0xE0) || Narrowed != 0) {
            const std::uint64_t lead3 = chunk.AtLeast(0xE0);
            const std::uint64_t lead4 = chunk.AtLeast(0xF0);
            unused = unused || chunk.AnyAtLeast(0xF5);
            asked |= lead3 << 2 | lead4 << 3;
            askedPast |= Past(lead3, 2, n) | Past(lead4, 3, n);
            CheckSecondBytes(chunk, n, continuation, lead3, lead4);
        }
        Valid = Valid && (asked & FirstBytes(n)) == continuation && !unused;
        Asked = askedPast;
    }

    // After E0, ED, F0 and F4 the next byte has a narrower range, which keeps out overlong forms, surrogates and
    // code points past U+10FFFF.
    void CheckSecondBytes(const TByteChunk& chunk, std::size_t n, std::uint64_t continuation, std::uint64_t lead3,
                          std::uint64_t lead4)
    {
        const std::uint64_t below90 = continuation & ~chunk.AtLeast(0x90);
        const std::uint64_t belowA0 = continuation & ~chunk.AtLeast(0xA0);
        const std::uint64_t leads[Narrowings] = {
            lead3 & ~chunk.AtLeast(0xE1), chunk.AtLeast(0xED) & ~chunk.AtLeast(0xEE), lead4 & ~chunk.AtLeast(0xF1),
            chunk.AtLeast(0xF4) & ~chunk.AtLeast(0xF5)};
        // The continuation bytes each of them rules out: E0 below A0, ED from A0, F0 below 90, F4 from 90.
        const std::uint64_t ruledOut[Narrowings] = {belowA0, continuation & ~belowA0, below90, continuation & ~below90};
        unsigned narrowed = 0;
        for (unsigned k = 0; k < Narrowings; ++k) {
            const std::uint64_t second = leads[k] << 1 | (Narrowed >> k & 1);
            Valid = Valid && (second & ruledOut[k]) == 0;
            narrowed |= static_cast<unsigned>(leads[k] >> (n - 1) & 1) << k;
        }
        Narrowed = narrowed;
    }

    // The bits that shifting m up by shift puts at the n-th bit or past it, moved down to start at the lowest.
    static std::uint64_t Past(std::uint64_t m, std::size_t shift, std::size_t n)
    {
        if (n < shift)
            return m << (shift - n);
        return n - shift < ChunkBytes ? m >> (n - shift) : 0;
    }

    static constexpr unsigned Narrowings = 4;

    bool Valid = true;
    std::uint64_t Asked = 0;  // continuation bytes asked for past the chunk, from its end on
    unsigned Narrowed = 0;    // which of the narrowing leads ended the chunk
};

}  // namespace vocab
