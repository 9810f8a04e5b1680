// What the quiz needs from a window: four display texts, the answer box, messages and the file dialog.
// Every text goes with the encoding its bytes are in, so the window alone turns bytes into characters.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vocab/TxtTable.h"

namespace quiz {

using vocab::TEncoding;

// The window's four texts, by their kept names: the question on show (Deutsch, in any language), the mode and file,
// the question number (Anzahl Fragen) and the answers right so far (Anzahl Richtige).
enum class TDisplay { Deutsch, Action, Anz_Fragen, Anz_Richtige };

// One typed character (a code point): as typed, and in the file's encoding, which may lack it.
struct TTypedCharacter {
    char32_t CodePoint = 0;
    std::optional<std::string> Encoded;
};

// Typed characters First to End (not included) differ from the solution; an empty range marks where
// characters of the solution are missing.
struct TMarkedRange {
    std::size_t First = 0;
    std::size_t End = 0;
    // The solution's characters that the range lacks, or that its typed characters stand in place of, in the
    // answer's encoding.
    std::string Missing = {};
    bool operator==(const TMarkedRange&) const = default;
};

// A wrong answer as its message shows it. The quiz compares in the file's encoding, character by
// character; the typed text goes back as code points, for it may hold characters the encoding lacks.
struct TMarkedAnswer {
    std::u32string Typed;  // as much as was compared
    std::vector<TMarkedRange> Differing;
    bool Cut = false;                      // more was typed than was compared
    TEncoding Encoding = TEncoding::Utf8;  // of the solution's characters, NearMiss and AlsoRight
    // One short line on the kind of mistake, such as "Only capital letters differ."; empty when none applies.
    std::string NearMiss = {};
    // The answers of the other lines that ask the same, such as "Also right: off, as from"; empty without any.
    std::string AlsoRight = {};
};

class IAskView {
public:
    virtual ~IAskView() = default;

    // The chosen file's path in the system's file-name bytes, or nothing when cancelled.
    virtual std::optional<std::string> RunOpenDialog() = 0;
    // Reads the chosen file: the job reads it, telling its progress after every block, and stops when the
    // progress gives false. The view runs the job once and gives back its result; it may run it on a thread
    // of its own meanwhile, so the job touches nothing of the view's. On a cancel the view may give back
    // Cancelled before the job has returned (a read can block for good), so the job owns all it touches.
    using TLoadJob = std::function<vocab::TLoadResult(const vocab::TLoadProgress& progress)>;
    virtual vocab::TLoadResult LoadFile(std::string_view name, const TLoadJob& job) = 0;
    virtual void SetText(TDisplay display, std::string_view text, TEncoding encoding) = 0;
    // The typed answer composed (NFC) and in the given encoding; nothing when it holds a character the encoding
    // lacks.
    virtual std::optional<std::string> ReadAnswer(TEncoding encoding) = 0;
    // The composed typed answer's first characters, at most limit of them.
    virtual std::vector<TTypedCharacter> ReadAnswerCharacters(TEncoding encoding, std::size_t limit) = 0;
    // Puts the text in the answer box with the cursor at its end, for a learner who asked for a hint.
    virtual void SetAnswer(std::string_view text, TEncoding encoding) = 0;
    virtual void ClearAnswer() = 0;
    virtual void EnableAnswer(bool enabled) = 0;
    virtual void FocusAnswer() = 0;
    // Modal; placed dx right of and 40 below the window's top-left corner.
    virtual void ShowInfo(std::string_view text, int dx, TEncoding encoding) = 0;
    // Like ShowInfo for the solution after a wrong answer, with the typed answer under it.
    virtual void ShowMistake(std::string_view text, TEncoding encoding, const TMarkedAnswer& answer, int dx) = 0;
    // Whether the mistakes of the last quiz can be drilled again.
    virtual void EnableRepeat(bool enabled) = 0;
    // Whether a hint can be asked for: only while a check runs.
    virtual void EnableHint(bool enabled) = 0;
    // Whether the learner may overrule the last wrong verdict: from that answer until the next one, a hint or the
    // end of the quiz.
    virtual void EnableOverrule(bool enabled) = 0;
    // The characters beyond ASCII the quiz's answers use, each in the encoding, for a learner to type by a click;
    // none while no quiz runs or when the answers need none.
    virtual void ShowLetters(const std::vector<std::string>& letters, TEncoding encoding) = 0;
    // The application's general error report; modal.
    virtual void ReportError(std::string_view text, TEncoding encoding) = 0;
};

}  // namespace quiz
