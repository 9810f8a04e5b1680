#include "Application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <fontconfig/fontconfig.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

// Resources of a static library must be registered by name, outside any namespace.
static void RegisterResources() { Q_INIT_RESOURCE(quibrell); }

namespace ui {

void StartNoSessionBus()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // libdbus finds the user's bus without the variable when $XDG_RUNTIME_DIR/bus is a socket of the user's.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (!runtime.isEmpty() && ::lstat((runtime + "/bus").constData(), &bus) == 0 && S_ISSOCK(bus.st_mode) &&
        bus.st_uid == ::getuid())
        return;
    // Otherwise it would run dbus-launch, which writes under ~/.dbus and leaves a bus running after the program.
    // An address of no known kind makes the connection fail at once instead.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// Qt reads the font configuration when the window measures its first text, and that takes about as long as
// connecting to the display does; read beside the connection, it is there by then, and the window shows
// sooner. Should no thread be had, the wait reads it.
std::future<void> ReadFontConfiguration()
{
    return std::async(std::launch::async | std::launch::deferred, [] {
        // The numbers in the configuration are read by the locale, which QApplication sets meanwhile; this thread
        // reads them by one of its own.
        const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
        if (classic)
            uselocale(classic);
        FcInit();
        if (classic) {
            uselocale(LC_GLOBAL_LOCALE);
            freelocale(classic);
        }
    });
}

bool InstallQtTranslation(QTranslator& translator, const QLocale& locale)
{
    if (!translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}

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
    // Lives as long as the application; the language is the desktop's, as in every other Qt or KDE program.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!InstallQtTranslation(*translator, QLocale()))
        delete translator;
}

}  // namespace ui
