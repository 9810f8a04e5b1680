// What a wrong answer got wrong: the typed characters that differ from the solution.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/AskView.h"
#include "vocab/TxtTable.h"

namespace quiz {

// Bounds the comparison's work and the message's length whatever was pasted into the answer box.
inline constexpr std::size_t MaxComparedCharacters = 2 * vocab::MaxSideLength;

// The text cut into characters: a UTF-8 sequence each, or a byte each in Windows-1252.
std::vector<std::string_view> SplitCharacters(std::string_view text, TEncoding encoding);

// Marks the typed characters outside a longest common subsequence with the solution, so that a missing,
// extra or wrong letter marks only itself. More than MaxComparedCharacters typed ones are cut. The typed
// characters come composed (NFC), and are compared with the composed solution's.
TMarkedAnswer MarkAnswer(std::string_view solution, TEncoding encoding, std::vector<TTypedCharacter> typed);

// The longest start of the typed characters that agrees with the composed solution, and the rest of the solution's
// letter after it as a reader sees it (a grapheme cluster), in the encoding; nothing when the typed characters are
// the solution already.
std::optional<std::string> HintedAnswer(std::string_view solution, TEncoding encoding,
                                        const std::vector<TTypedCharacter>& typed);

}  // namespace quiz
