/*
 * Gives a plain widget a dialog's frame, title and Escape key, and places and raises it on
 * request; setUp changes the window flags, which hides a visible widget, so it belongs before
 * showCentred.
 */
#include "app/infoWindow.h"

#include <QFont>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace infoWindow {

void setUp(QWidget &window, const char *caption)
{
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(QString::fromUtf8(caption));
    window.setFont(QFont(QStringLiteral("Tahoma")));
    // Esc closes it, as it would a dialog.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(close, &QShortcut::activated, &window, &QWidget::close);
}

void showCentred(QWidget &window)
{
    // A window without a parent keeps its position. A 400 × 200 frame over an owner frame of 800 ×
    // 600 at (100, 100) moves to (300, 300).
    if (QWidget *owner = window.parentWidget()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    window.raise();
}

} // namespace infoWindow
