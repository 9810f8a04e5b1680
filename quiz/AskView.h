// What the quiz needs from a window: four display texts, the answer box, messages and the file dialog.
// Every text goes with the encoding its bytes are in, so the window alone turns bytes into characters.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vocab/TxtTable.h"

namespace quiz {

using vocab::TEncoding;

enum class TDisplay { Deutsch, Action, Anz_Fragen, Anz_Richtige };

class IAskView {
public:
    virtual ~IAskView() = default;

    // The chosen file's path in the system's file-name bytes, or nothing when cancelled.
    virtual std::optional<std::string> RunOpenDialog() = 0;
    // Reads the chosen file: the job reads it, telling its progress after every block, and stops when the
    // progress gives false. The view runs the job once and gives back its result; it may run it on a thread
    // of its own meanwhile, so the job touches nothing of the view's.
    using TLoadJob = std::function<vocab::TLoadResult(const vocab::TLoadProgress& progress)>;
    virtual vocab::TLoadResult LoadFile(std::string_view name, const TLoadJob& job) = 0;
    virtual void SetText(TDisplay display, std::string_view text, TEncoding encoding) = 0;
    // The typed answer in the given encoding; nothing when it holds a character the encoding lacks.
    virtual std::optional<std::string> ReadAnswer(TEncoding encoding) = 0;
    virtual void ClearAnswer() = 0;
    virtual void EnableAnswer(bool enabled) = 0;
    virtual void FocusAnswer() = 0;
    // Modal; placed dx right of and 40 below the window's top-left corner.
    virtual void ShowInfo(std::string_view text, int dx, TEncoding encoding) = 0;
    // The application's general error report; modal.
    virtual void ReportError(std::string_view text, TEncoding encoding) = 0;
};

}  // namespace quiz
