#include <QApplication>

#include "Application.h"
#include "uAsk.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ui::SetUpApplication();
    ui::TAsk Ask;
    Ask.show();
    return application.exec();
}
