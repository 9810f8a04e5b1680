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
    void BitBtn1Click();

    TDesign Design;
    QLabel* Titel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

}  // namespace ui
