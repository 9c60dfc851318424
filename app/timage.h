// The image control: holds one picture and shows it, either at its own
// size (the control follows the picture) or scaled to fit, aspect kept.
#pragma once

#include "record/tfimage.h"

#include <QImage>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { AutoSize, Proportional };
    explicit TImage(Fit fit, QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    QImage &picture() { return m_picture; }
    void setPicture(const QImage &picture);
    // After the picture was changed in place: follow its size, redraw now.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fit m_fit;
    QImage m_picture;
};

// Writes the record into the control's picture, one block copy per row, and
// redraws the control. A null record leaves the control as it was.
void imageToControl(const TFImage *record, TImage &control);
