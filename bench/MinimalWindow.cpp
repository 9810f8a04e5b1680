// The least a Qt Widgets program of the same shape does: the yardstick for start-up time and memory.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("&Action")->addAction("&Check");
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    for (int i = 1; i <= 10; ++i)
        layout->addWidget(new QLabel(QString("Label %1").arg(i)));
    layout->addWidget(new QLineEdit);
    window.setCentralWidget(central);
    window.show();
    return application.exec();
}
