#include "Application.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

// Resources of a static library must be registered by name, outside any namespace.
static void RegisterResources() { Q_INIT_RESOURCE(quibrell); }

namespace ui {

void SetUpApplication()
{
    RegisterResources();
    QApplication::setApplicationName(QStringLiteral("Quibrell"));
    // Lets Wayland shells match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(APP_ID));
    // Only the PNG: Qt reads it at once, where the SVG would make it try every image format at start-up. The menu
    // entry keeps the scalable icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quibrell-32.png")));
    // A native file dialog may insist that the chosen file exists.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Qt's file dialog writes its state into the user's Qt settings whenever it is destroyed, and
    // nothing turns that off. The program keeps no settings, so those live where no file can be made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

}  // namespace ui
