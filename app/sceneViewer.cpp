#include "sceneViewer.h"

#include <QMouseEvent>

TGLSceneViewer::TGLSceneViewer(QWidget *parent) : QOpenGLWidget(parent)
{
    setMouseTracking(true);
}

void TGLSceneViewer::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit mouseMoved(event->buttons(), p.x(), p.y());
}
