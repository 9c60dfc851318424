/*
 * Holds a picture and paints it; pictureChanged resizes an AutoSize control before repainting, so
 * paintEvent can draw at the origin unscaled.
 */
#include "timage.h"

#include <QPainter>

TImage::TImage(Fit fit, QWidget *parent) : QWidget(parent), m_fit(fit) {}

void TImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    pictureChanged();
}

void TImage::pictureChanged()
{
    if (m_fit == Fit::AutoSize && !m_picture.isNull())
        resize(m_picture.size());
    // Unlike update, repaint draws before returning, without waiting for the event loop.
    if (isVisible())
        repaint();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    if (m_fit == Fit::AutoSize) {
        painter.drawImage(QPoint(0, 0), m_picture);
        return;
    }
    // A 400 x 200 picture in a 300 x 300 control becomes 300 x 150, its top at 75.
    QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}
