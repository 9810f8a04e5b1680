#include "PlaceKeeper.h"

#include <QEvent>
#include <QWidget>

#include <chrono>

namespace ui {

namespace {

// A window manager places a window before it shows it, or at once after; no user can take a window's title bar
// and move it that soon.
constexpr std::chrono::milliseconds FramingTime(500);

}  // namespace

TPlaceKeeper::TPlaceKeeper(QWidget& window) : QObject(&window), Window(window)
{
    Settling.setSingleShot(true);
    Settling.setInterval(FramingTime);
    connect(&Settling, &QTimer::timeout, this, [this] { Holding = false; });
    window.installEventFilter(this);
}

void TPlaceKeeper::Keep(QWidget& window)
{
    if (!window.findChild<TPlaceKeeper*>(QString(), Qt::FindDirectChildrenOnly))
        new TPlaceKeeper(window);
}

bool TPlaceKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &Window)
        return false;
    switch (event->type()) {
    case QEvent::Show: Holding = true; break;
    case QEvent::Hide:
        Holding = false;
        Settling.stop();
        break;
    // The program's own moves come unasked for by the window system.
    case QEvent::Move:
        if (!event->spontaneous())
            Place = Window.geometry().topLeft();
        else if (Holding && Window.geometry().topLeft() != Place)
            Window.setGeometry(QRect(Place, Window.size()));
        break;
    // A window is painted once the window system shows it: from now on the user sees it.
    case QEvent::Paint:
        if (Holding && !Settling.isActive())
            Settling.start();
        break;
    default: break;
    }
    return false;
}

}  // namespace ui
