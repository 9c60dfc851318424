// The colour ramp of the error map in a corner of the viewer: from the
// mesh's own colour at 0 to full red at the bound.
#pragma once

#include <QWidget>

class ErrorLegend : public QWidget {
    Q_OBJECT
public:
    // Sits in the bottom right corner of parent and follows its resizes.
    explicit ErrorLegend(QWidget *parent);

    void setBound(const QString &boundText);
    const QString &boundText() const { return m_bound; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeInCorner();
    QString m_bound;
};
