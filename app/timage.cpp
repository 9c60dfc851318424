/*
 * Shows a QImage in a widget and fills it from TFImage records. Whoever changes the picture in
 * place has to call pictureChanged() afterwards, as imageToControl() does.
 */
#include "app/timage.h"

#include <QPainter>

#include <cstring>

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
    // repaint() draws at once, without waiting for the event loop.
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
    // A 400 × 200 picture in a 100 × 100 control becomes 100 × 50, centred 25 pixels down.
    QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

void imageToControl(const TFImage *record, TImage &control)
{
    if (!record)
        return;
    QImage &picture = control.picture();
    // The buffer is kept while size and format match; a new control's null picture fails the test
    // and gets one.
    if (picture.format() != QImage::Format_RGB32 || picture.width() != record->width ||
        picture.height() != record->height)
        picture = QImage(record->width, record->height, QImage::Format_RGB32);
    const std::size_t rowBytes = std::size_t(record->width) * sizeof(TFColor32);
    for (int y = 0; y < record->height; ++y)
        std::memcpy(picture.scanLine(y),
                    record->pixels + std::size_t(y) * std::size_t(record->width), rowBytes);
    control.pictureChanged();
}
