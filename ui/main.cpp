#include <QApplication>

#include "Application.h"
#include "uAsk.h"

int main(int argc, char* argv[])
{
    ui::StartNoSessionBus();
    std::future<void> fontConfiguration = ui::ReadFontConfiguration();
    QApplication application(argc, argv);
    ui::SetUpApplication();
    // The window measures its texts as it is made.
    fontConfiguration.wait();
    ui::TAsk Ask;
    Ask.show();
    return application.exec();
}
