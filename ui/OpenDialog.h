// The file dialog that picks a vocabulary file: read-only, any name passed on for the quiz to judge, and a
// typed wildcard filtering the list as in the desktop's dialogs.
#pragma once

class QFileDialog;
class QWidget;

namespace ui {

QFileDialog* NewOpenDialog(QWidget* parent);

}  // namespace ui
