// The "Your answer" line of a wrong answer's message: the characters that differ from the solution in
// bold and underlined, so that no colour is needed, the missing ones bracketed in grey, and the differences
// no one could see made visible; under it the kind of near miss, when the quiz names one, and the other right answers.
#pragma once

#include <QPalette>
#include <QString>

#include "quiz/AskView.h"

namespace ui {

// Rich text for the message box, whose palette gives the colours.
QString MarkedAnswerHtml(const quiz::TMarkedAnswer& answer, const QPalette& palette);
// The same in plain words for a screen reader: a differing space or tab is named, not drawn, and the missing
// characters follow the answer.
QString SpokenAnswer(const quiz::TMarkedAnswer& answer);

}  // namespace ui
