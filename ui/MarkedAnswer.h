// The "Your answer" line of a wrong answer's message: the characters that differ from the solution in
// bold and underlined, so that no colour is needed, and the differences no one could see made visible.
#pragma once

#include <QString>

#include "quiz/AskView.h"

namespace ui {

// Rich text for the message box.
QString MarkedAnswerHtml(const quiz::TMarkedAnswer& answer);
// The same in plain words for a screen reader: a differing space or tab is named, not drawn.
QString SpokenAnswer(const quiz::TMarkedAnswer& answer);

}  // namespace ui
