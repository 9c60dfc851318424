// Keeps each widget where it was placed at the reference size and lets the
// chosen edges follow the area as it grows: a viewer that takes the extra
// room, a panel that stays on its bottom edge. Widgets not added keep
// their own geometry.
#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

class AnchorLayout : public QLayout {
public:
    // What a widget does with the growth beyond the reference size; its
    // left and top edges stay unless it moves.
    enum Follow : unsigned {
        Stay = 0,
        Widen = 1,     // the right edge follows the width
        Heighten = 2,  // the bottom edge follows the height
        MoveRight = 4, // the whole widget follows the width
        MoveDown = 8,  // the whole widget follows the height
    };

    explicit AnchorLayout(QWidget *parent);
    ~AnchorLayout() override;

    // The widget's present geometry is its place at the reference size.
    void place(QWidget *widget, unsigned follow);
    // The area's size at which every widget stands where it was placed; it
    // is also the layout's minimum.
    void setReferenceSize(QSize size);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Placed {
        QLayoutItem *item;
        QRect reference;
        unsigned follow;
    };
    QList<Placed> m_items;
    QSize m_reference;
};
