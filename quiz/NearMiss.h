// Names the kind of a near miss, so that a learner sees, and a screen-reader user hears, why an answer
// that looks or sounds right was wrong. The verdict stays the byte comparison's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quiz/AskView.h"

namespace quiz {

// "Only capital letters differ." and the like, in the encoding, when the typed characters differ from the solution
// only in capital letters, in accents and other marks on letters, in spaces (saying where), in "ß" written as "ss",
// in dotted and dotless "i", in final and medial sigma, in ligatures written as letters, in the forms of apostrophes,
// quotes or dashes, or in letters of another script that look the same (saying which); empty otherwise. Where the
// file cut the solution (solutionCut) and the typed characters go on past it, the line says so.
// A letter is not an accented form of another unless Unicode composes it so ("ł" is not "l"), and two
// different marks below the same letter make different letters (Romanian "ș" is not Turkish "ş").
std::string NearMissKind(std::string_view solution, TEncoding encoding, const std::vector<TTypedCharacter>& typed,
                         bool solutionCut);

}  // namespace quiz
