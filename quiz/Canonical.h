// Canonical composition (Unicode NFC): a letter stored as a base and a combining mark and the same letter stored
// as one code point are the same text. Only canonical forms meet; compatibility forms ("ﬁ" and "fi") stay apart.
#pragma once

#include <string>
#include <string_view>

#include "vocab/TxtTable.h"

namespace quiz {

using vocab::TEncoding;

// UTF-8 below U+0300, which composition never changes, holds no byte from this one up.
inline constexpr unsigned char FirstComposingLead = 0xCC;

// Whether composing would leave the UTF-8 text as it is. Text below U+0300 is answered without a look-up.
bool IsComposed(std::string_view utf8);
std::string Composed(std::string_view utf8);
// The same for what the answer box holds; a lone surrogate stays as it is.
std::u16string Composed(std::u16string_view utf16);
// Code points composed, and decomposed (NFD): a letter as its base and its marks.
std::u32string Composed(std::u32string_view text);
std::u32string Decomposed(std::u32string_view text);

// Whether the typed answer is the solution: the same bytes, or in UTF-8 the same text once both are composed.
// Windows-1252 holds every letter in one way only, so its bytes alone decide.
bool SameAnswer(std::string_view typed, std::string_view solution, TEncoding encoding);
// The form in which SameAnswer sees a text, in room when composing changes it: two texts are the same answer when
// their forms are equal.
std::string_view ComparedForm(std::string_view text, TEncoding encoding, std::string& room);

}  // namespace quiz
