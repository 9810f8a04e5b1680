// What the whole program runs under: the font configuration read before the QApplication is made, the rest
// set up once, right after.
#pragma once

#include <future>

class QLocale;
class QTranslator;

namespace ui {

// Where no session bus runs, has Qt's D-Bus (the platform theme, accessibility) start none of its own; to be called
// before any thread starts, for it sets the environment.
void StartNoSessionBus();

// Reads the desktop's font configuration on a thread of its own; wait for it before the first text is measured.
std::future<void> ReadFontConfiguration();

// The name "Quibrell" and its icon, Qt's own dialogs in the desktop's language, and no settings kept.
void SetUpApplication();

// Loads Qt's translation of its own texts (the file dialog, the standard buttons) for the locale into the
// translator and installs it; false when Qt has none for that language. The program's own texts stay English.
bool InstallQtTranslation(QTranslator& translator, const QLocale& locale);

}  // namespace ui
