// Brings a window the program placed back to its place when the window manager moves it while it frames the
// window: openbox, slow to frame a box on a busy machine, left some at the screen's corner. A move after the
// window has shown for a moment is the user's, and stays.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

namespace ui {

class TPlaceKeeper : public QObject {
    Q_OBJECT

public:
    // From now on, each time the window shows, at the place it was last moved to by the program.
    static void Keep(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TPlaceKeeper(QWidget& window);

    QWidget& Window;
    QPoint Place;  // of the window's inside
    bool Holding = false;
    QTimer Settling;
};

}  // namespace ui
