// The About box: the program's name, version and makers.
#pragma once

#include <QDialog>

#include "Design.h"

class QLabel;
class QPushButton;

namespace ui {

class TAbout : public QDialog {
    Q_OBJECT

public:
    explicit TAbout(QWidget* parent = nullptr);

private:
    void LayOut();
    void BitBtn1Click();  // OK pressed

    TDesign Design;
    // The names of the original design, numbered by kind.
    QLabel* Titel = nullptr;         // the title "Quibrell"
    QLabel* Label3 = nullptr;        // "V " and the version
    QLabel* Label1 = nullptr;        // "Written in 2026 in C++ with Qt 6"
    QLabel* Label2 = nullptr;        // "by the Quibrell developers"
    QPushButton* BitBtn1 = nullptr;  // OK, with its icon (a bitmap button)
};

}  // namespace ui
