/*
 * Draws a translucent colour bar over the viewer, labelled 0 on the left and with the bound's text
 * on the right. It starts hidden, keeps to its corner by watching the parent's events, and shows
 * the text setBound last gave it.
 */
#include "app/errorLegend.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

ErrorLegend::ErrorLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ErrorLegend"));
    setFixedSize(190, 46);
    setAttribute(Qt::WA_TransparentForMouseEvents); // the drag still orbits the camera
    // The parent must not be null: it is used here, and placeInCorner reads its size.
    parent->installEventFilter(this);
    placeInCorner();
    hide();
}

void ErrorLegend::setBound(const QString &boundText)
{
    m_bound = boundText;
    update();
}

void ErrorLegend::placeInCorner()
{
    const QWidget *viewer = parentWidget();
    // A viewer of 800 by 600 puts the legend at 602, 546, leaving 8 pixels to both edges.
    move(viewer->width() - width() - 8, viewer->height() - height() - 8);
}

bool ErrorLegend::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeInCorner();
    // The resize is only observed: the base class returns false, so the viewer still handles it.
    return QWidget::eventFilter(watched, event);
}

void ErrorLegend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    const QRect caption(6, 2, width() - 12, 14);
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Distance to the adaptive mesh"));
    // Mid grey stands for the mesh's own colour, whatever grey it has.
    const QRect bar(6, 18, width() - 12, 10);
    QLinearGradient ramp(bar.topLeft(), bar.topRight());
    ramp.setColorAt(0, QColor(128, 128, 128));
    ramp.setColorAt(1, QColor(255, 0, 0));
    painter.fillRect(bar, ramp);
    const QRect labels(6, 30, width() - 12, 14);
    // Both labels share one rectangle and are kept apart by their alignment alone.
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0"));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, m_bound);
}
