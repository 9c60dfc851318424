/*
 * Lays out a small fixed-size window with the program's name, credit, terms, disclaimer and a logo
 * painted in code. The widgets sit at fixed pixel positions without a layout, so a longer text
 * needs its rectangle, and perhaps the window size, changed by hand. Setup and centring are left
 * to the infoWindow helpers.
 */
#include "app/form1.h"

#include "app/infoWindow.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>

namespace {

// A small logo of our own: a shaded relief under a grid line.
QPixmap drawLogo()
{
    QPixmap logo(48, 48);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    // Runs from the bottom edge (y 48, dark blue) to the top (y 0, light grey), so higher ground
    // comes out lighter.
    QLinearGradient ground(0, 48, 0, 0);
    ground.setColorAt(0, QColor(20, 20, 90));
    ground.setColorAt(1, QColor(230, 230, 230));
    QPainterPath hills;
    // The outline starts and ends at the bottom corners, so closing it fills everything below the
    // curve.
    hills.moveTo(0, 48);
    hills.cubicTo(10, 10, 22, 30, 28, 16);
    hills.cubicTo(34, 4, 42, 20, 48, 26);
    hills.lineTo(48, 48);
    hills.closeSubpath();
    painter.fillPath(hills, ground);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(0, 40, 48, 40);
    return logo;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    infoWindow::setUp(*this, "About");
    // The background is a lightened form of the palette's highlight colour, so it follows the
    // desktop's theme; it shows only with autoFillBackground on.
    QPalette look = palette();
    look.setColor(QPalette::Window,
                  palette().color(QPalette::Active, QPalette::Highlight).lighter(170));
    setPalette(look);
    setAutoFillBackground(true);

    auto *name = new QLabel(QStringLiteral("Vardelo"), this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    name->setFont(bold);
    name->setGeometry(12, 10, 320, 28);

    auto *credit = new QLabel(QStringLiteral("Written by the Vardelo developers."), this);
    credit->setGeometry(12, 40, 320, 18);
    auto *terms =
        new QLabel(QStringLiteral("A research product, free to use and to distribute."), this);
    terms->setGeometry(12, 60, 320, 18);

    auto *disclaimer = new QPlainTextEdit(this);
    disclaimer->setReadOnly(true);
    disclaimer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    disclaimer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    disclaimer->setFrameShape(QFrame::NoFrame);
    disclaimer->setStyleSheet(QStringLiteral("background: #87CEEB;"));
    disclaimer->setPlainText(
        QStringLiteral("This software must not be sold.\n\n"
                       "It is provided as is, without any warranty of any kind. The whole risk "
                       "of its use rests with the user."));
    disclaimer->setGeometry(12, 86, 327, 120);

    auto *logo = new QLabel(this);
    logo->setPixmap(drawLogo());
    // Its right edge, 291 + 48 = 339, lines up with the disclaimer's, 12 + 327.
    logo->setGeometry(291, 221, 48, 48);

    auto *contact =
        new QLabel(QStringLiteral("Report errors on the project's issue tracker."), this);
    contact->setGeometry(12, 250, 270, 18);

    setFixedSize(351, 281);
}

void TForm1::showCentred() { infoWindow::showCentred(*this); }
