// The GUI tests run inside one QApplication set up as the program's own.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/Application.h"

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests, as the build does, needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    std::future<void> fontConfiguration = ui::ReadFontConfiguration();
    QApplication application(argc, argv);
    ui::SetUpApplication();
    fontConfiguration.wait();
    return RUN_ALL_TESTS();
}
