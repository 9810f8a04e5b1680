#include <QApplication>

#include "Application.h"
#include "uAbout.h"
#include "uAsk.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ui::SetUpApplication();
    ui::TAsk Ask;
    ui::TAbout About(&Ask);
    Ask.SetAboutBox(About);
    Ask.show();
    return application.exec();
}
