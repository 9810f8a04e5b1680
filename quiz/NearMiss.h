// Names the kind of a near miss, so that a learner sees, and a screen-reader user hears, why an answer
// that looks or sounds right was wrong. The verdict stays the byte comparison's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quiz/AskView.h"

namespace quiz {

// "Only capital letters differ." and the like when the typed characters differ from the solution only in
// capital letters, in accents and other marks on letters, or in spaces (saying where); empty otherwise.
// A letter is not an accented form of another unless Unicode composes it so ("ł" is not "l"), and two
// different marks below the same letter make different letters (Romanian "ș" is not Turkish "ş").
std::string NearMissKind(std::string_view solution, TEncoding encoding, const std::vector<TTypedCharacter>& typed);

}  // namespace quiz
