// What the whole program runs under; called once, right after the QApplication is made.
#pragma once

namespace ui {

// The name "Quibrell" and its icon, Qt's own dialogs, and no settings kept.
void SetUpApplication();

}  // namespace ui
