#include "uAbout.h"

#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace ui {

TAbout::TAbout(QWidget* parent)
    // A title bar with no buttons: the box is left through OK.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Design(font())
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));

    Titel = NewPlainLabel(this, QStringLiteral("Titel"), QStringLiteral("Quibrell"));
    Titel->setFont(Design.ComicFont(19, true));
    Label3 = NewPlainLabel(this, QStringLiteral("Label3"), QStringLiteral("V " APP_VERSION));
    Label1 = NewPlainLabel(this, QStringLiteral("Label1"), QStringLiteral("Written in 2026 in C++ with Qt 6"));
    Label2 = NewPlainLabel(this, QStringLiteral("Label2"), QStringLiteral("by the Quibrell developers"));

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TAbout::BitBtn1Click);

    LayOut();
}

// Design places, moved only where the text before needs the room, as in the main window.
void TAbout::LayOut()
{
    const int gap = Design(4);
    Titel->setGeometry(Design(72), Design(8), std::max(Design(97), Titel->sizeHint().width()),
                       Titel->sizeHint().height());
    PlaceAt(Label3, std::max(Design(168), RightOf(Titel) + gap), Design(16));
    PlaceAt(Label1, Design(24), std::max(Design(40), Below(Titel)));
    PlaceAt(Label2, Design(40), std::max(Design(56), Below(Label1)));
    const QSize button = BitBtn1->sizeHint().expandedTo(QSize(Design(75), Design(25)));
    BitBtn1->setGeometry(QRect(QPoint(Design(88), std::max(Design(80), Below(Label2) + gap)), button));

    // The design's 268 x 138 frame around a Windows client area of 260 x 111.
    const int right = std::max({RightOf(Label1), RightOf(Label2), RightOf(Label3), RightOf(BitBtn1)});
    const QSize client(std::max(Design(260), right + Design(16)), std::max(Design(111), Below(BitBtn1) + Design(6)));
    setMinimumSize(client);
    resize(client);
    AnchorSizeSteps(*this);
}

void TAbout::BitBtn1Click() { accept(); }

}  // namespace ui
