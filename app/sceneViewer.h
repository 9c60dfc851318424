// The 3D viewer control: owns the GL context and state only; the scene it
// draws lives in a plain class of its own.
#pragma once

#include <QOpenGLWidget>

class TGLSceneViewer : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget *parent = nullptr);

signals:
    // Every mouse movement, with the buttons held and the position in viewer pixels.
    void mouseMoved(Qt::MouseButtons buttons, int x, int y);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};
