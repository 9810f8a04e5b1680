// What the whole program runs under: the font configuration read before the QApplication is made, the rest
// set up once, right after.
#pragma once

#include <future>

namespace ui {

// Reads the desktop's font configuration on a thread of its own; wait for it before the first text is measured.
std::future<void> ReadFontConfiguration();

// The name "Quibrell" and its icon, Qt's own dialogs, and no settings kept.
void SetUpApplication();

}  // namespace ui
