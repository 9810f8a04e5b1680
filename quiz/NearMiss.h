// Names the kind of a near miss, so that a learner sees, and a screen-reader user hears, why an answer
// that looks or sounds right was wrong. The verdict stays the byte comparison's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// Finds the dataset whose expected answer a text is, in time that does not grow with the table. The index
// is built at the first search, so a quiz without mistakes never pays for it.
class TAnswerIndex {
public:
    // The expected answer of dataset i.
    using TAnswerOf = std::function<std::string_view(std::int64_t i)>;

    // Forgets the index, for a new table or direction.
    void Clear();
    // The first of the count datasets whose answer is text.
    std::optional<std::int64_t> Find(std::int64_t count, const TAnswerOf& answerOf, std::string_view text);

private:
    void Build(std::int64_t count, const TAnswerOf& answerOf);

    struct TEntry {
        std::uint32_t Hash;
        std::uint32_t Dataset;
    };
    // Every dataset's answer by the first 16 bits of its hash, in file order within them: built in a few
    // sequential passes, where a hash table's scattered writes made the first wrong answer on a long list slow.
    std::vector<TEntry> Entries;
    // Where the entries whose hash begins with each 16 bits start, and one past the last.
    std::vector<std::uint32_t> Starts;
    bool Built = false;
};

}  // namespace quiz
